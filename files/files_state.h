// State of the file browser, the path field and the help viewer.
#pragma once

#include <array>
#include <string>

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
};

struct PathEditState {
    bool pathModified = false;
};

struct HelpState {
    int lastTopic = 1;
    int lastLines = 20;
    int lastPages = 3;
};

}  // namespace kestra
