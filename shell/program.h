// The program-wide state: one object that owns the screen, the DOS file
// system view, the printer port, the open form, the editor state, the paths,
// the printer profile, the file list and the flags every mode shares.
// Subsystems receive it by reference; a test makes a fresh one.
#pragma once

#include <string>

#include "editor/editor_state.h"
#include "files/files_state.h"
#include "form/form_document.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/printer_port.h"
#include "print/printer_profile.h"
#include "screen/screen.h"
#include "shell/shell_state.h"

namespace kestra {

struct Program {
    Program(Console& console, DosFileSystem& dosFs, PrinterPort& port)
        : screen(console), dos(dosFs), printer(port) {}

    Screen screen;
    DosFileSystem& dos;
    PrinterPort& printer;

    // Shell (start-up, settings, menu, error handler).
    AppSettings settings;
    std::string printerName = "PLAIN";
    PathState paths;
    ShellFlags flags;
    int menuChoice = 1;  // MenuChoice 1..5
    int workPage = 0;    // 0 shell page, 1 editor page
    // Host directory of the installed data files (help file, printer
    // definitions); empty when unknown.
    std::string installedDataDir;

    // Form and editor.
    FormMode formMode = FormMode::NewMaster;
    FormDocument doc;
    EditorState editor;

    // Printing.
    PrinterProfile printerProfile;

    // Files, paths and help.
    FileBrowser browser;
    PathEditState pathEdit;
    HelpState help;
};

}  // namespace kestra
