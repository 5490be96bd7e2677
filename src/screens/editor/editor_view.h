// What the editor's drawing, cursor, status-area and typing functions work
// with: the screen, the open form with its mode, the editor's state, the
// page in use and the printer definition whose glyphs the status area
// shows. Nothing of the files, the paths, the settings or the printer port:
// a function that takes an EditorView cannot reach them.
//
// An EditorView is a handful of references, passed by value; the program
// object gives one.
#pragma once

#include "models/form/form_document.h"
#include "models/form/form_mode.h"
#include "models/print/printer_profile.h"
#include "screen/screen.h"
#include "screens/editor/editor_state.h"

namespace kestra {

struct EditorView {
    Screen& screen;
    FormDocument& doc;
    EditorState& editor;
    FormMode& formMode;
    int& workPage;
    const PrinterProfile& printerProfile;

    // Master editing (NewMaster or EditMaster): every cell can be typed over.
    bool master() const { return formMode != FormMode::FillIn; }
    FormUse use() const { return formUse(formMode); }
};

}  // namespace kestra
