// What editing a form works with, in the editor and in its drawing tools:
// the open form through the editor's view (the screen, the form and its
// mode, the editor's state), the Ui of the help viewer that Alt+H opens,
// and the form's edit history, in which each key of the editor and each
// Insert of MOVE and COPY is a step.
//
// An EditingUi is a handful of references, passed by value; the tools that
// never touch the history (DRAW LINES, DUPLICATE, DRAW GRID) take the Ui
// and the view alone.
#pragma once

#include "models/form/history.h"
#include "screens/dialogs/ui.h"
#include "screens/editor/editor_view.h"
#include "screens/editor/undo.h"

namespace kestra {

struct EditingUi {
    Ui ui;
    EditorView view;
    FormHistory& history;

    // The history's steps, with the form they record and the editor's state.
    EditHistory edits() const { return EditHistory{history, view.doc, view.editor}; }
};

}  // namespace kestra
