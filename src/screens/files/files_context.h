// The files layer's context while the screens move to the parts they use:
// it owns the file list's and the path field's state and gives a FilesUi
// for itself.
#pragma once

#include "screens/dialogs/ui_context.h"
#include "screens/files/files_ui.h"

namespace kestra {

struct FilesContext : UiContext {
    using UiContext::UiContext;
    FileBrowser browser;
    PathEditState pathEdit;

    operator FilesUi() { return FilesUi{*this, browser, pathEdit}; }
    operator FileList() { return FilesUi(*this).fileList(); }
};

}  // namespace kestra
