// Builds a printer definition file from its readable source:
//   kestra-prtgen SOURCE.src OUTPUT.PRT
// Prints the first fault it finds ("SOURCE:LINE: message") and exits 1
// without writing OUTPUT; on success writes OUTPUT whole and exits 0.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "models/print/definition_source.h"
#include "models/print/printer_definition.h"
#include "platform/dos/whole_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kestra-prtgen SOURCE.src OUTPUT.PRT\n";
        return 2;
    }
    const std::string sourcePath = argv[1];
    const std::string outputPath = argv[2];
    const std::optional<std::string> source = kestra::readWholeFile(sourcePath);
    if (!source) {
        std::cerr << sourcePath << ": cannot be read\n";
        return 1;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes = kestra::makeDefinitionFile(*source, sourcePath);
        // What the program will read must load as a definition.
        kestra::parsePrinterDefinition(bytes);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n" << outputPath << " not written\n";
        std::remove(outputPath.c_str());
        return 1;
    }
    if (const std::optional<std::string> fault = kestra::replaceWholeFile(outputPath, bytes)) {
        std::cerr << *fault << '\n';
        return 1;
    }
    return 0;
}
