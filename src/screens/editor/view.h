// The view: the 23 x 80 window of form cells shown on rows 1..23 of the
// editor page (1) and its shadow page (2), and its moves.
//
// Screen row i shows form row viewRow + i, screen column j form column
// viewCol + j (editor/painter.h). A full redraw rebuilds the page that is not
// visible first, so a half-drawn work area is never shown. After every draw
// pages 1 and 2 hold the same work area.
#pragma once

#include "screens/editor/editor_view.h"

namespace kestra {

// The view's row origin when it shows the bottom of the form.
inline constexpr int LastViewRow = FormRows - ScreenWorkRows;

// The 80 cells of one screen row from the form, on both pages.
void drawViewRow(EditorView view, int screenRow);
// Whether a full draw shows the position on row 25: a page move (PgUp,
// PgDn) shows it once itself, between its two pages.
enum class PositionShown { Shown, Left };
// All 23 x 80 view cells on page 1 or 2; then the position on the active
// page unless `position` leaves it, an area is being highlighted, or
// quietRedraw or jumpActive is set.
void drawPage(EditorView view, int page, PositionShown position = PositionShown::Shown);
// The flicker-free full redraw: page 1 rebuilt while page 2 is shown, then
// page 1 shown and page 2 rebuilt. Clears quietRedraw.
void redrawView(EditorView view);

// One-row moves: the view goes one row down the form (the work area
// scrolls up and row 23 is drawn) or one row up (row 1 is drawn). The
// caller has already changed viewRow.
void scrollViewUp(EditorView view);
void scrollViewDown(EditorView view);

// PgDn / PgUp: the view 20 rows down or up, within 0..40; the cursor keeps
// its screen position.
void pageDown(EditorView view);
void pageUp(EditorView view);
// Ctrl+Right / Ctrl+Left: the view to the right or left edge of the form.
void viewToRightEdge(EditorView view);
void viewToLeftEdge(EditorView view);

// Clears rows 1 to 23 of the editor page and of its shadow page on a black
// background without changing the visible page.
void clearWorkPages(EditorView view);

}  // namespace kestra
