// The editor's cursor moves: one cell up, down, left or right with the
// scroll at the screen edge, the double-width position correction, and the
// Tab, Shift+Tab and Enter moves of master editing.
//
// The cursor stands at screen (curRow, curCol) of the work area; its form
// cell is (viewRow + curRow, viewCol + curCol). It never wraps to another
// row or column.
#pragma once

#include <optional>

#include "screens/editor/editor_view.h"

namespace kestra {

enum class Direction { Up, Down, Left, Right };
// The direction of an arrow key (an extended key code); nothing for any
// other key.
std::optional<Direction> arrowDirection(int code);
// One cell in `d`, scrolling the view at the screen edge.
void stepCursor(EditorView view, Direction d);
// A cursor on the right half of a double-width character goes onto the
// character (or, in screen column 1, to the cell after it).
void correctWidePosition(EditorView view);
// Tab and Shift+Tab of master editing: 8 columns right / left (less at the
// form's edge). Enter of master editing: column 1 of the next row.
void tabRight(EditorView view);
void tabLeft(EditorView view);
void newLine(EditorView view);

}  // namespace kestra
