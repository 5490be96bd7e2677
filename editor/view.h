// The view: the 23 x 80 window of form cells shown on rows 1..23 of the
// editor page (1) and its shadow page (2).
//
// Screen row i shows form row viewRow + i, screen column j form column
// viewCol + j; each screen cell holds the form cell's character with its
// style code as the attribute. The view is only ever drawn from the form
// grids, by direct cell writes, and a full redraw rebuilds the page that is
// not visible first, so a half-drawn work area is never shown. After every
// draw pages 1 and 2 hold the same work area.
#pragma once

namespace kestra {

struct Program;

// The 80 cells of one screen row from the form, page 1 then page 2.
void drawViewRow(Program& p, int screenRow);
// Only the attributes of one screen row, from the style grid, on both pages.
void repaintRowStyles(Program& p, int screenRow);
// Only the attributes of screen rows 1..23 in one screen column, from one
// column of the style grid, on both pages.
void repaintColumnStyles(Program& p, int formColumn, int screenColumn);
// All 23 x 80 view cells on page 1 or 2; then the position on the active
// page unless the key being handled is PgUp or PgDn, an area is being
// highlighted, or quietRedraw or jumpActive is set.
void drawPage(Program& p, int page);
// The flicker-free full redraw: page 1 rebuilt while page 2 is shown, then
// page 1 shown and page 2 rebuilt. Clears quietRedraw.
void redrawView(Program& p);

// One-row moves: the view goes one row down the form (the work area
// scrolls up and row 23 is drawn) or one row up (row 1 is drawn). The
// caller has already changed viewRow.
void scrollViewUp(Program& p);
void scrollViewDown(Program& p);

// PgDn / PgUp: the view 20 rows down or up, within 0..40; the cursor keeps
// its screen position.
void pageDown(Program& p);
void pageUp(Program& p);
// Ctrl+Right / Ctrl+Left: the view to the right or left edge of the form.
void viewToRightEdge(Program& p);
void viewToLeftEdge(Program& p);

}  // namespace kestra
