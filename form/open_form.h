// The three main-menu entries that put a form into the editor: a new
// master, a master opened for editing, a form opened to fill in. Each ends
// in the editor and the command bar, or returns to the main-menu dispatch.
#pragma once

namespace kestra {

struct Program;

// " New Master Form": width dialog, empty document, editor.
void newMasterForm(Program& p);
// " Edit Master Form": file list, checks, load, editor as a master.
void editMasterForm(Program& p);
// " Fill in a Form": file list, checks, load, editor filling in.
void fillInForm(Program& p);

}  // namespace kestra
