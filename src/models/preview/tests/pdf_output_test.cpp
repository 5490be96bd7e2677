// The PDFs of printed forms read back with poppler's tools: the text at its
// rows and columns (pdftotext), and what only the picture shows (pdftoppm):
// underlined fields, unbroken ruled lines at every pitch, bold darker than
// normal, double width and height twice the size.
#include <gtest/gtest.h>

#include <algorithm>

#include "models/preview/print_preview.h"
#include "models/preview/tests/support/engine_rows.h"
#include "models/preview/tests/support/pdf_tools.h"
#include "models/print/tests/shipped_files.h"

namespace {

using namespace kestra;
using kestra::test::appendText;
using kestra::test::engineStream;
using kestra::test::GreyImage;
using kestra::test::rasterPage;
using kestra::test::StreamRow;
using kestra::test::textRow;

constexpr int Dpi = 300;
constexpr double LeftPt = double(LeftEdgeOffset) / UnitsPerPoint;
constexpr double TopPt = double(TopOfForm) / UnitsPerPoint;

const PreviewFonts& fonts() {
    static const std::shared_ptr<const PreviewFonts> loaded = PreviewFonts::load();
    return *loaded;
}

std::vector<uint8_t> pdfOf(const PrinterProfile& profile, const std::vector<StreamRow>& rows,
                           PaperKind paper = PaperKind::Letter) {
    PreviewOptions options;
    options.paper = paper;
    return printToPdf(engineStream(profile, rows), profile, options, fonts());
}

int px(int32_t units) {
    return static_cast<int>(int64_t{units} * Dpi / UnitsPerInch);
}

// The pixel rows and columns of form row r (1-based) and column c at a
// pitch, and the dark pixels in a box of them.
int32_t rowTop(int r) {
    return TopOfForm + (r - 1) * SixLinesPerInch;
}
int32_t columnLeft(int c, int32_t pitch) {
    return LeftEdgeOffset + (c - 1) * pitch;
}
int darkIn(const GreyImage& image, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) n += image.dark(x, y);
    }
    return n;
}
// The first and last column (or row) with a dark pixel in a box.
std::pair<int, int> inkExtent(const GreyImage& image, int x0, int y0, int x1, int y1, bool across) {
    int first = -1, last = -1;
    for (int a = across ? x0 : y0; a < (across ? x1 : y1); ++a) {
        bool any = false;
        for (int b = across ? y0 : x0; b < (across ? y1 : x1) && !any; ++b) {
            any = across ? image.dark(a, b) : image.dark(b, a);
        }
        if (any) {
            if (first < 0) first = a;
            last = a;
        }
    }
    return {first, last};
}

// A small form in the styles the engine sends: bold and italic text, a
// field, box lines (drawn, so not text), a character only the graphics
// table has.
std::vector<StreamRow> sampleForm() {
    std::vector<StreamRow> rows(9);
    appendText(rows[0], "INVOICE", 18);
    appendText(rows[0], "          No. ", 2);
    appendText(rows[0], "______", 3);
    appendText(rows[2], "Customer: ", 2);
    appendText(rows[2], "________________", 3);
    appendText(rows[2], "   Date: ", 2);
    appendText(rows[2], "__", 3);
    appendText(rows[2], "/", 2);
    appendText(rows[2], "__", 3);
    rows[4] = textRow("\xda\xc4\xc4\xc4\xc4\xc4\xc4\xc2\xc4\xc4\xc4\xc4\xc4\xbf", 3);
    rows[5] = textRow("\xb3", 3);
    appendText(rows[5], " Item ", 2);
    appendText(rows[5], "\xb3", 3);
    appendText(rows[5], " Qty ", 4);
    appendText(rows[5], "\xb3", 3);
    rows[6] = textRow("\xc0\xc4\xc4\xc4\xc4\xc4\xc4\xc1\xc4\xc4\xc4\xc4\xc4\xd9", 3);
    rows[8] = textRow("Total \x9c 12.50  (\xab each)", 2);
    return rows;
}

