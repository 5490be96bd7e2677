// Typing into the form and the editing keys.
//
// In master editing every cell can be typed over and a typed underscore
// makes a fill-in field position. While filling in, master text is
// protected, field positions and tab stops keep their kind whatever is
// typed into them, and blanking a field position brings its underscore back.
// A character typed in a Double Width style takes two cells: the character
// and a WideFiller (249) in the next cell.
#pragma once

namespace kestra {

struct Program;

// Types the one-character key in EditorState::key at the cursor: applies the
// refusals (error tone, nothing changed), the conversions and the scroll at
// the right screen edge, stores the character and moves the cursor.
void typeKey(Program& p);
// Stores the key at the cursor cell without the refusals. `lineChar`: a
// character of the line tool, stored with the line style 3.
void storeTyped(Program& p, bool lineChar);

// Backspace: erases the cell left of the cursor (both halves of a
// double-width character); while filling in a field position gets its
// underscore back.
void backspace(Program& p);
// Del (master editing): the rest of the row moves one column left.
void deleteChar(Program& p);
// Ins (master editing): insert mode on with the block cursor, or off.
void toggleInsert(Program& p);
// Switches insert mode off and sets the underline cursor.
void insertOff(Program& p);
// Ctrl+C (master editing): centres the content of the cursor's row.
void centreRow(Program& p);
// Ctrl+E (lastRow = cursor row) and Ctrl+A (lastRow = 63): erases from the
// cursor to the end of the row / form; while filling in master text stays
// and field positions get their underscores back.
void eraseToEnd(Program& p, int lastRow);
// Shift+Enter: the cursor cell becomes the current character and style of
// the duplicate and fill tools.
void pickUp(Program& p);

}  // namespace kestra
