#include "app/command_line.h"

#include <cstdio>

namespace kestra::cli {

namespace {

// Through the C library's streams: a program that starts uses no iostreams
// for these few lines.
void print(std::FILE* to, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), to);
}

}  // namespace

std::optional<int> sharedOptions(const ProgramText& p, const std::vector<std::string>& args) {
    if (args.size() != 1) return std::nullopt;
    if (args[0] == "--help") {
        print(stdout, std::string("Usage: ") + p.usage + p.help);
        return 0;
    }
    if (args[0] == "--version") {
        print(stdout, std::string(p.name) + " " + KESTRA_VERSION + "\n");
        return 0;
    }
    return std::nullopt;
}

int refuse(const ProgramText& p, const std::string& why) {
    print(stderr, std::string(p.name) + ": " + why + "\n" + "usage: " + p.usage + "Try '" + p.name +
                      " --help' for more.\n");
    return ExitUsage;
}

}  // namespace kestra::cli
