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

#include "models/form/form_document.h"
#include "models/form/history.h"
#include "screens/editor/editor_state.h"
#include "screens/editor/editor_view.h"

namespace kestra {

// What the steps of the history work with: the open form's history, the
// form it records, and the editor's state, which holds the step under way,
// the cursor a step begins at and whether the tab-setting screen's
// highlight is on. A handful of references, passed by value.
struct EditHistory {
    FormHistory& history;
    FormDocument& doc;
    EditorState& editor;
};

// A fresh history for the form just opened or created.
void startHistory(EditHistory h);

// Before a key of `kind`: a key that does not continue the step under way
// ends it (the changes so far become a step), and a new step begins at the
// cursor.
void beginStep(EditHistory h, EditKind kind, int paste = 0);
// After a key that is a step of its own.
void endCommand(EditHistory h);
// Makes the changes since the last step a step now (nothing when there are
// none).
void commitStep(EditHistory h);

// Undo / redo: the form as before / after the step, the view moved so that
// the cell the step began at is shown and the cursor on it; the form is
// unmodified again when it stands as it was last saved or opened. The error
// tone and nothing else when there is nothing to undo or redo.
void undoStep(FormHistory& history, EditorView view);
void redoStep(FormHistory& history, EditorView view);

// The form as it stands was saved: undoing back to here makes it
// unmodified.
void noteSaved(EditHistory h);

}  // namespace kestra
