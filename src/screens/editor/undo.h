// Undo and redo in the editor: Alt+Backspace takes back the last change to
// the form, Alt+Shift+Backspace (or Ctrl+Y, which every terminal can send)
// makes it again.
//
// One step is what a user thinks of as one change: a run of typed
// characters on one row, a run of Backspace or Del on one row, one paste
// (`paste`, the screen's number of the paste being typed), or any other
// key that changes the form (Ctrl+E, Ctrl+C, Ctrl+A, a tool from entering
// it to leaving it, a row or column command, a width change, a tab stop
// set or cleared). The editor loop asks beginStep before each key and
// endCommand after a key of its own; tools that make several steps (each
// Insert of COPY) call commitStep themselves. The history keeps the form as
// a file holds it: the tab stops' highlight on the tab-setting screen is
// not part of a step.
#pragma once

#include "screens/editor/editor_context.h"

namespace kestra {

// A fresh history for the form just opened or created.
void startHistory(EditorContext& ec);

// Before a key of `kind`: a key that does not continue the step under way
// ends it (the changes so far become a step), and a new step begins at the
// cursor.
void beginStep(EditorContext& ec, EditKind kind, int paste = 0);
// After a key that is a step of its own.
void endCommand(EditorContext& ec);
// Makes the changes since the last step a step now (nothing when there are
// none).
void commitStep(EditorContext& ec);

// Undo / redo: the form as before / after the step, the view moved so that
// the cell the step began at is shown and the cursor on it; the form is
// unmodified again when it stands as it was last saved or opened. The error
// tone and nothing else when there is nothing to undo or redo.
void undoStep(EditorContext& ec);
void redoStep(EditorContext& ec);

// The form as it stands was saved: undoing back to here makes it
// unmodified.
void noteSaved(EditorContext& ec);

}  // namespace kestra
