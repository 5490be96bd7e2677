// Printing from the command bar through the whole program, as kestra-replay
// runs it: a form opened from the main menu, Esc, P, the print options and
// Enter, with the printer port writing to the --lpt file. The cases are the
// printing edge cases, byte for byte, on a definition whose control strings
// are readable tags ("<i>" italic on, "</i>" off, ...), and on PLAIN.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "models/form/form_file.h"
#include "platform/terminal/cp437.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;

// The 31 items of the test definition, in file order.
struct Definition {
    std::vector<std::string> items = {
        "TEST", "<I>",  "\x1B",  "<TA>",  "<TB>", "<G>",  "1",    "31",    "<U>", "<B>",  "<10>",
        "<12>", "<15>", "<i>",   "</i>",  "<b>",  "</b>", "<bb>", "</bb>", "<w>", "</w>", "<h>",
        "<wh>", "</h>", "<sup>", "<sub>", "</s>", "<c>",  "</c>", "<u>",   "</u>"};
    Definition& set(int item, std::string value) {
        items[item - 1] = std::move(value);
        return *this;
    }
    std::string file() const {
        std::string s;
        for (const std::string& item : items) s += item + "\r\n";
        return s;
    }
};

// What a job on the test definition sends besides the cells.
std::string resetWith(const std::string& pitch) {
    return "</i></b></bb></u></s></w></h>" + pitch + "<TA><TB>";
}
const std::string Reset = resetWith("<10>");
// Init codes, bidirectional, the pitch pending after a load (10 CPI), reset.
const std::string Start = "<I><B><10>" + Reset;

std::string lineEnds(int rows) {
    std::string s;
    for (int i = 0; i < rows; ++i) s += "\r\n";
    return s;
}
// What follows the cells of row 1 in a job: CR LF for each of the 63 rows,
// and the form feed.
const std::string RestOfForm = lineEnds(FormRows) + "\f";

// The command bar from column 13.
const std::string BarUtf8 =
    cp437ToUtf8("   S - Save \xDE  Q - Quit \xDE  P - Print \xDE  T - Tabs \xDE   ESC - Cancel   ");
const std::string PrinterErrorRow =
    " PRINTER ERROR " + std::string(16, ' ') + "Any Key to Continue" + std::string(16, ' ');

// One cell of row 1 of a test form.
struct Cell {
    uint16_t ch;
    uint16_t style = NormalStyle;
    FieldKind kind = FieldKind::MasterText;
};

// What kestra-replay printed, and what reached the printer file.
struct Printed {
    std::string out;
    std::vector<std::string> rows;   // rows[1] is screen row 1 (UTF-8)
    std::vector<std::string> attrs;  // attrs[1] is row 1 (hex)
    std::string tones;
    std::string end;
    std::string bytes;  // the printer file; empty when it was never written

    bool showsBar() const { return rows.size() == 26 && rows[25].ends_with(BarUtf8); }
    // The attribute byte at (row, col) of the visible page.
    int attr(int row, int col) const {
        return std::stoi(attrs[row].substr(2 * (col - 1), 2), nullptr, 16);
    }
};

struct PrintFlow : ::testing::Test {
    test::TestProgram t{"C:\\"};
    fs::path dir = t.root();
    fs::path lpt = dir / "lpt1.out";

    void SetUp() override { usePrinter(true); }
    // PLAIN, or the test definition `d` as TEST.PRT.
    void usePrinter(bool plain, const Definition& d = {}) {
        if (plain) {
            t.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
            return;
        }
        t.writeFile("TEST.PRT", d.file());
        t.writeFile("KS.INI", "TEST    .PRT\r\n\x1A");
    }
    // FORM.FM_, 80 columns, `row1` in row 1 and every other row empty.
    void useForm(const std::vector<Cell>& row1) {
        FormDocument doc;
        for (size_t i = 0; i < row1.size(); ++i) {
            const int col = static_cast<int>(i) + 1;
            doc.ch(1, col) = row1[i].ch;
            doc.style(1, col) = row1[i].style;
            doc.kind(1, col) = row1[i].kind;
        }
        doc.recomputeRowLengths();
        const std::vector<uint8_t> bytes = encodeForm(doc);
        t.writeFile("FORM.FM_", std::string(bytes.begin(), bytes.end()));
    }

