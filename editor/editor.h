// The form editor: entry, the key loop, the extended-key dispatch and the
// one-cell cursor moves with their edge and double-width rules.
//
// The editor works on the form in Program::doc in the use given by
// Program::formMode (FillIn, or master editing for NewMaster / EditMaster).
// Rows 1..23 of the editor page show the view (editor/view.h), rows 24 and
// 25 the status area (screen/prompts.h).
#pragma once

namespace kestra {

struct Program;

// Starts editing the form now in Program::doc (set up by the open or new
// flow, with its view already drawn): resets the editor state, shows the
// status bar and runs editorLoop(). Returns when Esc leaves the loop.
void enterEditor(Program& p);

// The key loop; returns on Esc with the cursor hidden, the underline shape
// and insert mode off. Re-entering it (the command bar going back to
// editing, after showPrompt(CurrentBar)) keeps cursor, view, style and modes.
void editorLoop(Program& p);

// Carries out the extended key in EditorState::key.
void dispatchExtendedKey(Program& p);

enum class Direction { Up, Down, Left, Right };
// One cell up, down, left or right, scrolling the view at the screen edge;
// the cursor never wraps to another row or column.
void stepCursor(Program& p, Direction d);
// A cursor on the right half of a double-width character goes onto the
// character (or, in screen column 1, to the cell after it).
void correctWidePosition(Program& p);
// Tab and Shift+Tab of master editing: 8 columns right / left (less at the
// form's edge). Enter of master editing: column 1 of the next row.
void tabRight(Program& p);
void tabLeft(Program& p);
void newLine(Program& p);

}  // namespace kestra
