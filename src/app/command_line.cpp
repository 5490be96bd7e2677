#include "app/command_line.h"

#include <iostream>

namespace kestra::cli {

std::optional<int> sharedOptions(const ProgramText& p, const std::vector<std::string>& args) {
    if (args.size() != 1) return std::nullopt;
    if (args[0] == "--help") {
        std::cout << "Usage: " << p.usage << p.help;
        return 0;
    }
    if (args[0] == "--version") {
        std::cout << p.name << " " << KESTRA_VERSION << "\n";
        return 0;
    }
    return std::nullopt;
}

int refuse(const ProgramText& p, const std::string& why) {
    std::cerr << p.name << ": " << why << "\n"
              << "usage: " << p.usage << "Try '" << p.name << " --help' for more.\n";
    return ExitUsage;
}

}  // namespace kestra::cli
