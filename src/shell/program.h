// The program object: everything the program keeps while it runs — the
// screen and the files (settings, paths, the help viewer's memory), the file
// list, the printer, the open form with the editor's state and its history —
// and the main menu's choice. It owns each part; the screens below take the
// parts they use, as the small structs of references that each layer names
// (Ui, FilesUi, PrintingUi, EditorView, EditingUi, SessionUi), which the
// program object gives. Only the shell at the top, the executables and the
// tests see it. A test makes a fresh one.
#pragma once

#include <string>

#include "models/form/form_document.h"
#include "models/form/form_mode.h"
#include "models/form/history.h"
#include "models/print/printer_profile.h"
#include "platform/dos/dos.h"
#include "platform/printer/printer_port.h"
#include "platform/terminal/console.h"
#include "screen/screen.h"
#include "screens/dialogs/ui.h"
#include "screens/drawing/editing_ui.h"
#include "screens/editor/editor_state.h"
#include "screens/editor/editor_view.h"
#include "screens/files/files_ui.h"
#include "screens/printing/printing_ui.h"
#include "screens/session/session_ui.h"

namespace kestra {

// The items of the main menu, top to bottom.
enum class MenuChoice { FillIn = 1, NewMaster, EditMaster, DeleteForm, Exit };

struct Program {
    Program(Console& console, DosFileSystem& dosFs, PrinterPort& port)
        : screen(console), dos(dosFs), printer(port) {}
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The screen and the files.
    Screen screen;
    DosFileSystem& dos;
    AppSettings settings;
    PathState paths;
    HelpState help;
    // The page of the screen in use: ScreenPage::Shell for the menus,
    // ScreenPage::Editor while a form is open. The help viewer returns to it.
    int workPage = ScreenPage::Shell;
    // Host directory of the installed data files (help file, printer
    // definitions); empty when unknown.
    std::string installedDataDir;

    // The file list and the forms directory's path field.
    FileBrowser browser;
    PathEditState pathEdit;

    // The printer: the port the print jobs go to, and the definition named
    // by settings.printerFile once it is loaded (the plain printer until
    // then).
    PrinterPort& printer;
    PrinterProfile printerProfile;

    // The open form and the editor.
    FormMode formMode = FormMode::NewMaster;
    FormDocument doc;
    EditorState editor;
    // A form is in the editor or on its command bar (from entering the
    // editor until the form is left for the main menu).
    bool formOpen = false;
    FormHistory history;

    MenuChoice menuChoice = MenuChoice::FillIn;
    // kestra FILE: the file (an 8.3 name in the start-up directory) opened
    // as soon as the main menu is up, as if chosen from its file list.
    std::string openAtStart;

    // The parts as each layer's screens take them.
    Ui ui() { return Ui{screen, dos, settings, paths, help, workPage, installedDataDir}; }
    FilesUi files() { return FilesUi{ui(), browser, pathEdit}; }
    PrintingUi printing() { return PrintingUi{files(), printer, printerProfile}; }
    EditorView view() {
        return EditorView{screen, doc, editor, formMode, workPage, printerProfile};
    }
    EditingUi editing() { return EditingUi{ui(), view(), history}; }
    SessionUi session() { return SessionUi{printing(), view(), history, formOpen}; }
};

}  // namespace kestra