// The text pdftotext finds in the sample form, row by row: the fields are
// printed as blanks under the underline that draws them, except on the
// PLAIN printer, which prints the underscores; box lines are drawn, not
// text.
std::vector<std::string> sampleText(bool plain) {
    return {
        plain ? "INVOICE          No. ______" : "INVOICE          No.",
        "",
        plain ? "Customer: ________________   Date: __/__"
              : "Customer:                    Date:   /",
        "",
        "",
        "  Item   Qty",
        "",
        "",
        "Total \xc2\xa3 12.50  (\xc2\xbd each)",
    };
}

TEST(PdfOutput, FormTextStandsAtItsRowsAndColumns) {
    for (const char* name : kestra::test::PreviewPrinters) {
        const PrinterProfile profile = kestra::test::definitionByName(name);
        const auto pdf = pdfOf(profile, sampleForm());
        const auto text = kestra::test::pdfTextGrid(pdf, 1, 72.0 / 10, 72.0 / 6, LeftPt, TopPt);
        EXPECT_EQ(text, sampleText(profile.isPlain())) << name;
        EXPECT_EQ(kestra::test::pdfPages(pdf).size(), 1u) << name;
    }
}

TEST(PdfOutput, UnderlinedFieldIsDarkUnderItsCellsOnly) {
    for (const char* name : {"EPSONFX.PRT", "EPSONLQ.PRT", "HPPCL5.PRT", "IBMPRO.PRT"}) {
        const auto image =
            rasterPage(pdfOf(kestra::test::shippedProfile(name), sampleForm()), 1, Dpi);
        ASSERT_GT(image.width, 0) << name;
        // The underline stroke of row 3, below the baseline.
        const int top = px(rowTop(3) + BaselineOffset + 300),
                  bottom = px(rowTop(3) + BaselineOffset + 800);
        auto underlined = [&](int column) {
            const int x = px(columnLeft(column, Pitch10) + Pitch10 / 2);
            return darkIn(image, x, top, x + 1, bottom) > 0;
        };
        for (int c = 11; c <= 26; ++c) EXPECT_TRUE(underlined(c)) << name << " field column " << c;
        for (int c = 1; c <= 9; ++c) EXPECT_FALSE(underlined(c)) << name << " text column " << c;
        EXPECT_FALSE(underlined(28)) << name << " after the field";
    }
}

// A ruled grid at each pitch a definition offers: the vertical line in its
// middle is dark at every pixel from its top row to its bottom row.
TEST(PdfOutput, GridLineIsUnbrokenFromTopToBottomAtEveryPitch) {
    std::vector<StreamRow> grid(9);
    grid[2] = textRow("\xda\xc4\xc4\xc2\xc4\xc4\xbf", 3);
    grid[3] = textRow("\xb3  \xb3  \xb3", 3);
    grid[4] = textRow("\xc3\xc4\xc4\xc5\xc4\xc4\xb4", 3);
    grid[5] = textRow("\xb3  \xb3  \xb3", 3);
    grid[6] = textRow("\xb3  \xb3  \xb3", 3);
    grid[7] = textRow("\xc0\xc4\xc4\xc1\xc4\xc4\xd9", 3);
    for (const char* name : {"EPSONFX.PRT", "EPSONLQ.PRT", "HPPCL5.PRT", "IBMPRO.PRT"}) {
        PrinterProfile profile = kestra::test::shippedProfile(name);
        const std::pair<const std::string*, int32_t> pitches[] = {
            {&profile.pitch10, Pitch10}, {&profile.pitch12, Pitch12}, {&profile.pitch15, Pitch15}};
        for (const auto& [pitch, width] : pitches) {
            if (pitch->empty()) continue;
            profile.pendingPitch = *pitch;
            const auto image = rasterPage(pdfOf(profile, grid), 1, Dpi);
            ASSERT_GT(image.width, 0) << name;
            const int x = px(columnLeft(4, width) + width / 2);
            const int from = px(rowTop(3) + SixLinesPerInch / 2);
            const int to = px(rowTop(8) + SixLinesPerInch / 2);
            int gaps = 0;
            for (int y = from; y <= to; ++y) gaps += !image.dark(x, y);
            EXPECT_EQ(gaps, 0) << name << " at " << UnitsPerInch / width << " cpi";
            // Left of the line, inside the grid, the paper is white.
            EXPECT_EQ(
                darkIn(image, x - px(width / 3), px(rowTop(4)), x - px(width / 6), px(rowTop(5))),
                0)
                << name;
        }
    }
}

