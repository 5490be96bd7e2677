// Builds a printer definition file from its readable source:
//   kestra-prtgen SOURCE.src OUTPUT.PRT
// Prints the first fault it finds ("SOURCE:LINE: message") and exits 1
// without writing OUTPUT; on success writes OUTPUT whole and exits 0.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "models/print/definition_source.h"
#include "models/print/printer_definition.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kestra-prtgen SOURCE.src OUTPUT.PRT\n";
        return 2;
    }
    const std::string sourcePath = argv[1];
    const std::string outputPath = argv[2];
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) {
        std::cerr << sourcePath << ": cannot be read\n";
        return 1;
    }
    const std::string source((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    std::vector<uint8_t> bytes;
    try {
        bytes = kestra::makeDefinitionFile(source, sourcePath);
        // What the program will read must load as a definition.
        kestra::parsePrinterDefinition(bytes);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n" << outputPath << " not written\n";
        std::remove(outputPath.c_str());
        return 1;
    }
    const std::string temp = outputPath + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::cerr << temp << ": cannot be written\n";
            std::remove(temp.c_str());
            return 1;
        }
    }
    if (std::rename(temp.c_str(), outputPath.c_str()) != 0) {
        std::cerr << outputPath << ": cannot be written\n";
        std::remove(temp.c_str());
        return 1;
    }
    return 0;
}
