// Whole print jobs compared with golden dumps: every demo form and a form
// of every style, on every shipped printer definition and on PLAIN. A change
// to a definition or to the engine shows up here as a readable difference.
//
// The dumps (golden/PRINTER-FORM.txt) show printable characters as they
// are and every other byte as <NAME> (<ESC>, <CR>, <FF>, ...) or <xHH>; a line ends after each line
// feed and form feed. To remake them after an intended change:
//   KESTRA_UPDATE_GOLDEN=1 build/print/print_tests --gtest_filter='PrintGolden*'
// (run from anywhere; the files are written into the source tree) and
// review the difference before committing it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "models/form/cell_style.h"
#include "models/print/tests/shipped_files.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;

// The readable dump of a byte stream.
std::string dump(const std::string& bytes) {
    static const std::pair<uint8_t, const char*> Names[] = {
        {0, "NUL"}, {8, "BS"},  {10, "LF"},  {12, "FF"},  {13, "CR"},
        {14, "SO"}, {15, "SI"}, {18, "DC2"}, {20, "DC4"}, {27, "ESC"},
    };
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        if (b >= ' ' && b <= '~' && b != '<') {
            out += c;
            continue;
        }
        const char* name = nullptr;
        for (const auto& [code, n] : Names)
            if (code == b) name = n;
        char hex[4];
        std::snprintf(hex, sizeof hex, "x%02X", b);
        out += std::string("<") + (name ? name : hex) + ">";
        if (b == 10 || b == 12) out += '\n';
    }
    return out;
}

// A form that uses every style code, fields with both kinds of underscore
// handling, condensed runs, double-width fillers, control codes and bold
// blanks, up to the last of its 136 columns.
FormDocument stylesForm() {
    FormDocument doc;
    doc.setWidth(4);
    auto put = [&](int row, int col, const std::string& text, uint16_t style,
                   FieldKind kind = FieldKind::MasterText) {
        for (unsigned char c : text) {
            doc.ch(row, col) = c;
            doc.style(row, col) = style;
            doc.kind(row, col) = kind;
            ++col;
        }
        return col;
    };
    int row = 1;
    for (const CellStyle& s : allCellStyles()) {
        const bool wide =
            s.family == StyleFamily::DoubleWidth || s.family == StyleFamily::DWideDHigh;
        int col = put(row, 1, "Style " + std::to_string(s.code) + ":", NormalStyle) + 1;
        for (char c : std::string(s.code == LineStyle ? "-+-" : "Sample")) {
            col = put(row, col, std::string(1, c), s.code);
            if (wide) col = put(row, col, std::string(1, static_cast<char>(WideFiller)), s.code);
        }
        ++row;
    }
    int col = put(row, 1, "Name: ", NormalStyle);
    col = put(row, col, "____", LineStyle, FieldKind::FieldPosition);
    put(row, col, "_", LineStyle, FieldKind::FieldTabStop);
    col = put(++row, 1, "Filled: ", NormalStyle);
    put(row, col, "Ann", NormalStyle, FieldKind::FieldPosition);
    col = put(++row, 1, "Small print: ", NormalStyle);
    col = put(row, col, "condensed one", 8);
    col = put(row, col, " and ", NormalStyle);
    put(row, col, " two ", 8);
    std::string controls;
    for (int c = 1; c < 32; ++c) controls += static_cast<char>(c);
    col = put(++row, 1, controls, NormalStyle);
    put(row, col, std::string(3, static_cast<char>(BoldBlank)), 18);
    put(++row, FormMaxColumns - 5, "END136", NormalStyle);
    doc.recomputeRowLengths();
    return doc;
}

fs::path goldenPath(const std::string& printer, const std::string& form) {
    return test::sourceDir() / "src" / "models" / "print" / "tests" / "golden" /
           (printer + "-" + form + ".txt");
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first line where two dumps differ, for the failure message.
std::string firstDifference(const std::string& want, const std::string& got) {
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ha = static_cast<bool>(std::getline(a, la));
        const bool hb = static_cast<bool>(std::getline(b, lb));
        if (!ha && !hb) return "no difference";
        if (!ha || !hb || la != lb)
            return "line " + std::to_string(line) + ":\n  golden:  " + (ha ? la : "(end)") +
                   "\n  printed: " + (hb ? lb : "(end)");
    }
}

TEST(PrintGolden, EveryFormOnEveryPrinter) {
    ASSERT_FALSE(test::sourceDir().empty()) << "KESTRA_SOURCE_DIR is not set";
    const bool update = std::getenv("KESTRA_UPDATE_GOLDEN") != nullptr;

    struct Form {
        std::string name;
        FormDocument doc;
    };
    std::vector<Form> forms;
    for (const char* name :
         {"INVOICE.FM_", "INVOICE.FMS", "TIMESHT.FM_", "ORDER.FM_", "DELIVERY.FM_"})
        forms.push_back({name, test::demoForm(name)});
    forms.push_back({"STYLES", stylesForm()});

    struct Printer {
        std::string name;
        PrinterProfile profile;
    };
    std::vector<Printer> printers = {{"PLAIN", plainPrinterProfile()}};
    for (const char* name : {"EPSONFX.PRT", "EPSONLQ.PRT", "IBMPRO.PRT", "HPPCL5.PRT"})
        printers.push_back(
            {std::string(name).substr(0, std::string(name).find('.')), test::shippedProfile(name)});

    int written = 0;
    for (const Printer& printer : printers) {
        for (const Form& form : forms) {
            const std::string printed = dump(test::printedBytes(form.doc, printer.profile));
            const fs::path golden = goldenPath(printer.name, form.name);
            if (update) {
                fs::create_directories(golden.parent_path());
                std::ofstream(golden, std::ios::binary) << printed;
                ++written;
                continue;
            }
            ASSERT_TRUE(fs::exists(golden)) << golden.filename() << " is missing";
            const std::string want = readText(golden);
            EXPECT_TRUE(want == printed)
                << printer.name << " / " << form.name << " differs from " << golden.filename()
                << " at " << firstDifference(want, printed);
        }
    }
    if (update) GTEST_SKIP() << written << " golden dumps rewritten; review the difference";
}

TEST(PrintGolden, DumpShowsEveryByte) {
    EXPECT_EQ(dump(std::string("\x1b@A<b\r\n\f\x07\xff\0", 11)),
              "<ESC>@A<x3C>b<CR><LF>\n<FF>\n<x07><xFF><NUL>");
}

}  // namespace
}  // namespace kestra
