// The command line that every Kestra program shares: `--help` alone prints
// the program's help on standard output and `--version` alone its version,
// both with exit status 0; an argument the program does not take is refused
// with the program's name, the reason and its usage line on standard error,
// with exit status 2.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestra::cli {

inline constexpr int ExitUsage = 2;

struct ProgramText {
    const char* name;   // e.g. "kestra-keys"
    const char* usage;  // the usage line(s), starting with the program's name
    const char* help;   // what --help prints after "Usage: " + usage
};

// The exit status when `args` (the arguments without the program's name)
// are `--help` or `--version` alone, after printing the text; otherwise
// nothing, and the program goes on with its own arguments.
std::optional<int> sharedOptions(const ProgramText& p, const std::vector<std::string>& args);

// Refuses the command line: prints "NAME: why" and the usage line on
// standard error and returns ExitUsage.
int refuse(const ProgramText& p, const std::string& why);

}  // namespace kestra::cli
