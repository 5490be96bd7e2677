// Start-up sequence.
#include "shell/startup.h"

#include "models/print/printer_definition.h"
#include "models/print/settings_file.h"
#include "platform/dos/dos.h"
#include "screens/dialogs/error_handler.h"
#include "screens/editor/character_sets.h"
#include "screens/files/paths.h"
#include "screens/printing/printer_setup.h"
#include "shell/about.h"
#include "shell/main_menu.h"

namespace kestra {

namespace {

// Switching the display to 80-column colour text blanks every page in light
// grey on black and shows page 0 with the cursor at the top left.
void switchToColourText(Screen& s) {
    s.setColours(Colour::LightGrey, Colour::Black);
    for (int page : {3, 2, 1, 0}) {
        s.setPages(page);
        s.clearPage();
    }
    s.setPages(0, 0);
}

}  // namespace

void checkDisplay(Screen& s) {
    if (!s.console().monochrome()) return;
    s.alertBeep();
    s.setColours(Colour::LightGrey, Colour::Black);
    s.clearPage();
    s.writeAt(1, 1, "Sorry");
    s.writeAt(2, 1, "Will not operate with a Monochrome Card");
    s.moveCursor(4, 1);
    // A refusal is a failure for whoever started the program.
    endProgram(1);
}

void initPaths(const DosFileSystem& dos, PathState& paths) {
    paths.startupDrive = static_cast<char>('A' + dos.currentDriveNumber());
    // A host directory may be deeper than a DOS one (64 characters); it is
    // kept whole, since a shortened path would name another directory.
    std::string dir = dos.currentDirectory(paths.startupDrive);
    paths.currentPath = std::string(1, paths.startupDrive) + ":\\" + dir;
    paths.separator = separatorFor(paths.currentPath);
    paths.startupPath = paths.currentPath;
    paths.startupSeparator = paths.separator;
}

Task<void> startup(Program& p) {
    switchToColourText(p.screen);
    // The form width and the program-wide defaults.
    p.doc.width = 80;
    p.menuChoice = MenuChoice::FillIn;
    p.browser.page = 1;
    checkDisplay(p.screen);
    initPaths(p.dos, p.paths);
    assignCharacterSet(p.screen, 1);

    // The failures are handled after their catch, where the notices can
    // wait for their keys.
    bool rewrite = false;
    int failedCode = 0;
    try {
        p.settings.printerFile = readSettingsFile(p.dos, p.paths.startupFile(SettingsFileName));
    } catch (const DosError& e) {
        failedCode = e.code;
    }
    if (failedCode != 0) {
        co_await handleError(p.ui(), failedCode,
                             FailedOp::ReadSettings);  // the settings file is missing
        rewrite = true;
    }
    if (!rewrite) {
        bool damaged = false;
        try {
            loadPrinterDefinition(p.dos, p.paths, p.settings, p.printerProfile);
        } catch (const DosError& e) {
            failedCode = e.code;
        } catch (const DamagedDefinition&) {
            damaged = true;
        }
        if (failedCode != 0) {
            // the definition is missing
            co_await handleError(p.ui(), failedCode, FailedOp::OpenPrinterDefinition);
            rewrite = true;
        } else if (damaged) {
            co_await showDamagedDefinitionNotice(p.screen, p.settings, p.printerProfile);
            rewrite = true;
        }
    }
    if (rewrite) {
        failedCode = 0;
        try {
            writeSettings(p.dos, p.paths, p.settings);
        } catch (const DosError& e) {
            failedCode = e.code;
        }
        if (failedCode != 0) co_await handleError(p.ui(), failedCode, FailedOp::CreateSettings);
    }

    // kestra FILE goes straight to its form: the title screen is for a
    // start at the menu.
    if (p.openAtStart.empty()) co_await showAbout(p.screen);
    Screen& s = p.screen;
    for (int page : {1, 2, 3}) {
        s.setPages(page);
        s.clearPage();
    }
    s.setPages(0, 0);
    co_await runMainMenu(p);
}

}  // namespace kestra
