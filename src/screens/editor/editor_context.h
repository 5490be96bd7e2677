// The open form and the editor's state: the context of the editor, its
// tools and the form session above them.
#pragma once

#include "models/form/form_document.h"
#include "models/form/form_mode.h"
#include "models/form/history.h"
#include "screens/editor/editor_state.h"
#include "screens/editor/editor_view.h"
#include "screens/editor/undo.h"
#include "screens/printing/printing_context.h"

namespace kestra {

struct EditorContext : PrintingContext {
    using PrintingContext::PrintingContext;

    FormMode formMode = FormMode::NewMaster;
    FormDocument doc;
    EditorState editor;
    // A form is in the editor or on its command bar (from entering the
    // editor until the form is left for the main menu).
    bool formOpen = false;
    // The open form's edit history (editor/undo.h).
    FormHistory history;

    // Master editing (NewMaster or EditMaster): every cell can be typed over.
    bool master() const { return formMode != FormMode::FillIn; }
    FormUse use() const { return formUse(formMode); }

    // The parts the editor's drawing and typing functions take.
    operator EditorView() {
        return EditorView{screen, doc, editor, formMode, workPage, printerProfile};
    }
    // The parts the edit history's steps take.
    operator EditHistory() { return EditHistory{history, doc, editor}; }
};

}  // namespace kestra
