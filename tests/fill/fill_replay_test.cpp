// The copies kestra-fill makes against the program itself: for each sample
// master, the same values typed into the same master through the replay
// tool's whole path (Fill in a Form, the keys, S on the command bar) give
// the .FMS that kestra-fill writes, byte for byte, and the job the program
// prints of that copy is the job kestra-fill sends for the record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "app/fill_command.h"
#include "models/batch/csv.h"
#include "models/batch/fill.h"
#include "models/form/form_file.h"
#include "models/form/text_import.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    EXPECT_TRUE(in.good()) << file;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path sourceDir() {
    const char* source = std::getenv("KESTRA_SOURCE_DIR");
    EXPECT_NE(source, nullptr) << "KESTRA_SOURCE_DIR is not set";
    return source ? fs::path(source) : fs::path();
}

// A key-script string that types `text` (UTF-8).
std::string typed(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string repeat(const std::string& key, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += key + " ";
    return out;
}

// The keys that fill in the master `master` (the one form of its
// directory) with `values`, save it and print it: from the main menu,
// Fill in a Form; then for each field the cursor goes there (with Tab
// where the master has tab stops on its fields, else with the arrow keys)
// and the value is typed; then S, Enter on the command bar, and P, Enter.
std::string fillInKeys(const BatchMaster& master, const std::vector<std::string>& values,
                       bool byTab) {
    std::string keys = "Space Enter Enter\n";  // past the About screen, the first form
    int row = 1, col = 1;
    for (size_t i = 0; i < values.size(); ++i) {
        const FormField& f = master.fields[i];
        if (byTab) {
            // The master's tab stops are the fields' first positions.
            if (!(f.row == row && f.col == col)) keys += "Tab ";
        } else {
            keys += repeat(f.row > row ? "Down" : "Up", std::abs(f.row - row));
            keys += repeat(f.col > col ? "Right" : "Left", std::abs(f.col - col));
        }
        keys += typed(values[i]) + "\n";
        row = f.row;
        col = f.col + static_cast<int>(fieldValue(values[i], f, false).text.size());
    }
    return keys + "Escape s Enter p Enter\n";
}

struct Sample {
    const char* name;
    std::string masterFile;  // in the directory
    std::string masterBytes;
    std::vector<std::string> values;
    bool byTab;
};

class FillAgainstTheProgram : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kestra-fill-replay-" + std::to_string(::getpid()) +
                                           "-" + std::to_string(GetParam()));
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
        fs::copy_file(sourceDir() / "data" / "printers" / "EPSONFX.PRT", dir / "EPSONFX.PRT");
        std::ofstream(dir / "KS.INI", std::ios::binary) << "EPSONFX .PRT\r\n\x1A";
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// A wide master made from text: fields beyond column 80 and below row 23,
// so the program's view scrolls while the values are typed.
std::string wideMaster() {
    std::string text = "Order " + std::string(60, ' ') + "Reference: ____________" +
                       std::string(30, ' ') + "Page __\r\n";
    for (int row = 2; row < 40; ++row) text += "\r\n";
    text += "Deliver to: ________________________   Signed: " + std::string(40, ' ') +
            "______________________________\r\n";
    FormDocument d;
    EXPECT_EQ(
        importTextBytes(d, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, true),
        ImportResult::Ok);
    d.recomputeRowLengths();
    const std::vector<uint8_t> bytes = encodeForm(d);
    return {bytes.begin(), bytes.end()};
}

