// Writes the byte stream of a small ruled invoice form (the layout of the
// demo's INVOICE form, with its items in a ruled table) as the print engine
// sends it to a printer with the given definition: the sample that
// scripts/preview-picture.sh lays out for the README's picture.
//
//   preview_sample_stream DEFINITION.PRT OUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "models/preview/tests/support/engine_rows.h"
#include "models/print/printer_definition.h"

using namespace kestra;

namespace {

constexpr uint8_t Normal = 2, Lines = 3, Italic = 4, Condensed = 8, Bold = 18, WideBold = 22;

// Box characters of code page 437.
const std::string H = "\xc4", V = "\xb3";

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A table rule: left, middle and right junctions around columns of these widths.
std::string rule(const char* left, const char* middle, const char* right,
                 const std::vector<int>& widths) {
    // For the widths 32, 7, 12 and 12 a rule is 63 line characters and 5 junctions, 68 in all, as
    // long as the table rows between the rules.
    std::string out = left;
    for (size_t i = 0; i < widths.size(); ++i) {
        out += repeat(H, widths[i]);
        out += i + 1 < widths.size() ? middle : right;
    }
    return out;
}

std::vector<test::StreamRow> invoice() {
    using test::appendText;
    // The rules, the headings and the item rows all use these widths, which is what puts the
    // junctions in line with the vertical bars.
    const std::vector<int> widths = {32, 7, 12, 12};
    // Rows 1, 3 and 16 get no text and stay as blank lines.
    std::vector<test::StreamRow> rows(19);
    appendText(rows[0], "INVOICE", WideBold);
    appendText(rows[2], "Invoice No. ", Normal);
    appendText(rows[2], "________", Lines);
    appendText(rows[2], "     Date: ", Normal);
    appendText(rows[2], "__________", Lines);
    appendText(rows[4], "Customer:   ", Normal);
    appendText(rows[4], std::string(30, '_'), Lines);
    appendText(rows[5], "Address:    ", Normal);
    appendText(rows[5], std::string(30, '_'), Lines);
    appendText(rows[6], "            ", Normal);
    appendText(rows[6], std::string(30, '_'), Lines);
    appendText(rows[7], "            (postcode and town)", Italic);
    appendText(rows[8], rule("\xda", "\xc2", "\xbf", widths), Lines);
    // Needs one heading for each width, since the loop below indexes it by column.
    const char* heads[] = {" Description", "  Qty", "     Price", "    Amount"};
    appendText(rows[9], V, Lines);
    for (size_t i = 0; i < widths.size(); ++i) {
        std::string head = heads[i];
        // Pads the heading to its column, " Description" from 12 characters to 32. A heading
        // longer than its column would be cut.
        head.resize(static_cast<size_t>(widths[i]), ' ');
        appendText(rows[9], head, Bold);
        appendText(rows[9], V, Lines);
    }
    appendText(rows[10], rule("\xc3", "\xc5", "\xb4", widths), Lines);
    for (int r = 11; r <= 13; ++r) {
        appendText(rows[r], V, Lines);
        for (int w : widths) {
            appendText(rows[r], " ", Normal);
            // A blank on each side and w - 2 underscores keep the cell w wide: 5 underscores for
            // the width 7. A width below 2 would wrap round in the cast.
            appendText(rows[r], std::string(static_cast<size_t>(w - 2), '_'), Lines);
            appendText(rows[r], " ", Normal);
            appendText(rows[r], V, Lines);
        }
    }
    appendText(rows[14], rule("\xc0", "\xc1", "\xd9", widths), Lines);
    appendText(rows[15], std::string(43, ' '), Normal);
    appendText(rows[15], "Total:    ", Bold);
    appendText(rows[15], std::string(10, '_'), Lines);
    // The one condensed row, so the sample also takes the print engine through its second pass
    // over a line.
    appendText(rows[17], "Payable within 30 days to the account below. ", Condensed);
    appendText(rows[18], "Thank you for your order.", Italic);
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    // The exit status is 2 for a wrong call, 1 for a damaged definition and 0 otherwise.
    if (argc != 3) {
        std::fprintf(stderr, "usage: preview_sample_stream DEFINITION.PRT OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<uint8_t> definition((std::istreambuf_iterator<char>(in)), {});
    try {
        // The definition is parsed and the stream built before the output is opened, so a damaged
        // definition leaves an existing OUT as it was.
        const PrinterProfile profile = parsePrinterDefinition(definition);
        const std::vector<uint8_t> stream = test::engineStream(profile, invoice());
        std::ofstream(argv[2], std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.data()),
                   static_cast<std::streamsize>(stream.size()));
    } catch (const DamagedDefinition& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
