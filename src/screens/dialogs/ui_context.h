// The dialogs layer's context while the screens move to the parts they
// use: it owns what a Ui refers to and gives one for itself.
#pragma once

#include <string>

#include "screens/dialogs/ui.h"

namespace kestra {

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

    operator Ui() { return Ui{screen, dos, settings, paths, help, workPage, installedDataDir}; }
};

}  // namespace kestra