Sample sample(int which) {
    switch (which) {
        case 0:  // the demo invoice: tab stops on every field
            return {"invoice",
                    "INVOICE.FM_",
                    slurp(sourceDir() / "data" / "samples" / "INVOICE.FM_"),
                    {"1042", "2026-12-18", "Harbour Supplies Ltd", "12 Quay Street", "Port Ellen",
                     "Printed forms, 500 sheets", "2", "14.50", "29.00", "Ruled ledger paper", "1",
                     "22.00", "22.00", "", "", "", "", "51.00"},
                    true};
        case 1:  // the demo timesheet, its fields reached with the arrow keys
            return {"timesheet",
                    "TIMESHT.FM_",
                    slurp(sourceDir() / "data" / "samples" / "TIMESHT.FM_"),
                    {"Zoë Ångström-Müller", "2026-W07", "08:30", "17:00", "8.5", "", "", "", "9 00",
                     "  12", "3", "", "", "", "\"x\"", "a,b", "½", "11.5", "Ç. É. ñ"},
                    false};
        case 2:  // the demo purchase order, drawn with the tools: tab stops on every field
            return {"order",
                    "ORDER.FM_",
                    slurp(sourceDir() / "data" / "samples" / "ORDER.FM_"),
                    {"Harbour Supplies Ltd", "PO-7731", "2026-12-18", "1",
                     "Printed forms, 500 sheets", "2", "14.50", "2", "Ruled ledger paper", "1",
                     "22.00", "", "", "", "", "51.00", "A. Buyer"},
                    true};
        case 3: {  // the demo delivery schedule, 132 columns: tab stops on every field
            std::vector<std::string> values = {"North Depot", "2026-12-14", "R12",  "A. Driver",
                                               "KD21 XYZ",    "48210",      "48391"};
            // The first two of the eight customer rows filled in, the rest left empty.
            for (const std::vector<std::string>& drop :
                 {std::vector<std::string>{"1", "Hill Farm Shop", "3 Hill Lane, Easton", "4", "2",
                                           "4", "2", "4", "6", "22", "AB"},
                  std::vector<std::string>{"2", "Corner Stores", "Market Square, Weston", "10", "",
                                           "10", "", "12", "", "32", "AB"}})
                values.insert(values.end(), drop.begin(), drop.end());
            values.resize(values.size() + 6 * 11);
            for (const char* v :
                 {"14", "2", "14", "2", "16", "6", "54", "", "J. Clerk", "2026-12-19"})
                values.push_back(v);
            return {"delivery", "DELIVERY.FM_",
                    slurp(sourceDir() / "data" / "samples" / "DELIVERY.FM_"), values, true};
        }
        default:
            return {"wide",
                    "WIDE.FM_",
                    wideMaster(),
                    {"REF-0042/B", "1", "Café Ünal", "J. Doe"},
                    false};
    }
}

TEST_P(FillAgainstTheProgram, SameFormFileAndSamePrintJob) {
    const Sample s = sample(GetParam());
    SCOPED_TRACE(s.name);
    std::ofstream(dir / s.masterFile, std::ios::binary) << s.masterBytes;
    const BatchMaster master = masterFromFile(
        std::vector<uint8_t>(s.masterBytes.begin(), s.masterBytes.end()), s.masterFile);
    ASSERT_EQ(master.fields.size(), s.values.size());

    // The program: the values typed in, the copy saved and printed.
    const std::string keys = fillInKeys(master, s.values, s.byTab);
    const std::string screen = test::replay(dir, keys, {"--lpt", (dir / "lpt").string()});
    EXPECT_NE(screen.find("== end waiting"), std::string::npos) << screen;
    const std::string base = s.masterFile.substr(0, s.masterFile.find('.'));
    const std::string saved = slurp(dir / (base + ".FMS"));
    const std::string printed = slurp(dir / "lpt");
    ASSERT_FALSE(saved.empty()) << screen;
    ASSERT_FALSE(printed.empty()) << screen;

    // kestra-fill: the same values as a CSV record.
    std::ofstream(dir / "data.csv", std::ios::binary) << csvRecordText(s.values);
    std::ostringstream out, err;
    FillEnvironment env;
    ASSERT_EQ(runFillCommand({(dir / s.masterFile).string(), (dir / "data.csv").string(), "--out",
                              (dir / "out").string(), "--name", "1"},
                             out, err, env),
              FillExit::Done)
        << err.str();
    const std::string name = fs::directory_iterator(dir / "out")->path().filename();
    EXPECT_TRUE(slurp(dir / "out" / name) == saved) << name << " differs from " << base << ".FMS";

    MemoryPrinterPort port;
    env.printerPort = [&port](const PrinterProfile&, CupsSendChoice) {
        struct Forward : PrinterPort {
            explicit Forward(PrinterPort& p) : to(p) {}
            void send(uint8_t b) override { to.send(b); }
            void endJob() override { to.endJob(); }
            PrinterPort& to;
        };
        return std::make_unique<Forward>(port);
    };
    ASSERT_EQ(
        runFillCommand({(dir / s.masterFile).string(), (dir / "data.csv").string(), "--print"}, out,
                       err, env),
        FillExit::Done)
        << err.str();
    EXPECT_EQ(port.jobs, 1);
    EXPECT_TRUE(std::string(port.bytes.begin(), port.bytes.end()) == printed)
        << "the print job differs";
}

INSTANTIATE_TEST_SUITE_P(Samples, FillAgainstTheProgram, ::testing::Values(0, 1, 2, 3, 4));

}  // namespace
}  // namespace kestra
