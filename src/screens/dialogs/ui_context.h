// What every screen of the program works with: the screen, the DOS drive
// layer, the paths, the settings, the help viewer's memory and the work page.
//
// The layers above add their own state by deriving from it (files/,
// printing/, editor/), and the program object at the top is the last of
// them; a screen takes the smallest context that holds what it uses, so
// nothing below can reach the state of a layer above it.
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

struct UiContext {
    UiContext(Console& console, DosFileSystem& dosFs) : screen(console), dos(dosFs) {}
    UiContext(const UiContext&) = delete;
    UiContext& operator=(const UiContext&) = delete;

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
};

}  // namespace kestra
