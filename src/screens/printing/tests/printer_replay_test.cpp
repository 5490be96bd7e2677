// Printer definitions through the whole program, as the replay tool runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_program.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;

// A fresh host directory mapped as drive C, the program started in its root.
struct ReplayDir {
    fs::path dir;
    ReplayDir() {
        std::random_device rd;
        // create_directory returns false when the directory already exists, so the loop draws
        // another number and a run never shares or later deletes a directory it did not make.
        do {
            dir = fs::temp_directory_path() / ("kestra-print-" + std::to_string(rd()));
        } while (!fs::create_directory(dir));
    }
    ~ReplayDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(dir, ec);
    }
    void write(const std::string& name, const std::string& bytes) const {
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before the program starts. Binary mode keeps CR LF and 0x1A as given.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void copyShipped(const std::string& name) const {
        const char* source = std::getenv("KESTRA_SOURCE_DIR");
        ASSERT_NE(source, nullptr) << "KESTRA_SOURCE_DIR is not set";
        fs::copy_file(fs::path(source) / "data" / "printers" / name, dir / name);
    }
    // The replay output's rows of the visible page (1-based; UTF-8).
    std::vector<std::string> run(const std::string& script) const {
        const std::string out =
            test::replay(dir, script, {"--drive", "C=" + dir.string(), "--cd", "C:\\"});
        std::istringstream in(out);
        // Starts with an empty row 0, so that rows[n] is screen row n.
        std::vector<std::string> rows(1);
        std::string line;
        bool inPage = false;
        while (std::getline(in, line)) {
            // A page heading switches collecting on or off by whether it is marked visible; any
            // other "==" heading ends the page.
            if (line.rfind("== page", 0) == 0) {
                inPage = line.find("visible") != std::string::npos;
                continue;
            }
            if (line.rfind("==", 0) == 0) inPage = false;
            if (inPage) rows.push_back(line);
        }
        EXPECT_EQ(rows.size(), 26u) << out;
        // The check above does not stop the test, so the size is forced to 26 to keep the callers'
        // indexes up to 25 valid.
        rows.resize(26);
        return rows;
    }
};

TEST(PrinterReplay, DamagedDefinitionAtStartFallsBackToPlainAndRewritesSettings) {
    ReplayDir d;
    d.write("KS.INI", "BAD     .PRT\r\n\x1A");
    d.write("BAD.PRT", "BROKEN PRINTER\r\n\x1B@\r\n");

    std::vector<std::string> rows = d.run("");
    // substr counts from 0, so offset 25 is column 26.
    EXPECT_EQ(rows[10].substr(25, 30), "File  BAD     .PRT  Is Damaged");
    EXPECT_EQ(rows[12].substr(26, 27), "Defaulting to PLAIN PRINTER");
    EXPECT_EQ(rows[24].substr(30, 19), "Any Key to Continue");
    EXPECT_EQ(d.read("KS.INI"), "BAD     .PRT\r\n\x1A");  // not before the key

    // A second start on the same directory: the settings still name the damaged file, so the
    // notice comes up again and Space answers it.
    rows = d.run("Space");
    EXPECT_EQ(d.read("KS.INI"), "PLAIN   .PRT\r\n\x1A");
    for (const std::string& row : rows) EXPECT_EQ(row.find("ERR="), std::string::npos) << row;
    // The next start reads the rewritten settings and shows no notice.
    rows = d.run("");
    EXPECT_EQ(rows[10].find("Is Damaged"), std::string::npos) << rows[10];
}

}  // namespace
}  // namespace kestra
