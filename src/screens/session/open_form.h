// The three main-menu entries that put a form into the editor: a new
// master, a master opened for editing, a form opened to fill in. Each ends
// in the editor and the command bar, or returns to the main-menu dispatch.
#pragma once

#include "screen/task.h"
#include "screens/editor/editor_context.h"

namespace kestra {

// " New Master Form": width dialog, empty document, editor.
Task<void> newMasterForm(EditorContext& ec);
// " Edit Master Form": file list, checks, load, editor as a master.
Task<void> editMasterForm(EditorContext& ec);
// " Fill in a Form": file list, checks, load, editor filling in.
Task<void> fillInForm(EditorContext& ec);

}  // namespace kestra
