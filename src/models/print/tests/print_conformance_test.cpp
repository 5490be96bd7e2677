// The shipped definitions measured against the printers they drive.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "models/print/printer_definition.h"

namespace kestra {
namespace {

std::vector<uint8_t> shippedFile(const std::string& name) {
    const char* source = std::getenv("KESTRA_SOURCE_DIR");
    EXPECT_NE(source, nullptr) << "KESTRA_SOURCE_DIR is not set";
    std::ifstream in(std::filesystem::path(source ? source : ".") / "data" / "printers" / name,
                     std::ios::binary);
    EXPECT_TRUE(in.good()) << name << " is missing";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The vertical page settings a PCL 5 job leaves after its start strings, as
// a LaserJet keeps them: ESC E restores the defaults; ESC & l groups set the
// top margin (E, lines), the text length (F, lines), the perforation skip
// (L), the line spacing (D, lines per inch) and the VMI (C, 1/48 inch).
struct PclPage {
    double vmi = 1.0 / 6;         // inches from one line to the next
    double topMargin = 0.5;       // inches
    double textLength = -1;       // lines; -1: the default for the top margin
    bool perforationSkip = true;  // a line feed past the text area starts a new page
};

PclPage pageAfter(const std::string& codes) {
    PclPage page;
    for (size_t i = 0; i + 1 < codes.size(); ++i) {
        if (codes[i] != '\x1B') continue;
        if (codes[i + 1] == 'E') {
            page = PclPage{};
            continue;
        }
        if (codes.compare(i + 1, 2, "&l") != 0) continue;
        size_t j = i + 3;
        for (;;) {
            size_t start = j;
            while (j < codes.size() && (std::isdigit(static_cast<unsigned char>(codes[j])) ||
                                        codes[j] == '.' || codes[j] == '+' || codes[j] == '-'))
                ++j;
            if (j >= codes.size()) break;
            const double value = start == j ? 0 : std::stod(codes.substr(start, j - start));
            const char letter = codes[j++];
            switch (std::toupper(static_cast<unsigned char>(letter))) {
                case 'E':
                    page.topMargin = value * page.vmi, page.textLength = -1;
                    break;
                case 'F':
                    page.textLength = value;
                    break;
                case 'L':
                    page.perforationSkip = value != 0;
                    break;
                case 'D':
                    page.vmi = 1.0 / value;
                    break;
                case 'C':
                    page.vmi = value / 48;
                    break;
                default:
                    break;
            }
            if (std::isupper(static_cast<unsigned char>(letter))) break;
        }
        i = j - 1;
    }
    return page;
}

TEST(ShippedPclDefinition, EveryFormRowPrintsOnOnePage) {
    const PrinterProfile hp = parsePrinterDefinition(shippedFile("HPPCL5.PRT"));
    const PclPage page = pageAfter(hp.initCodes);

    // Letter, the shorter of Letter and A4: 11 inches. A LaserJet cannot
    // mark the outer 1/6 inch of the sheet. A 12-point character rises about
    // 0.1 inch above its baseline and falls 0.03 inch below it; the baseline
    // of the first line lies 3/4 of a line below the top margin.
    constexpr double PageLength = 11.0, DeadBand = 1.0 / 6;
    constexpr double Ascent = 0.1, Descent = 0.03;
    constexpr int FormRows = 63;
    const double firstBaseline = page.topMargin + 0.75 * page.vmi;
    const double lastBaseline = firstBaseline + (FormRows - 1) * page.vmi;
    EXPECT_GE(firstBaseline - Ascent, DeadBand) << "row 1 falls into the unprintable band";
    EXPECT_LE(lastBaseline + Descent, PageLength - DeadBand) << "row 63 runs off the sheet";

    if (page.perforationSkip) {
        // The text area ends 1/2 inch above the bottom of the page unless set.
        const double textLines =
            page.textLength >= 0 ? page.textLength : (PageLength - page.topMargin - 0.5) / page.vmi;
        // The line feed after the last row must stay inside the text area,
        // or the printer starts a new page before the form feed comes.
        EXPECT_GE(textLines, FormRows + 1)
            << "the line end after row 63 starts a new page ahead of the form feed";
    }
}

}  // namespace
}  // namespace kestra
