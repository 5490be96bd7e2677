// What the notices, the questions and the help viewer work with: the
// screen, the DOS drive layer, the settings, the paths, the help viewer's
// memory, the page in use and where the installed data files are. The
// program object owns each part; a Ui is a handful of references to them,
// passed by value, and the screens above pass it down (FilesUi holds one).
#pragma once

#include <string>

#include "models/help/help_topics.h"
#include "models/print/settings_file.h"
#include "platform/dos/dos.h"
#include "platform/terminal/console.h"
#include "screen/screen.h"

namespace kestra {

// A file name that is not expected to exist: opening it in a directory
// tells whether the directory (or the drive) answers.
inline constexpr const char* ProbeName = "~C&I{A^O";

// The one persistent setting: the printer definition in use.
struct AppSettings {
    // 12-character list-cell form of the printer definition file name.
    std::string printerFile = PlainPrinterFile;
};

// The forms directory and the start-up directory. Every file is addressed
// as currentPath + separator + name.
struct PathState {
    char startupDrive = 'C';
    std::string currentPath = "C:\\";
    std::string separator;
    std::string startupPath = "C:\\";
    std::string startupSeparator;
    std::string file(const std::string& name) const { return currentPath + separator + name; }
    std::string startupFile(const std::string& name) const {
        return startupPath + startupSeparator + name;
    }
};

// The topic the help viewer showed last: the topic of a yes/no question
// that names none of its own.
struct HelpState {
    HelpTopic lastTopic = HelpTopics::MainMenu;
};

struct Ui {
    Screen& screen;
    DosFileSystem& dos;
    AppSettings& settings;
    PathState& paths;
    HelpState& help;
    // The page of the screen in use: ScreenPage::Shell for the menus,
    // ScreenPage::Editor while a form is open. The help viewer returns to it.
    int& workPage;
    // Host directory of the installed data files (help file, printer
    // definitions); empty when unknown.
    const std::string& installedDataDir;
};

}  // namespace kestra