    // Opens FORM.FM_ for master editing, leaves the editor, then `keys` on
    // the command bar.
    Printed run(const std::string& keys, std::vector<std::string> args = {}) {
        std::error_code ec;
        fs::remove(lpt, ec);
        args.insert(args.end(), {"--drive", "C=" + dir.string(), "--cd", "C:\\", "--lpt",
                                 lpt.string(), "--attrs"});
        Printed p;
        p.out = test::replay(dir, "Space Down Down Enter Enter Escape " + keys, args);
        std::istringstream in(p.out);
        p.rows.resize(1);
        p.attrs.resize(1);
        int section = 0;  // 1: the visible page, 2: its attributes
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("== page", 0) == 0) {
                section = line.find("visible") != std::string::npos ? 1 : 0;
            } else if (line.rfind("== attrs", 0) == 0) {
                section = section == 1 ? 2 : 0;
            } else if (line.rfind("== tones", 0) == 0) {
                p.tones = line.size() > 9 ? line.substr(9) : "";
                section = 0;
            } else if (line.rfind("== end", 0) == 0) {
                p.end = line.substr(3);
            } else if (line.rfind("==", 0) == 0) {
                section = 0;
            } else if (section == 1) {
                p.rows.push_back(line);
            } else if (section == 2) {
                p.attrs.push_back(line);
            }
        }
        EXPECT_EQ(p.rows.size(), 26u) << p.out;
        EXPECT_EQ(p.attrs.size(), 26u) << p.out;
        p.rows.resize(26);
        p.attrs.resize(26, std::string(160, '0'));
        std::ifstream file(lpt, std::ios::binary);
        p.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return p;
    }

    // The job reached the printer file as `job`, and the bar is back without
    // a tone.
    static void expectJobThenBar(const Printed& p, const std::string& job) {
        EXPECT_EQ(p.bytes, job);
        EXPECT_TRUE(p.showsBar()) << p.out;
        EXPECT_EQ(p.tones, "");
        EXPECT_EQ(p.end, "end waiting");
    }
};

