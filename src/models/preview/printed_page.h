// What a printer puts on paper, as the print preview lays it out: pages of
// characters, each in its own cell, in the order the printer printed them
// (an overstruck character is a second character in the same place).
//
// Coordinates are integer units of 1/21600 inch from the top left corner of
// the sheet, x to the right and y down. The unit divides every pitch,
// line spacing and positioning step the printers use (1/10 to 1/20 inch
// characters, 1/6, 1/8, n/60, n/72, n/180, n/216 and n/360 inch feeds, PCL's
// 1/300 inch dots and 1/720 inch decipoints), so a head position is exact
// and a line of cells joins its neighbours without rounding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kestra {

inline constexpr int32_t UnitsPerInch = 21600;
inline constexpr int32_t UnitsPerPoint = UnitsPerInch / 72;

// Inch fractions in units.
constexpr int32_t inches(int32_t numerator, int32_t denominator = 1) {
    return numerator * UnitsPerInch / denominator;
}

// The paper the printer holds.
struct PaperSize {
    int32_t width = 0;
    int32_t length = 0;
    bool operator==(const PaperSize&) const = default;
};

enum class PaperKind { Letter, A4 };

inline constexpr PaperSize LetterPaper{inches(17, 2), inches(11)};
// 210 x 297 mm, to the nearest unit.
inline constexpr PaperSize A4Paper{178583, 252567};
// The fanfold of a wide-carriage printer: 14 7/8 x 11 inches.
inline constexpr PaperSize WideFanfold{inches(119, 8), inches(11)};

constexpr PaperSize paperSize(PaperKind kind) {
    return kind == PaperKind::A4 ? A4Paper : LetterPaper;
}

enum class ScriptShift : uint8_t { None, Super, Sub };

// How a character is printed, besides its pitch.
struct PrintAttributes {
    bool bold = false;          // emphasized
    bool doubleStrike = false;  // printed twice, the second time a dot lower
    bool italic = false;
    bool underline = false;
    bool doubleHigh = false;
    ScriptShift script = ScriptShift::None;
    bool operator==(const PrintAttributes&) const = default;
};

// One printed character and the cell it was printed in. The cell is as wide
// as the head moved for it and as high as the line spacing in force; a
// double-height character grows upward from the same baseline, so its cell
// also takes the line above.
struct PrintedChar {
    int32_t x = 0;       // left edge of the cell
    int32_t top = 0;     // top of the line the character stands on
    int32_t width = 0;   // the head's advance for it
    int32_t height = 0;  // the line spacing
    int32_t em = 0;      // the glyph size at single height
    uint8_t code = 32;   // code page 437
    PrintAttributes attrs;
};

// A code that prints no glyph: the blank, and the codes 0 and 255 that
// print as one.
inline bool isBlankCode(uint8_t code) {
    return code == ' ' || code == 0 || code == 255;
}

struct PrintedPage {
    PaperSize paper;
    std::vector<PrintedChar> chars;
};

struct PrintedJob {
    std::vector<PrintedPage> pages;
    // Commands the interpreter does not carry out: skipped by their
    // documented length (an undefined escape sequence by its two bytes).
    int skippedCommands = 0;
    // The first few of them, readable ("ESC z", "ESC * 39 ..."), with
    // their byte offsets.
    std::vector<std::string> skippedSamples;
    // The stream ended inside a command.
    bool endedInCommand = false;
    // A line was wider than the paper: the job went on wider sheets.
    bool widerThanPaper = false;
    // The pages laid out (those in `pages`, or those handed on one by one).
    size_t pageCount = 0;
    // The right edge of the widest line, from the sheet's left edge.
    int32_t widest = 0;
};

// The preview cannot be made: the font is missing, the PDF cannot be
// written.
struct PreviewError : std::runtime_error {
    explicit PreviewError(const std::string& what, std::string shortReason = {})
        : std::runtime_error(what), reason(shortReason.empty() ? what : std::move(shortReason)) {}
    // The cause alone, without file names ("Permission denied").
    std::string reason;
};

// The most pages one job is laid out on: far more than any form makes,
// bounding what a stream of nothing but line feeds costs. A job of more is
// refused whole, never cut.
inline constexpr size_t MaxPreviewPages = 1000000;

}  // namespace kestra
