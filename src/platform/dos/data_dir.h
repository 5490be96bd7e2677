// The data files installed with the program (the help file, the printer
// definitions) and their copies in a forms directory.
//
// The installed programs find their data relative to their own location, so
// a prefix that is moved as a whole keeps working: PREFIX/bin/kestra reads
// PREFIX/share/kestra (the path from the program's directory to the data is
// fixed when the program is built). A program run from the build tree
// (build/app/kestra) finds the data gathered in build/data instead.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kestra {

// Where the data files may be for the executable `exe`, best first: the
// install location (the executable's directory + `relativeToBin`), then the
// build tree's data folder (the executable's parent directory + "data").
// Pure: nothing is looked at on disk.
std::vector<std::filesystem::path> dataDirCandidates(const std::filesystem::path& exe,
                                                     const std::string& relativeToBin);

// The first candidate for `exe` that is a directory, or "" when none is.
std::string findDataDirFor(const std::filesystem::path& exe, const std::string& relativeToBin);

// The same for the running program (its own executable, symbolic links
// resolved), or "" when there is no data directory.
std::string findDataDir(const std::string& relativeToBin);

enum class CopyOutcome { Copied, AlreadyThere, Failed };

struct CopiedFile {
    std::string name;  // the file's name as installed
    CopyOutcome outcome = CopyOutcome::Failed;
    std::string problem;  // for Failed: what went wrong
};

// Copies every ordinary file of `from` whose name ends in `extension` (a
// dot and letters, matched in any case) into the directory `to`, in name
// order, and never replaces anything: a name that `to` already holds in any
// case (the forms directory matches names case-insensitively, so that file
// is the one the program uses) or as any kind of entry is left alone and
// reported as AlreadyThere. Throws std::runtime_error when `from` cannot be
// read; a file that cannot be copied is reported as Failed and leaves no
// partial copy behind.
std::vector<CopiedFile> copyMissingFiles(const std::filesystem::path& from,
                                         const std::filesystem::path& to,
                                         const std::string& extension);

}  // namespace kestra
