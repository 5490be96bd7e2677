// The status area of the editor screen: rows 24 and 25 of the editor page
// (1) and its shadow page (2).
//
// Row 24 is a grey separator, row 25 shows the form's title, mode and width,
// the current style as a sample, the key prompts of the tools and, in
// columns 71 to 80, the cursor's form row and column. Every layout of row
// 25 ends at column 69 or earlier, so the separator at column 70 and the
// position stay visible. Cells a prompt does not write keep what they showed.
#pragma once

#include "screen/task.h"
#include "screens/editor/editor_view.h"

namespace kestra {

// The twelve layouts of rows 24 and 25.
enum class PromptId {
    CurrentBar = 1,           // the grid, area or status bar, as the editor stands
    StatusBar = 2,            // the editor status bar on pages 2 and 1
    StatusBarHere = 3,        // the status bar on the active page, then the position
    AreaSelection = 4,        // " MOVE " / " COPY " / " ERASE " highlight or target prompt
    LineToolWithBar = 5,      // grey bar segment, then the line tool prompt
    LineTool = 6,             // " DRAW LINES " or " DUPLICATE  "
    FillArea = 7,             // " FILL AREA "
    DrawGrid = 8,             // grey bar segment, then " DRAW GRID "
    GreySeparator = 9,        // row 24 all grey, then the work page shown
    GreyBarSegment = 10,      // part of row 24 grey from ToolDisplay::greyBarStart
    DoubleWidthRefusal = 11,  // tool not allowed in a double-width style (refuseDoubleWidth waits)
    SetTabs = 12,             // " SET TABS "
};

// Draws one layout.
void showPrompt(EditorView view, PromptId id);
// The double-width refusal shown, then a key awaited.
Task<void> refuseDoubleWidth(EditorView view);

// The grey bar segment of the tools' prompts (prompt 10): 24 characters
// from column 15 of row 24, over the status bar's separators there.
void showToolGreyBar(EditorView view);

// The position at (25, 71): " rrr  ccc " with the cursor's form row and
// column, on page 2 then page 1. A cursor column of 81 or 0 left by a
// typing move is first clamped to 80 or 1. Afterwards the cursor stands at
// the editor's position, hidden, in the current style's colours.
void showPosition(EditorView view);
// The same text on the active page only (in colour 3 on 0, the current
// colours kept), without clamping and without putting the cursor back (used
// right after a full redraw of one page).
void showPositionHere(EditorView view);

// The colour of the title, the mode tag and the file name on row 25: 9
// (light blue) while filling in, 12 (light red) otherwise.
int modeColour(EditorView view);
// " MASTER " while a master is edited, "Fill In " while a form is filled in.
const char* modeTag(EditorView view);

// Row 25: 34 blanks, then "Please Wait" blinking cyan in a 31-character
// field; the editor's colours afterwards.
void showPleaseWait(EditorView view);

}  // namespace kestra
