// The replay tool's whole run: options, script, the program started exactly
// as `kestra` starts it but with the headless console, and the printed
// state. Shared by kestra-replay and the tests.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "screen/screen_dump.h"

namespace kestra {

struct ReplayOptions {
    DriveMap drives;  // empty: drive C is the host root
    std::string cd;   // DOS start directory; empty: the host directory through the map
    std::string lptFile;
    long lptFailAt = -1;
    int lptErrorCode = 0;
    bool mono = false;
    DumpOptions dump;
    std::string scriptPath;  // a file, or "-" for standard input
    std::string openFile;    // --open: the form opened at once, as kestra FILE opens it
};

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses the command line (without the program name); throws UsageError.
ReplayOptions parseReplayArgs(const std::vector<std::string>& args);

// Runs the script; prints the state to `out`, problems to `err`. Returns the
// tool's exit code: 0 after a run, 2 for a bad script or option.
// `hostCwd` is the host directory the program starts in; `dataDir` the
// installed data files' directory.
int runReplay(const ReplayOptions& options, const std::string& script,
              const std::filesystem::path& hostCwd, const std::string& dataDir, std::ostream& out,
              std::ostream& err);
// The same with the script in a stream that can be read again from its
// start (a file): it is checked to its end first, then read as it goes.
int runReplay(const ReplayOptions& options, std::istream& script,
              const std::filesystem::path& hostCwd, const std::string& dataDir, std::ostream& out,
              std::ostream& err);

}  // namespace kestra
