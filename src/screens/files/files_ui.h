// The state of the file list screen and the forms directory's path field,
// and what the screens that use them work with: a FilesUi is the Ui of the
// notices and questions with references to those two states; a FileList is
// the part of it that a listing reads and fills.
#pragma once

#include <array>
#include <string>

#include "screens/dialogs/ui.h"

namespace kestra {

// Forms: "*.FM?" in currentPath; AllFiles: "*.*" in currentPath; Printers:
// "*.PRT" in startupPath with "PLAIN   .PRT" as fixed first entry.
enum class BrowserMode { Forms, AllFiles, Printers };

// The file list. Entries are 12-character cells (base name blank-filled to 8,
// ".", extension blank-filled to 3) kept in code order.
struct FileBrowser {
    static constexpr int MaxListed = 100;             // names kept after a listing
    static constexpr int MaxTaken = 101;              // names taken in from a search
    std::array<std::string, MaxTaken + 1> entries{};  // positions 1..101 used
    int count = 0;                                    // entries in use, at most 100 after a listing
    BrowserMode mode = BrowserMode::Forms;
    int page = 1;             // 1: entries 1..50, 2: entries 51..count
    int columnsUsed = 0;      // columns of the page shown (entries / 10 rounded up)
    int highlightRow = 14;    // 14..23
    int highlightColumn = 1;  // column index 1..5
    bool forceForms = false;  // the next listing uses Forms mode
    bool overflow = false;    // more than 100 names were found
    // The outcome of the last listing or path check: 0 when the list holds
    // files; otherwise the search's code (2 or 18: nothing found) or the
    // check's (53: a valid path not listed yet). The modes that need a
    // listed form refuse to start while it is not 0.
    int findResult = 0;
};

struct PathEditState {
    // The path field was changed since its last check: a save checks it first.
    bool pathModified = false;
};

// What a listing works with: the screen it is drawn on and the page in use
// (only the main menu's page shows the list), the DOS layer the directory is
// read through, the paths it lists and the list it fills.
struct FileList {
    Screen& screen;
    const DosFileSystem& dos;
    const PathState& paths;
    const int& workPage;
    FileBrowser& browser;
};

struct FilesUi {
    Ui ui;
    FileBrowser& browser;
    PathEditState& pathEdit;

    FileList fileList() const {
        return FileList{ui.screen, ui.dos, ui.paths, ui.workPage, browser};
    }
};

}  // namespace kestra
