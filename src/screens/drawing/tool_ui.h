// What the drawing tools work with: the open form through the editor's
// view (the screen, the form and its mode, the editor's state), the Ui of
// the help viewer that Alt+H opens inside a tool, and the form's edit
// history, in which each Insert of MOVE and COPY is a step of its own.
//
// A ToolUi is a handful of references, passed by value; the tools that
// never touch the history (DRAW LINES, DUPLICATE, DRAW GRID) take the Ui
// and the view alone.
#pragma once

#include "models/form/history.h"
#include "screens/dialogs/ui.h"
#include "screens/editor/editor_view.h"

namespace kestra {

struct ToolUi {
    Ui ui;
    EditorView view;
    FormHistory& history;
};

}  // namespace kestra