// The Part's cases: one row of cells, the printer, the whole job.
TEST_F(PrintFlow, EdgeCasesByteForByte) {
    const Cell A{'A'}, B{'B'}, C{'C', 4};
    const Cell Field{'_', 3, FieldKind::FieldPosition};
    const Cell Blank{' ', NormalStyle, FieldKind::Blank};
    const Cell Wide{'W', 6}, Filler{WideFiller, 6};
    const Cell Bell{7};
    struct Case {
        const char* what;
        std::vector<Cell> row1;
        bool plain;
        Definition definition;
        std::string job;
    };
    const Case cases[] = {
        {"an empty form on PLAIN", {}, true, {}, RestOfForm},
        {"an empty form: the start strings and one reset first", {}, false, {}, Start + RestOfForm},
        {"AB Normal, then C italic",
         {A, B, C},
         false,
         {},
         Start + "AB" + Reset + "<i>C" + RestOfForm},
        {"a field on a printer that returns with CR: blanks under the underline, which ends "
         "with the row",
         {Field, Field, Field},
         false,
         {},
         Start + Reset + "<u>   </u>" + RestOfForm},
        {"a field on a printer whose return method is 16: the underscores",
         {Field, Field, Field},
         false,
         Definition().set(3, "\x10"),
         Start + Reset + "<u>___</u>" + RestOfForm},
        {"condensed XYZ in columns 5 to 7",
         {Blank, Blank, Blank, Blank, {'X', 8}, {'Y', 8}, {'Z', 8}},
         false,
         {},
         Start + "       " + "</c><10>" + "\r" + "    " + "<c>XYZ" + "</c><10>" + RestOfForm},
        {"double width and its filler",
         {Wide, Filler},
         false,
         {},
         Start + Reset + "<w>W" + RestOfForm},
        {"double width and its filler on PLAIN", {Wide, Filler}, true, {}, "W " + RestOfForm},
        {"code 7 inside the printable range", {Bell}, false, {}, Start + "<G>\x07" + RestOfForm},
        {"code 7 outside it",
         {Bell},
         false,
         Definition().set(7, "0").set(8, "0"),
         Start + " " + RestOfForm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        usePrinter(c.plain, c.definition);
        useForm(c.row1);
        expectJobThenBar(run("p Enter"), c.job);
    }
}

// Keys typed ahead reach the check between cells: Esc stops within one
// character with the init codes and CR LF, another key is discarded.
TEST_F(PrintFlow, EscAndOtherKeysDuringPrinting) {
    usePrinter(false);
    useForm({{'A'}, {'B'}, {'C'}});
    struct Case {
        const char* what;
        std::string keys;
        std::string job;
    } cases[] = {
        {"Esc before the first cell", "p Enter !Escape", Start + "<I>\r\n"},
        {"a key, then Esc", "p Enter !\"x\" !Escape", Start + "A<I>\r\n"},
        {"a key alone is discarded", "p Enter !\"x\"", Start + "ABC" + RestOfForm},
        {"Esc from the dialog prints nothing", "p Up Escape", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No tone: the discarded "x" never reached the bar, which refuses it.
        expectJobThenBar(run(c.keys), c.job);
    }
}

// The port fails at byte 25 of the job: notice 4, nothing sent after it,
// the bar back after a key; the printer stays failed for the next job.
TEST_F(PrintFlow, APrinterErrorPartWay) {
    usePrinter(false);
    useForm({{'A'}, {'B'}, {'C'}});
    const std::string job = Start + "ABC" + RestOfForm;
    for (int code : {24, 25, 27}) {
        SCOPED_TRACE(code);
        const std::vector<std::string> failing = {"--lpt-error", std::to_string(code) + "@25"};
        Printed p = run("p Enter", failing);
        EXPECT_EQ(p.bytes, job.substr(0, 25));
        EXPECT_TRUE(p.rows[25].ends_with(PrinterErrorRow)) << p.rows[25];
        EXPECT_EQ(p.attr(25, 15), 0x4F);
        EXPECT_EQ(p.attr(25, 30), 0x60);
        EXPECT_EQ(p.attr(25, 80), 0x60);
        EXPECT_EQ(p.tones, "alert");
        EXPECT_EQ(p.end, "end waiting");

        p = run("p Enter Space", failing);
        EXPECT_TRUE(p.showsBar()) << p.out;
        p = run("p Enter Space p Enter", failing);
        EXPECT_EQ(p.bytes, job.substr(0, 25));
        EXPECT_TRUE(p.rows[25].ends_with(PrinterErrorRow)) << p.rows[25];
        EXPECT_EQ(p.tones, "alert alert");
    }
}

// The print options through the whole program: what row 25 shows after the
// keys, and the strings the job then starts with.
TEST_F(PrintFlow, PitchAndDirectionChoices) {
    struct Case {
        const char* what;
        Definition definition;
        bool plain;
        std::string keys;
        std::string label;  // columns 72 to 75
        std::string start;  // the job up to the first cell
    };
    const Case cases[] = {
        {"all three: 10", {}, false, "Up", "  10", Start},
        {"all three: 12", {}, false, "Up Down", "  12", "<I><B><12>" + resetWith("<12>")},
        {"all three: 15", {}, false, "Up Up Up", "  15", "<I><B><15>" + resetWith("<15>")},
        {"all three: off", {}, false, "Up Up Up Up", " Off", "<I><B>" + resetWith("")},
        {"all three: round to 10", {}, false, "Up Up Up Up Up", "  10", Start},
        {"only 10 CPI: off after 10", Definition().set(12, "").set(13, ""), false, "Up Up", " Off",
         "<I><B>" + resetWith("")},
        {"only 10 CPI: 10 again", Definition().set(12, "").set(13, ""), false, "Up Up Up", "  10",
         Start},
        {"unidirectional", {}, false, "Left", " Off", "<I><U><10>" + Reset},
        {"Left twice: bidirectional again", {}, false, "Left Left", " Off", Start},
        {"PLAIN stays off", {}, true, "Up Down Up", " Off", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        usePrinter(c.plain, c.definition);
        useForm({{'A'}});
        Printed p = run("p " + c.keys);
        EXPECT_TRUE(p.rows[25].ends_with(c.label + " CPI ")) << p.rows[25];
        EXPECT_TRUE(p.bytes.empty());
        p = run("p " + c.keys + " Enter");
        EXPECT_EQ(p.bytes, c.start + "A" + RestOfForm);
    }
}

}  // namespace
}  // namespace kestra
