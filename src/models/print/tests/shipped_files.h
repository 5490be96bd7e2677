// The project's shipped files for print tests: the demo forms and the
// printer definitions, read from the source tree (KESTRA_SOURCE_DIR).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "models/form/form_file.h"
#include "models/print/print_engine.h"
#include "models/print/printer_definition.h"
#include "platform/printer/printer_port.h"

namespace kestra::test {

inline std::filesystem::path sourceDir() {
    const char* source = std::getenv("KESTRA_SOURCE_DIR");
    return source ? std::filesystem::path(source) : std::filesystem::path();
}

inline std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A demo form ("INVOICE.FM_"), its row lengths recomputed as a job does.
inline FormDocument demoForm(const std::string& name) {
    FormDocument doc;
    const std::vector<uint8_t> bytes = readBytes(sourceDir() / "data" / "samples" / name);
    EXPECT_FALSE(bytes.empty()) << "demo form " << name << " not found (KESTRA_SOURCE_DIR)";
    EXPECT_EQ(decodeForm(doc, bytes), FormDamage::None) << name;
    doc.recomputeRowLengths();
    return doc;
}

// A shipped definition ("EPSONFX.PRT"), as loaded at start-up.
inline PrinterProfile shippedProfile(const std::string& name) {
    return parsePrinterDefinition(readBytes(sourceDir() / "data" / "printers" / name));
}

// The whole byte stream of one job to a memory port.
inline std::string printedBytes(const FormDocument& doc, const PrinterProfile& profile) {
    MemoryPrinterPort port;
    PrintResult r = printForm(doc, profile, port, {});
    EXPECT_EQ(r.outcome, PrintOutcome::Completed) << r.detail;
    return {port.bytes.begin(), port.bytes.end()};
}

}  // namespace kestra::test
