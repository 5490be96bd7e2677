// The kestra-fill program itself: with KESTRA_LPT1 naming a file, every
// copy's job is appended there, byte for byte the engine's stream of the
// copy; standard error stays quiet when it is not a terminal; the exit
// status says whether it was done.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "models/batch/copies.h"
#include "models/batch/csv.h"
#include "models/batch/fill.h"
#include "models/print/printer_definition.h"
#include "tests/support/tmux.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;
using test::quote;

// Runs the built program as a separate process, then rebuilds the expected bytes in this process
// with the engine's own functions and compares the two. A second run with a value that is too long
// checks the failing path in the same directory.
TEST(FillProgram, PrintsEveryCopyToTheFileKestraLpt1Names) {
    const fs::path dir = test::scratchDirectory("kestra-fill-program");
    const char* sourceDir = std::getenv("KESTRA_SOURCE_DIR");
    ASSERT_NE(sourceDir, nullptr) << "KESTRA_SOURCE_DIR is not set";
    const fs::path source = sourceDir;
    fs::copy_file(source / "data" / "samples" / "INVOICE.FM_", dir / "INVOICE.FM_");
    fs::copy_file(source / "data" / "printers" / "EPSONLQ.PRT", dir / "EPSONLQ.PRT");
    // The name is padded with a blank to eight characters before the extension, and byte 1A is the
    // DOS end-of-file mark.
    std::ofstream(dir / "KS.INI", std::ios::binary) << "EPSONLQ .PRT\r\n\x1A";
    // Record 0 is the header row. The others cover letters outside ASCII, a value with both quotes
    // and a comma, and an empty value.
    const std::vector<std::vector<std::string>> records{
        {"Invoice No", "Customer"}, {"1", "Åsa Öberg"}, {"2", "\"Quoted\", Ltd"}, {"3", ""}};
    std::string csv;
    for (const auto& r : records) csv += csvRecordText(r);
    std::ofstream(dir / "data.csv", std::ios::binary) << csv;

    int status = -1;
    // The subshell's cd lets the command use bare file names, and 2>&1 puts standard error into
    // the captured text, so the check for empty output covers both streams.
    const std::string err = test::run(
        "(cd " + quote(dir.string()) + " && KESTRA_LPT1=" + quote((dir / "jobs").string()) + " " +
            quote(test::binary("kestra-fill")) + " INVOICE.FM_ data.csv --header --print 2>&1)",
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err, "");  // no terminal: no progress

    const std::string masterBytes = test::slurp(dir / "INVOICE.FM_");
    const BatchMaster master =
        masterFromFile(std::vector<uint8_t>(masterBytes.begin(), masterBytes.end()), "INVOICE.FM_");
    const std::string prt = test::slurp(dir / "EPSONLQ.PRT");
    const PrinterProfile profile =
        parsePrinterDefinition(std::vector<uint8_t>(prt.begin(), prt.end()));
    std::string expected;
    for (size_t r = 1; r < records.size(); ++r) {
        // Each record starts from the untouched master, so no value of the previous copy stays
        // behind, as it could where record 3 has an empty customer.
        FormDocument copy = master.doc;
        const FormField& number = master.fields[0];
        // The customer is column 1 of the CSV but field 2 of the form, so the match has to come
        // from the header and not from position.
        const FormField& customer = master.fields[2];
        EXPECT_EQ(typeIntoField(copy, number, fieldValue(records[r][0], number, false).text), "");
        EXPECT_EQ(typeIntoField(copy, customer, fieldValue(records[r][1], customer, false).text),
                  "");
        MemoryPrinterPort port;
        printCopy(copy, profile, port, "");
        expected.append(port.bytes.begin(), port.bytes.end());
    }
    EXPECT_TRUE(test::slurp(dir / "jobs") == expected) << "the jobs differ";

    // Bad input: the exit status, the message, and nothing printed.
    std::ofstream(dir / "bad.csv", std::ios::binary) << "Invoice No\r\n123456789\r\n";
    // The first run's jobs must go, or the check below that no job file exists would fail.
    fs::remove(dir / "jobs");
    const std::string bad = test::run(
        "(cd " + quote(dir.string()) + " && KESTRA_LPT1=" + quote((dir / "jobs").string()) + " " +
            quote(test::binary("kestra-fill")) + " INVOICE.FM_ bad.csv --header --print 2>&1)",
        &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(bad.find("bad.csv line 2, field 1 \"Invoice No.\": the value has 9 characters"),
              std::string::npos)
        << bad;
    EXPECT_FALSE(fs::exists(dir / "jobs"));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kestra
