// The three main-menu entries that put a form into the editor: a new
// master, a master opened for editing, a form opened to fill in. Each ends
// in the editor and the command bar, or returns to the main-menu dispatch.
#pragma once

#include <string>

#include "models/form/form_mode.h"
#include "screen/task.h"
#include "screens/session/session_ui.h"

namespace kestra {

// " New Master Form": width dialog, empty document, editor.
Task<void> newMasterForm(SessionUi session);
// " Edit Master Form": file list, checks, load, editor as a master.
Task<void> editMasterForm(SessionUi session);
// " Fill in a Form": file list, checks, load, editor filling in.
Task<void> fillInForm(SessionUi session);

// How the file list opens a file of this name: a master (".FM_") for
// editing, anything else (a filled form, a text file) for filling in.
FormMode modeForFile(const std::string& fileName);
// Opens the file `fileName` (an 8.3 name in the forms directory) as if it
// had been chosen from the file list in the mode modeForFile gives: the same
// checks and notices, then the editor and the command bar. Returns to the
// main menu when the form is left or the file is refused.
Task<void> openFormFile(SessionUi session, std::string fileName);

}  // namespace kestra
