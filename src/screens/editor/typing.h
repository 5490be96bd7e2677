// Typing into the form and the editing keys.
//
// In master editing every cell can be typed over and a typed underscore
// makes a fill-in field position. While filling in, master text is
// protected, field positions and tab stops keep their kind whatever is
// typed into them, and blanking a field position brings its underscore back.
// A character typed in a Double Width style takes two cells: the character
// and a WideFiller (249) in the next cell. Each key changes the document
// (form/editing.h) and then paints the cells it changed.
#pragma once

#include "screens/editor/editor_view.h"

namespace kestra {

// A position of the screen cursor.
struct ScreenPos {
    int row = 1;
    int col = 1;
};
// Where the screen cursor goes after a character is written at (row, col):
// one column right, after column 80 the start of the next row; it stays in
// the last cell of the screen.
ScreenPos afterWrite(int row, int col);

// Types the plain key `code` at the cursor: applies the
// refusals (error tone, nothing changed), the conversions and the scroll at
// the right screen edge, stores the character and moves the cursor.
void typeKey(EditorView view, uint8_t code);
// Stores the key at the cursor cell without the refusals and shows it.
// In grid mode a key other than the space bar stores a grid marker, and
// the space bar blanks a marker (elsewhere it stores a typed blank).
// Returns where the screen cursor goes after the cell: one column right, or
// the start of the next row after column 80.
ScreenPos storeTyped(EditorView view, uint8_t typed);

// Backspace: erases the cell left of the cursor (both halves of a
// double-width character); while filling in a field position gets its
// underscore back.
void backspace(EditorView view);
// Del (master editing): the rest of the row moves one column left.
void deleteChar(EditorView view);
// Ins (master editing): insert mode on with the block cursor, or off.
void toggleInsert(EditorView view);
// Switches insert mode off and sets the underline cursor.
void insertOff(EditorView view);
// Ctrl+C (master editing): centres the content of the cursor's row.
void centreRow(EditorView view);
// Ctrl+E (lastRow = cursor row) and Ctrl+A (lastRow = 63): erases from the
// cursor to the end of the row / form; while filling in master text stays
// and field positions get their underscores back.
void eraseToEnd(EditorView view, int lastRow);
// Shift+Enter: the cursor cell becomes the current character and style of
// the duplicate and fill tools.
void pickUp(EditorView view);

}  // namespace kestra
