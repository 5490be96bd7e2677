/*
 * Turns rows of styled cells into the bytes the print engine sends for them, and readable tokens
 * into raw bytes. Rows grow cell by cell through appendText; formOf copies them into a document,
 * and engineStream hands that document with a profile to printedBytes. bytesOf is a separate path
 * that builds a stream directly, without a form or a profile. Nothing is remembered between calls.
 */
#include "models/preview/tests/support/engine_rows.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "models/form/cell_style.h"
#include "models/print/printer_definition.h"
#include "models/print/tests/shipped_files.h"

namespace kestra::test {

bool takesTwoCells(uint16_t style) {
    const CellStyle* s = findCellStyle(style);
    return s != nullptr &&
           (s->family == StyleFamily::DoubleWidth || s->family == StyleFamily::DWideDHigh);
}

void appendText(StreamRow& row, std::string_view text, uint8_t style) {
    for (char c : text) {
        const auto ch = static_cast<uint8_t>(c);
        row.push_back({ch, style, ch == '_' && style == LineStyle});
        // The filler is a cell of its own, so row.size() counts columns, not characters: "HHH" in
        // style 6 makes six cells. It is not marked as a field.
        if (takesTwoCells(style)) row.push_back({static_cast<uint8_t>(WideFiller), style, false});
    }
}

StreamRow textRow(std::string_view text, uint8_t style) {
    StreamRow row;
    appendText(row, text, style);
    return row;
}

FormDocument formOf(const std::vector<StreamRow>& rows) {
    FormDocument doc;
    // Starting at 1 gives a form with no rows, or only empty ones, a width of one column to ask
    // for.
    size_t columns = 1;
    for (const StreamRow& row : rows) columns = std::max(columns, row.size());
    doc.setWidth(FormDocument::widthChoiceFor(FormDocument::widthFor(static_cast<int>(columns))));
    // Rows past FormRows and cells past FormMaxColumns are dropped without an error.
    for (size_t r = 0; r < rows.size() && r < static_cast<size_t>(FormRows); ++r) {
        for (size_t c = 0; c < rows[r].size() && c < static_cast<size_t>(FormMaxColumns); ++c) {
            const StreamCell& cell = rows[r][c];
            const int row = static_cast<int>(r) + 1, col = static_cast<int>(c) + 1;
            doc.ch(row, col) = cell.ch;
            doc.style(row, col) = cell.style;
            // The field flag is tested first, so a field cell holding a space is still a field
            // position and not a blank.
            doc.kind(row, col) = cell.field       ? FieldKind::FieldPosition
                                 : cell.ch == ' ' ? FieldKind::Blank
                                                  : FieldKind::MasterText;
        }
    }
    doc.recomputeRowLengths();
    return doc;
}

PrinterProfile definitionByName(const std::string& name) {
    return name == "PLAIN" ? plainPrinterProfile() : shippedProfile(name);
}

std::vector<uint8_t> engineStream(const PrinterProfile& profile, const FormDocument& doc) {
    // The lengths are recomputed on a copy, since the caller's document is const and may have been
    // edited after its last recompute.
    FormDocument measured = doc;
    measured.recomputeRowLengths();
    const std::string bytes = printedBytes(measured, profile);
    return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> engineStream(const PrinterProfile& profile,
                                  const std::vector<StreamRow>& rows) {
    return engineStream(profile, formOf(rows));
}

std::string bytesOf(std::string_view tokens) {
    static constexpr std::array<std::pair<std::string_view, uint8_t>, 11> Names = {{
        {"NUL", 0},
        {"BS", 8},
        {"HT", 9},
        {"LF", 10},
        {"FF", 12},
        {"CR", 13},
        {"SO", 14},
        {"SI", 15},
        {"DC2", 18},
        {"DC4", 20},
        {"ESC", 27},
    }};
    std::string out;
    size_t i = 0;
    while (i < tokens.size()) {
        if (tokens[i] == ' ') {
            ++i;
            continue;
        }
        // Digits inside quotes are text: '1' adds the byte 49, while a bare 1 adds the byte 1. A
        // quote cannot be escaped, as the next one closes the text.
        if (tokens[i] == '\'') {
            const size_t close = tokens.find('\'', i + 1);
            if (close == std::string_view::npos) throw std::invalid_argument("unclosed text");
            out += tokens.substr(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        // The last word has no blank after it; find then returns npos, and min brings it back to
        // the end of the input.
        const size_t stop = std::min(tokens.find(' ', i), tokens.size());
        const std::string_view word = tokens.substr(i, stop - i);
        i = stop;
        const auto named = std::find_if(Names.begin(), Names.end(),
                                        [&](const auto& n) { return n.first == word; });
        if (named != Names.end()) {
            out += static_cast<char>(named->second);
            continue;
        }
        const int value = std::stoi(std::string(word));
        if (value < 0 || value > 255) throw std::invalid_argument("not a byte");
        out += static_cast<char>(value);
    }
    return out;
}

std::vector<uint8_t> byteVector(std::string_view tokens) {
    const std::string bytes = bytesOf(tokens);
    return {bytes.begin(), bytes.end()};
}

}  // namespace kestra::test
