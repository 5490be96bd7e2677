// Builds the help file KSHELP.HLP from its readable source:
//   kestra-helpgen SOURCE OUTPUT
// Prints every fault it finds ("SOURCE:LINE: message") and exits 1 without
// writing OUTPUT; on success writes OUTPUT and exits 0.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "models/help/help_file.h"
#include "platform/dos/whole_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kestra-helpgen SOURCE OUTPUT\n";
        return 2;
    }
    const std::string sourcePath = argv[1];
    const std::string outputPath = argv[2];
    const std::optional<std::string> source = kestra::readWholeFile(sourcePath);
    if (!source) {
        std::cerr << sourcePath << ": cannot be read\n";
        return 1;
    }

    const kestra::HelpBuild build = kestra::buildHelpFile(*source, sourcePath);
    for (const auto& e : build.errors) std::cerr << e << '\n';
    if (!build.ok()) {
        std::cerr << build.errors.size() << " fault(s); " << outputPath << " not written\n";
        std::remove(outputPath.c_str());
        return 1;
    }
    // The generator's own result must pass the checks a shipped file gets.
    const auto faults = kestra::checkHelpFile(build.bytes);
    for (const auto& f : faults) std::cerr << outputPath << ": " << f << '\n';
    if (!faults.empty()) {
        std::remove(outputPath.c_str());
        return 1;
    }

    if (const std::optional<std::string> fault =
            kestra::replaceWholeFile(outputPath, build.bytes)) {
        std::cerr << *fault << '\n';
        return 1;
    }
    return 0;
}
