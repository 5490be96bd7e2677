// State of the application shell: the settings, the paths and the flags
// shared by the modes and the error handler.
#pragma once

#include <string>

namespace kestra {

inline constexpr const char* PlainPrinterFile = "PLAIN   .PRT";

struct AppSettings {
    // 12-character list-cell form of the printer definition file name.
    std::string printerFile = PlainPrinterFile;
};

// Every file is addressed as currentPath + separator + name.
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

struct ShellFlags {
    // A dialog or notice was left with Esc, or a notice refused the file.
    // Delete a Form marks its notice-5 call with 43.
    int cancelRequested = 0;
    // Result of the last directory search (0: something was found).
    int lastFindResult = 0;
    bool saveFailed = false;
    bool printAborted = false;
    bool unexpectedFailure = false;
};

enum class FormMode { FillIn = 1, NewMaster = 2, EditMaster = 3, ChoosingFile = 4 };

}  // namespace kestra
