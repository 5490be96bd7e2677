// The program object: everything the program keeps while it runs, made of
// the contexts of its layers (the screen and files, the file list, the
// printer, the open form and the editor) and the main menu's choice. Only
// the shell at the top, the executables and the tests see it; each screen
// below takes the context of its own layer. A test makes a fresh one.
#pragma once

#include <string>

#include "platform/dos/dos.h"
#include "platform/printer/printer_port.h"
#include "platform/terminal/console.h"
#include "screens/editor/editor_context.h"

namespace kestra {

// The items of the main menu, top to bottom.
enum class MenuChoice { FillIn = 1, NewMaster, EditMaster, DeleteForm, Exit };

struct Program : EditorContext {
    Program(Console& console, DosFileSystem& dosFs, PrinterPort& port)
        : EditorContext(console, dosFs, port) {}

    MenuChoice menuChoice = MenuChoice::FillIn;
    // kestra FILE: the file (an 8.3 name in the start-up directory) opened
    // as soon as the main menu is up, as if chosen from its file list.
    std::string openAtStart;
};

}  // namespace kestra
