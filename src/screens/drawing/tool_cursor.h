// The drawing tools' own cursor moves: one cell at a time, scrolling the
// view by one row or one column when the cursor stands on the edge of the
// work area, and none of the editor's double-width corrections (a tool
// marks and draws cells, not characters).
//
// The cursor stands at screen (curRow, curCol) of the work area; its form
// cell is (viewRow + curRow, viewCol + curCol). A row scroll moves the work
// area by one row and draws the new row; a column scroll redraws the view.
#pragma once

#include "screen/task.h"
#include "screens/editor/cursor.h"
#include "screens/editor/editor_view.h"

namespace kestra {

// One cell in `d`. At the edge of the work area the view moves instead and
// the cursor stays on the edge row or column, so it lands on the same form
// cell either way. The caller has made sure that the form goes on in `d`.
void toolStep(EditorView view, Direction d);

// The view moves one column right and the cursor one screen column left:
// the cursor keeps its form cell (used before a marker is stored in screen
// column 80, so that the cell after it comes into view).
void shiftViewRightKeepingCell(EditorView view);

// The key wait of a tool's loop: the cursor shown on its cell; gives the key
// read with its shift state.
Task<DosKey> waitForToolKey(EditorView view);

}  // namespace kestra
