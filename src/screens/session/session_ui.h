// What a form's session works with, from opening it to leaving it: the
// printing screens' parts (the notices, the help viewer, the paths, the file
// list the form came from, the printer in use), the editor's view of the
// form, the form's edit history and whether a form is open. A SessionUi is a
// handful of references, passed by value; it gives the smaller parts the
// screens below take.
#pragma once

#include "models/form/history.h"
#include "screens/drawing/editing_ui.h"
#include "screens/editor/editor_view.h"
#include "screens/printing/printing_ui.h"

namespace kestra {

struct SessionUi {
    PrintingUi printing;
    EditorView view;
    FormHistory& history;
    // A form is in the editor or on its command bar (from entering the
    // editor until the form is left for the main menu).
    bool& formOpen;

    Ui ui() const { return printing.files.ui; }
    FilesUi files() const { return printing.files; }
    EditingUi editing() const { return EditingUi{ui(), view, history}; }
};

}  // namespace kestra
