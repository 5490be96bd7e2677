/*
 * Reads the control codes and escape sequences that the dot-matrix languages have in common and
 * turns them into changes of the shared PrinterHead. The interpreter calls step with a position
 * and goes on from the one it returns, so each handler has to account for every byte of its
 * command. Printable codes, ESC and a few control codes go to virtual methods of the derived
 * reader, whose escape can call sharedEscape and try its own commands when that returns nothing.
 * Type style, spacing and position live in the head; the reader itself keeps only the paper, which
 * a reset needs again.
 */
#include "models/preview/dot_matrix_reader.h"

#include "models/print/control_codes.h"

namespace kestra::preview {

using namespace ControlCode;

namespace {

// Bytes per column of an ESC * bit image in density mode m (0 for a mode
// the printers do not have).
size_t bitImageBytes(uint8_t m) {
    if (m <= 7) return 1;
    if (m == 32 || m == 33 || m == 38 || m == 39 || m == 40) return 3;
    if (m >= 71 && m <= 73) return 6;
    return 0;
}

constexpr size_t MaxTabList = 33;        // 32 stops and the closing NUL
constexpr size_t MaxVerticalTabs = 17;   // 16 stops and the closing NUL
constexpr size_t BitImageHeader = 5;     // ESC * m nL nH
constexpr size_t OldBitImageHeader = 4;  // ESC K nL nH

}  // namespace

DotMatrixReader::DotMatrixReader(PrinterHead& head, PaperSize paper)
    : LanguageReader(head), paper_(paper) {
    // resetHead also runs in mid-job, for ESC @, and assigns no line position itself; the first
    // line is placed here.
    resetHead();
    head_.lineTop = TopOfForm;
}

void DotMatrixReader::resetHead() {
    head_.type = TypeStyle{};
    head_.lineSpacing = SixLinesPerInch;
    head_.leftMargin = LeftEdgeOffset;
    head_.x = head_.leftMargin;
    head_.clearTabs();
    head_.applyPageLength(paper_.length);
}

size_t DotMatrixReader::step(size_t pos) {
    const uint8_t c = head_.at(pos);
    switch (c) {
        case Cr:
            carriageReturn();
            break;
        case Lf:
        case Vt:
            // The return goes straight to the head, not through the virtual carriageReturn, so a
            // language that overrides what CR does keeps that out of its line feeds. VT acts as a
            // plain line feed because tab stops set by ESC B are skipped.
            if (lineFeedReturns()) head_.carriageReturn();
            feedLine();
            break;
        case Ff:
            head_.carriageReturn();
            head_.formFeed();
            break;
        case Bs:
            head_.backspace(head_.charWidth());
            break;
        case Ht:
            head_.horizontalTab();
            break;
        case So:
            head_.type.doubleWideLine = true;
            break;
        case Si:
            head_.type.condensed = true;
            break;
        case Dc2:
            endCondensed();
            break;
        case Dc4:
            head_.type.doubleWideLine = false;
            break;
        case Esc:
            return escape(pos);
        default:
            // DEL and the codes from 128 up also pass this test, so printCharacter must itself
            // drop those that print nothing.
            if (c >= ' ') {
                printCharacter(c);
            } else {
                printControl(c);
            }
            break;
    }
    return pos + 1;
}

size_t DotMatrixReader::skipBitImage(size_t pos, size_t headerLength, size_t columns,
                                     size_t bytesPerColumn) {
    return head_.skipCommand(pos, headerLength + columns * bytesPerColumn);
}

std::optional<std::span<const uint8_t>> DotMatrixReader::lengthPrefixedData(size_t pos) {
    // Checked in two steps: the length bytes can be read only once the header is known to be
    // there, and the data only once its length is known.
    if (!head_.need(pos, LengthPrefixedHeader)) return std::nullopt;
    const size_t n = static_cast<size_t>(word(head_.at(pos + 3), head_.at(pos + 4)));
    if (!head_.need(pos + LengthPrefixedHeader, n)) return std::nullopt;
    return head_.rest(pos + LengthPrefixedHeader).first(n);
}

// ESC C n: n lines; ESC C NUL n: n inches.
size_t DotMatrixReader::pageLengthCommand(size_t pos) {
    const size_t p = pos + 2;
    if (!head_.need(p, 1)) return head_.end();
    if (head_.at(p) != 0) {
        // The length is fixed with the line spacing in force now: at 1/8 inch (ESC 0), n = 88
        // gives 11 inches.
        head_.setPageLength(head_.at(p) * head_.lineSpacing);
        return p + 1;
    }
    if (!head_.need(p, 2)) return head_.end();
    head_.setPageLength(head_.at(p + 1) * inches(1));
    return p + 2;
}

// ESC D n1 n2 ... NUL: tab stops at those columns of the current pitch;
// ESC D NUL clears them all.
size_t DotMatrixReader::tabsCommand(size_t pos) {
    std::vector<uint8_t> columns;
    size_t i = pos + 2;
    for (; i < head_.end() && i < pos + 2 + MaxTabList; ++i) {
        if (head_.at(i) == Nul) break;
        // A column not right of the one before ends the list.
        if (!columns.empty() && head_.at(i) <= columns.back()) break;
        columns.push_back(head_.at(i));
    }
    if (i >= head_.end()) {
        head_.endedInCommand();
        return head_.end();
    }
    head_.setTabs(columns, head_.charWidth());
    return head_.at(i) == Nul ? i + 1 : i;
}

// ESC * m nL nH and ESC K, L, Y, Z nL nH: bit images, skipped by their
// length.
size_t DotMatrixReader::bitImageCommand(size_t pos) {
    const size_t p = pos + 2;
    if (head_.at(pos + 1) == '*') {
        if (!head_.need(p, 3)) return head_.end();
        const size_t perColumn = bitImageBytes(head_.at(p));
        // Without a known mode the data's length is unknown, so only the header is skipped and the
        // bytes after it are read as ordinary input.
        if (perColumn == 0) return head_.skipCommand(pos, BitImageHeader);
        // For example m = 33, nL = 44, nH = 1 is 300 columns of 3 bytes, so 905 bytes with the
        // header.
        return skipBitImage(pos, BitImageHeader, word(head_.at(p + 1), head_.at(p + 2)), perColumn);
    }
    if (!head_.need(p, 2)) return head_.end();
    return skipBitImage(pos, OldBitImageHeader, word(head_.at(p), head_.at(p + 1)), 1);
}

std::optional<size_t> DotMatrixReader::sharedStyleEscape(uint8_t c, size_t p) {
    TypeStyle& type = head_.type;
    switch (c) {
        case 'E':
        case 'F':
            type.attrs.bold = c == 'E';
            return p;
        case 'G':
        case 'H':
            type.attrs.doubleStrike = c == 'G';
            return p;
        case 'T':
            type.attrs.script = ScriptShift::None;
            return p;
        case So:
            type.doubleWideLine = true;
            return p;
        case Si:
            type.condensed = true;
            return p;
        case 'W':
            return head_.withParams(p, 1, [&](Params a) {
                type.doubleWide = on(a[0]);
                // Turning double width off also ends the one-line form set by SO, while DC4 ends
                // only that form.
                if (!type.doubleWide) type.doubleWideLine = false;
            });
        case 'S':
            return head_.withParams(p, 1, [&](Params a) {
                type.attrs.script = on(a[0]) ? ScriptShift::Sub : ScriptShift::Super;
            });
        case '-':
            return head_.withParams(p, 1, [&](Params a) { type.attrs.underline = on(a[0]); });
        default:
            return std::nullopt;
    }
}

// The caller must have checked that two bytes are there, since the letter is read unguarded.
// Nothing returned means the letter is not shared and no byte was used.
std::optional<size_t> DotMatrixReader::sharedEscape(size_t pos) {
    const uint8_t c = head_.at(pos + 1);
    const size_t p = pos + 2;
    if (const auto next = sharedStyleEscape(c, p)) return next;
    switch (c) {
        case '0':
            head_.lineSpacing = inches(1, 8);
            return p;
        case 'C':
            return pageLengthCommand(pos);
        case 'D':
            return tabsCommand(pos);
        case 'B':
            return head_.skipToNul(p, MaxVerticalTabs);
        case '*':
        case 'K':
        case 'L':
        case 'Y':
        case 'Z':
            return bitImageCommand(pos);
        default:
            return std::nullopt;
    }
}

}  // namespace kestra::preview
