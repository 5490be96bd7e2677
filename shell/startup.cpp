// Start-up sequence and the settings file.
#include "shell/startup.h"

#include "platform/dos.h"
#include "print/printer_definition.h"
#include "shell/about.h"
#include "shell/error_handler.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "tools/character_sets.h"

namespace kestra {

namespace {
constexpr const char* SettingsFile = "KS.INI";

// Switching the display to 80-column colour text blanks every page in light
// grey on black and shows page 0 with the cursor at the top left.
void switchToColourText(Screen& s) {
    s.setColours(7, 0);
    for (int page : {3, 2, 1, 0}) {
        s.setPages(page);
        s.clearPage();
    }
    s.setPages(0, 0);
}

}  // namespace

std::string firstSettingsItem(const std::vector<uint8_t>& bytes) {
    size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    std::string item;
    for (; i < bytes.size(); ++i) {
        uint8_t b = bytes[i];
        if (b == ',' || b == '\r' || b == '\n' || b == 0x1A) break;
        item += static_cast<char>(b);
    }
    while (!item.empty() && item.back() == ' ') item.pop_back();
    return item;
}

std::vector<uint8_t> settingsFileBytes(const std::string& printerFile) {
    std::vector<uint8_t> bytes(printerFile.begin(), printerFile.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
    bytes.push_back(0x1A);
    return bytes;
}

void checkDisplay(Program& p) {
    if (!p.screen.console().monochrome()) return;
    Screen& s = p.screen;
    s.alertBeep();
    s.setColours(7, 0);
    s.clearPage();
    s.writeAt(1, 1, "Sorry");
    s.writeAt(2, 1, "Will not operate with a Monochrome Card");
    s.moveCursor(4, 1);
    // A refusal is a failure for whoever started the program.
    endProgram(1);
}

void initPaths(Program& p) {
    PathState& paths = p.paths;
    paths.startupDrive = static_cast<char>('A' + p.dos.currentDriveNumber());
    // A host directory may be deeper than a DOS one (64 characters); it is
    // kept whole, since a shortened path would name another directory.
    std::string dir = p.dos.currentDirectory(paths.startupDrive);
    paths.currentPath = std::string(1, paths.startupDrive) + ":\\" + dir;
    paths.separator = (paths.currentPath.size() == 3) ? "" : "\\";
    paths.startupPath = paths.currentPath;
    paths.startupSeparator = paths.separator;
}

void readSettings(Program& p) {
    // Only the first line counts; a few kilobytes hold it with room to spare.
    std::vector<uint8_t> bytes = p.dos.readFile(p.paths.startupFile(SettingsFile), 4096);
    std::string item = firstSettingsItem(bytes);
    // A settings file with no name in it would name no printer at every
    // start; it is treated like a missing one and written anew.
    if (item.empty()) throw DosError(ErrorCodes::FileNotFound, "KS.INI holds no printer name");
    p.settings.printerFile = item;
}

void writeSettings(Program& p) {
    p.dos.writeFileAtomic(p.paths.startupFile(SettingsFile),
                          settingsFileBytes(p.settings.printerFile));
}

void loadPrinterDefinition(Program& p) {
    if (p.settings.printerFile != PlainPrinterFile) {
        // The name comes from a file anyone can edit: only a plain 8.3 name
        // in the start-up directory is opened, anything else counts as missing.
        std::string name = definitionFileName(p.settings.printerFile);
        if (!dosname::fits83(name))
            throw DosError(ErrorCodes::FileNotFound, "printer file name is not an 8.3 name");
    }
    readActiveDefinition(p);
}

void startup(Program& p) {
    switchToColourText(p.screen);
    // 1-2: the form width and the program-wide defaults.
    p.doc.width = 80;
    p.menuChoice = 1;
    p.browser.page = 1;
    checkDisplay(p);
    initPaths(p);
    assignCharacterSet(p.screen, 1);

    bool rewrite = false;
    try {
        readSettings(p);
    } catch (const DosError& e) {
        handleError(p, e.code, FailedOp::ReadSettings);  // notice 1
        rewrite = true;
    }
    if (!rewrite) {
        try {
            loadPrinterDefinition(p);
        } catch (const DosError& e) {
            handleError(p, e.code, FailedOp::OpenPrinterDefinition);  // notice 2
            rewrite = true;
        } catch (const DamagedDefinition&) {
            showDamagedDefinitionNotice(p);
            rewrite = true;
        }
    }
    if (rewrite) {
        try {
            writeSettings(p);
        } catch (const DosError& e) {
            handleError(p, e.code, FailedOp::CreateSettings);
        }
    }

    showAbout(p);
    Screen& s = p.screen;
    for (int page : {1, 2, 3}) {
        s.setPages(page);
        s.clearPage();
    }
    s.setPages(0, 0);
    runMainMenu(p);
}

}  // namespace kestra
