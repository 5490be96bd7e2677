// State of the file browser, the path field and the help viewer.
#pragma once

#include <array>
#include <string>

namespace kestra {

enum class BrowserMode { Forms, AllFiles, Printers };

struct FileBrowser {
    std::array<std::string, 102> entries{};  // positions 1..101 used
    int count = 0;
    BrowserMode mode = BrowserMode::Forms;
    int page = 1;
    int columnsUsed = 0;
    int highlightRow = 14;
    int highlightColumn = 1;
    bool forceForms = false;
    bool overflow = false;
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
