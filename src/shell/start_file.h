// kestra FILE: the form the program opens at once, as if it had been started
// in the file's directory and the file chosen from the file list. The file
// is checked before the screen changes, so that a wrong name is refused on
// the command line.
#pragma once

#include <filesystem>
#include <string>

namespace kestra {

struct StartFile {
    std::filesystem::path directory;  // the host directory to start in
    std::string name;                 // the file's 8.3 name, in capitals
};

// Checks the command line's FILE: it must exist, be a file, and have a name
// the file list shows (an 8.3 name with an extension). Returns the reason
// it cannot be opened (a sentence for "kestra: ..."), or "" and `out`.
std::string checkStartFile(const std::filesystem::path& file, StartFile& out);

}  // namespace kestra
