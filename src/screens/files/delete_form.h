// Delete a Form: removes one file of the file list after a confirmation on
// row 25, refusing program files, and redraws the list without it.
#pragma once

#include "screen/task.h"
#include "screens/files/files_ui.h"

namespace kestra {

// Started by the main menu's dispatch; returns to the menu key loop with the
// Alt-key bar redrawn.
Task<void> deleteForm(FilesUi f);

}  // namespace kestra