TEST(PdfOutput, BoldIsDarkerAndDoubleSizesAreTwiceAsLarge) {
    std::vector<StreamRow> rows(8);
    rows[1] = textRow("HHHHHH", 2);
    rows[3] = textRow("HHHHHH", 18);
    rows[5] = textRow("HHH", 6);
    rows[7] = textRow("HHH", 5);
    for (const char* name : {"EPSONFX.PRT", "EPSONLQ.PRT", "HPPCL5.PRT", "IBMPRO.PRT"}) {
        const PrinterProfile profile = kestra::test::shippedProfile(name);
        const auto image = rasterPage(pdfOf(profile, rows), 1, Dpi);
        ASSERT_GT(image.width, 0) << name;
        const int x0 = px(LeftEdgeOffset), x1 = px(columnLeft(14, Pitch10));
        auto band = [&](int row) {  // the row and the one above it (double height)
            return std::pair(px(rowTop(row - 1)), px(rowTop(row + 1)));
        };
        const auto [n0, n1] = band(2);
        const auto [b0, b1] = band(4);
        const int normal = darkIn(image, x0, n0, x1, n1);
        const int bold = darkIn(image, x0, b0, x1, b1);
        EXPECT_GT(normal, 0) << name;
        EXPECT_GT(bold, normal * 5 / 4) << name;

        const auto normalHigh = inkExtent(image, x0, n0, x1, n1, false);
        // The first three H of the normal row, against the three double-width ones.
        const auto normalThree = inkExtent(image, x0, n0, px(columnLeft(4, Pitch10)), n1, true);
        const int width3 = normalThree.second - normalThree.first + 1;
        const auto [w0, w1] = band(6);
        const auto wide = inkExtent(image, x0, w0, x1, w1, true);
        if (!profile.wideOn.empty()) {
            const double ratio = double(wide.second - wide.first + 1) / width3;
            EXPECT_NEAR(ratio, 2.0, 0.15) << name << " double width";
        }
        const auto [h0, h1] = band(8);
        const auto high = inkExtent(image, x0, h0, x1, h1, false);
        if (!profile.highOn.empty()) {
            const double ratio =
                double(high.second - high.first + 1) / (normalHigh.second - normalHigh.first + 1);
            EXPECT_NEAR(ratio, 2.0, 0.15) << name << " double height";
            // It grows upward: its foot stays on the baseline of its row.
            EXPECT_NEAR(high.second - px(rowTop(8)), normalHigh.second - px(rowTop(2)), 2) << name;
        }
    }
}

TEST(PdfOutput, PaperSizes) {
    struct Case {
        const char* name;
        PaperKind paper;
        std::string row;
        double widthPt, heightPt;
    } cases[] = {
        {"EPSONLQ.PRT", PaperKind::Letter, std::string(80, 'x'), 612, 792},
        {"EPSONLQ.PRT", PaperKind::A4, std::string(80, 'x'), 595.28, 841.89},
        {"HPPCL5.PRT", PaperKind::A4, std::string(80, 'x'), 595.28, 841.89},
        {"EPSONLQ.PRT", PaperKind::A4, std::string(136, 'x'), 1071, 792},
        {"IBMPRO.PRT", PaperKind::Letter, std::string(136, 'x'), 1071, 792},
    };
    for (const Case& c : cases) {
        const auto pages = kestra::test::pdfPages(
            pdfOf(kestra::test::shippedProfile(c.name), {textRow(c.row)}, c.paper));
        ASSERT_EQ(pages.size(), 1u) << c.name;
        EXPECT_NEAR(pages[0].widthPt, c.widthPt, 0.01) << c.name << " " << c.row.size();
        EXPECT_NEAR(pages[0].heightPt, c.heightPt, 0.01) << c.name << " " << c.row.size();
    }
    const auto blank = kestra::test::pdfPages(renderPdf({}, fonts(), A4Paper));
    ASSERT_EQ(blank.size(), 1u) << "a job without pages is one blank sheet";
    EXPECT_NEAR(blank[0].widthPt, 595.28, 0.01);
}

}  // namespace
