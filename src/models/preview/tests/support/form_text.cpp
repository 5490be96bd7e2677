/*
 * Works out which words a printed form should show and reads the words its PDF does show, both on
 * the same grid of rows and 10 cpi columns. formWords goes over a row twice, as the printer does:
 * first cell by cell in whole columns, then once more for the condensed runs it noted on the way.
 * pdfFormText hands the cell size and the margins to pdfTextGrid.
 */
#include "models/preview/tests/support/form_text.h"

#include <cmath>

#include "models/form/cell_style.h"
#include "models/preview/interpreter.h"
#include "models/preview/tests/support/engine_rows.h"
#include "platform/terminal/cp437.h"

namespace kestra::test {

namespace {

constexpr uint16_t CondensedStyle = 8;
// Cell size in points, 72 to the inch: 7.2 wide at 10 characters an inch, 12 high at 6 lines an
// inch.
constexpr double ColumnPt = 72.0 / 10;
constexpr double RowPt = 72.0 / 6;

// A character pdftotext reads as text: not a blank and not one of the box,
// block and shade characters, which are drawn.
bool isText(uint16_t ch) {
    return ch > ' ' && ch != 255 && !(ch >= 176 && ch <= 223);
}

}  // namespace

std::vector<GridWord> formWords(const FormDocument& doc, const PrinterProfile& p) {
    const bool plain = p.isPlain();
    const bool wide = !p.wideOn.empty();
    const double condensed = p.condensedOn.find("16.67") != std::string::npos ? 0.6 : 7.0 / 12;
    std::vector<GridWord> words;
    for (int row = 1; row <= FormRows; ++row) {
        double end = -1;  // where the last visible character ended
        auto put = [&](double at, double width, uint16_t ch) {
            if (!isText(ch)) {
                end = -1;
                return;
            }
            std::string utf8;
            appendUtf8(utf8, cp437ToUnicode(static_cast<uint8_t>(ch)));
            // A character that starts where the last one ended joins its word. A blank or a drawn
            // character sets end to -1, so the next one opens a new word.
            if (end >= 0 && std::abs(at - end) < 1e-9) {
                words.back().text += utf8;
            } else {
                // Rounds to the nearest column. In a condensed run from column 5, a word after
                // four characters starts at 4 + 4 * 7/12 = 6.33, so in column 6.
                words.push_back({row - 1, static_cast<int>(at + 0.5), utf8});
            }
            end = at + width;
        };
        double head = 0;
        std::vector<int> runs;
        for (int col = 1; col <= doc.rowLength[row]; ++col) {
            uint16_t ch = doc.ch(row, col);
            const uint16_t style = doc.style(row, col);
            if (ch < 28 && !(ch >= static_cast<uint16_t>(p.glyphLow) &&
                             ch <= static_cast<uint16_t>(p.glyphHigh))) {
                ch = ' ';
            }
            if (ch == WideFiller) {
                if (!plain) continue;
                ch = ' ';
            }
            if (!plain && style == CondensedStyle) {
                // In column 1 runs is still empty, so the cell before the row is not read.
                if (runs.empty() || doc.style(row, col - 1) != CondensedStyle) runs.push_back(col);
                put(head, 1, ' ');
                head += 1;
                continue;
            }
            const bool field = doc.kind(row, col) == FieldKind::FieldPosition ||
                               doc.kind(row, col) == FieldKind::FieldTabStop;
            if (!plain && ch == '_' && (field || style == LineStyle)) ch = ' ';
            const double width = !plain && wide && takesTwoCells(style) ? 2 : 1;
            put(head, width, ch);
            head += width;
        }
        for (int start : runs) {
            // The second pass starts again from the left margin, so it counts from the cell's own
            // column and not from head, which skipped fillers may have moved left.
            end = -1;
            double at = start - 1;
            for (int col = start; col <= doc.width && doc.style(row, col) == CondensedStyle;
                 ++col) {
                put(at, condensed, doc.ch(row, col));
                at += condensed;
            }
        }
    }
    return words;
}

std::vector<std::string> pdfFormText(const std::vector<uint8_t>& pdf, int page) {
    return pdfTextGrid(pdf, page, ColumnPt, RowPt, double(LeftEdgeOffset) / UnitsPerPoint,
                       double(TopOfForm) / UnitsPerPoint);
}

}  // namespace kestra::test
