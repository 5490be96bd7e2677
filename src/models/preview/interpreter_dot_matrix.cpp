// The dot-matrix languages: Epson ESC/P (9-pin printers), ESC/P2 (24-pin)
// and the IBM Proprinter. They share the control codes and many escape
// sequences (ESC E, F, G, H, W, S, T, -), and differ where the same letter
// means another thing (ESC 4 is italic on an Epson and the top of form on
// the Proprinter; ESC P selects 10 cpi on one and proportional spacing,
// with a parameter, on the other).
#include <algorithm>
#include <optional>

#include "models/preview/interpreter.h"
#include "models/print/control_codes.h"

namespace kestra {

using namespace ControlCode;

namespace {

// ESC/P takes 0 and 1 as well as "0" and "1" for off and on.
bool on(uint8_t n) {
    return (n & 1) != 0;
}

int32_t word(uint8_t low, uint8_t high) {
    return low + 256 * high;
}

int32_t signedWord(uint8_t low, uint8_t high) {
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

// Bytes per column of an ESC * bit image in density mode m (0 for a mode
// the printers do not have).
size_t bitImageBytes(uint8_t m) {
    if (m <= 7) return 1;
    if (m == 32 || m == 33 || m == 38 || m == 39 || m == 40) return 3;
    if (m >= 71 && m <= 73) return 6;
    return 0;
}

// The Proprinter's character set 2 prints the card suits and the section
// sign where set 1 has unused control codes.
bool isSet2Glyph(uint8_t code) {
    return (code >= 3 && code <= 6) || code == 21;
}

// The widest character a pitch command can set (ESC c takes up to 182 inches).
constexpr int32_t MaxCharacterWidth = inches(10);
constexpr size_t LengthPrefixedHeader = 5;  // ESC, two letters, the length
constexpr size_t MaxTabList = 33;           // 32 stops and the closing NUL
constexpr size_t MaxVerticalTabs = 17;      // 16 stops and the closing NUL

}  // namespace

void PrinterInterpreter::resetDotMatrix() {
    type_ = TypeStyle{};
    lineSpacing_ = SixLinesPerInch;
    storedSpacing_ = SixLinesPerInch;
    leftMargin_ = LeftEdgeOffset;
    x_ = leftMargin_;
    tabStops_.reset();
    italicTable_ = false;
    upperControlsPrinted_ = false;
    doubleLineFeed_ = false;
    extendedUnit_ = inches(1, 360);
    applyPageLength(options_.paper.length);
}

void PrinterInterpreter::dotMatrixLineFeed(int32_t distance) {
    lineFeed(doubleLineFeed_ ? 2 * distance : distance);
}

size_t PrinterInterpreter::stepDotMatrix(size_t pos) {
    const uint8_t c = at(pos);
    const bool ibm = language_ == PrinterLanguage::Proprinter;
    switch (c) {
        case Cr:
            carriageReturn();
            if (ibm && autoLineFeed_) dotMatrixLineFeed(lineSpacing_);
            break;
        case Lf:
        case Vt:
            // An Epson line feed also returns the head; the Proprinter's
            // only moves the paper.
            if (!ibm) carriageReturn();
            dotMatrixLineFeed(lineSpacing_);
            break;
        case Ff:
            carriageReturn();
            formFeed();
            break;
        case Bs:
            backspace(charWidth());
            break;
        case Ht:
            horizontalTab();
            break;
        case So:
            type_.doubleWideLine = true;
            break;
        case Si:
            type_.condensed = true;
            break;
        case Dc2:
            // Ends condensed printing; on the Proprinter it selects 10 cpi.
            type_.condensed = false;
            if (ibm) type_.pitchWidth = Pitch10;
            break;
        case Dc4:
            type_.doubleWideLine = false;
            break;
        case Esc:
            return ibm ? escapeProprinter(pos) : escapeEscP(pos);
        default:
            if (c >= ' ') {
                if (ibm) {
                    printProprinterChar(c);
                } else {
                    printEscPChar(c);
                }
            } else if (ibm && characterSet2_ && isSet2Glyph(c)) {
                print(c);
            }
            break;
    }
    return pos + 1;
}

void PrinterInterpreter::printEscPChar(uint8_t code) {
    if (!italicTable_) {
        print(code);
        return;
    }
    // The italic table: 128 and up are the italic forms of 0 to 127, 128
    // to 159 control codes unless ESC 6 made them printable; DEL is no
    // character.
    if (code == Del) return;
    if (code < 128) {
        print(code);
    } else if (code >= 160 || upperControlsPrinted_) {
        print(static_cast<uint8_t>(code - 128), true);
    }
}

void PrinterInterpreter::printProprinterChar(uint8_t code) {
    // In character set 1, 128 to 159 are control codes.
    if (code >= 128 && code < 160 && !characterSet2_) return;
    print(code);
}

size_t PrinterInterpreter::skipBitImage(size_t pos, size_t headerLength, size_t columns,
                                        size_t bytesPerColumn) {
    return skipCommand(pos, headerLength + columns * bytesPerColumn);
}

// ESC c nL nH d1 ... dn: the data of a command that gives its own length,
// or nothing when the stream ends first.
std::optional<std::span<const uint8_t>> PrinterInterpreter::lengthPrefixedData(size_t pos) {
    if (!need(pos, LengthPrefixedHeader)) return std::nullopt;
    const size_t n = static_cast<size_t>(word(at(pos + 3), at(pos + 4)));
    if (!need(pos + LengthPrefixedHeader, n)) return std::nullopt;
    return in_.subspan(pos + LengthPrefixedHeader, n);
}

// ESC C n: n lines; ESC C NUL n: n inches.
size_t PrinterInterpreter::pageLengthCommand(size_t pos) {
    const size_t p = pos + 2;
    if (!need(p, 1)) return end();
    if (at(p) != 0) {
        setPageLength(at(p) * lineSpacing_);
        return p + 1;
    }
    if (!need(p, 2)) return end();
    setPageLength(at(p + 1) * inches(1));
    return p + 2;
}

// ESC D n1 n2 ... NUL: tab stops at those columns of the current pitch;
// ESC D NUL clears them all.
size_t PrinterInterpreter::tabsCommand(size_t pos) {
    std::vector<uint8_t> columns;
    size_t i = pos + 2;
    for (; i < end() && i < pos + 2 + MaxTabList; ++i) {
        if (at(i) == Nul) break;
        // A column not right of the one before ends the list.
        if (!columns.empty() && at(i) <= columns.back()) break;
        columns.push_back(at(i));
    }
    if (i >= end()) {
        report_.endedInCommand = true;
        return end();
    }
    setTabs(columns, charWidth());
    return at(i) == Nul ? i + 1 : i;
}

// The escape sequences ESC/P and the Proprinter share, with one meaning.
std::optional<size_t> PrinterInterpreter::escapeDotMatrix(size_t pos) {
    const uint8_t c = at(pos + 1);
    const size_t p = pos + 2;
    using Params = std::span<const uint8_t>;
    switch (c) {
        case 'E':
            type_.attrs.bold = true;
            return p;
        case 'F':
            type_.attrs.bold = false;
            return p;
        case 'G':
            type_.attrs.doubleStrike = true;
            return p;
        case 'H':
            type_.attrs.doubleStrike = false;
            return p;
        case 'T':
            type_.attrs.script = ScriptShift::None;
            return p;
        case '0':
            lineSpacing_ = inches(1, 8);
            return p;
        case So:
            type_.doubleWideLine = true;
            return p;
        case Si:
            type_.condensed = true;
            return p;
        case 'W':
            return withParams(p, 1, [&](Params a) {
                type_.doubleWide = on(a[0]);
                if (!type_.doubleWide) type_.doubleWideLine = false;
            });
        case 'S':
            return withParams(p, 1, [&](Params a) {
                type_.attrs.script = on(a[0]) ? ScriptShift::Sub : ScriptShift::Super;
            });
        case '-':
            return withParams(p, 1, [&](Params a) { type_.attrs.underline = on(a[0]); });
        case 'C':
            return pageLengthCommand(pos);
        case 'D':
            return tabsCommand(pos);
        case 'B':
            return skipToNul(p, MaxVerticalTabs);
        // Bit images: skipped by their length.
        case '*': {
            if (!need(p, 3)) return end();
            const size_t perColumn = bitImageBytes(at(p));
            if (perColumn == 0) return skipCommand(pos, 5);
            return skipBitImage(pos, 5, word(at(p + 1), at(p + 2)), perColumn);
        }
        case 'K':
        case 'L':
        case 'Y':
        case 'Z':
            if (!need(p, 2)) return end();
            return skipBitImage(pos, 4, word(at(p), at(p + 1)), 1);
        default:
            return std::nullopt;
    }
}

size_t PrinterInterpreter::escapeEscP(size_t pos) {
    if (!need(pos, 2)) return end();
    if (const auto next = escapeDotMatrix(pos)) return *next;
    const uint8_t c = at(pos + 1);
    const size_t p = pos + 2;
    const bool lq = language_ == PrinterLanguage::EscP2;
    // Feeds and spacings come in 1/216 inch on 9-pin printers, 1/180 on 24-pin.
    const int32_t feedUnit = lq ? inches(1, 180) : inches(1, 216);
    using Params = std::span<const uint8_t>;
    switch (c) {
        case '@':
            resetDotMatrix();
            return p;
        case 'P':
            type_.pitchWidth = Pitch10;
            return p;
        case 'M':
            type_.pitchWidth = Pitch12;
            return p;
        case 'g':
            if (!lq) break;
            type_.pitchWidth = Pitch15;
            return p;
        case '4':
            type_.attrs.italic = true;
            return p;
        case '5':
            type_.attrs.italic = false;
            return p;
        case '1':
            if (lq) break;
            lineSpacing_ = inches(7, 72);
            return p;
        case '2':
            lineSpacing_ = SixLinesPerInch;
            return p;
        case '6':
            upperControlsPrinted_ = true;
            return p;
        case '7':
            upperControlsPrinted_ = false;
            return p;
        case 'w':
            return withParams(p, 1, [&](Params a) { type_.attrs.doubleHigh = on(a[0]); });
        case 't':
            return withParams(p, 1, [&](Params a) { italicTable_ = a[0] == 0 || a[0] == '0'; });
        case '!':
            // Master select: one byte of style bits.
            return withParams(p, 1, [&](Params a) {
                const uint8_t n = a[0];
                type_.pitchWidth = (n & 1) ? Pitch12 : Pitch10;
                type_.condensed = (n & 4) != 0;
                type_.attrs.bold = (n & 8) != 0;
                type_.attrs.doubleStrike = (n & 16) != 0;
                type_.doubleWide = (n & 32) != 0;
                type_.attrs.italic = (n & 64) != 0;
                type_.attrs.underline = (n & 128) != 0;
            });
        case ' ':
            return withParams(p, 1, [&](Params a) {
                type_.extraSpace = a[0] * (lq ? inches(1, 180) : inches(1, 120));
            });
        case '3':
            return withParams(p, 1, [&](Params a) { lineSpacing_ = a[0] * feedUnit; });
        case 'A':
            return withParams(p, 1, [&](Params a) {
                lineSpacing_ = a[0] * (lq ? inches(1, 60) : inches(1, 72));
            });
        case '+':
            if (!lq) break;
            return withParams(p, 1, [&](Params a) { lineSpacing_ = a[0] * inches(1, 360); });
        case 'J':
            return withParams(p, 1, [&](Params a) { lineFeed(a[0] * feedUnit); });
        case 'j':
            return withParams(p, 1, [&](Params a) { lineFeed(-a[0] * feedUnit); });
        case 'l':
            return withParams(p, 1, [&](Params a) {
                setLeftMargin(LeftEdgeOffset + int64_t{a[0]} * charWidth());
            });
        case '$':
            return withParams(
                p, 2, [&](Params a) { moveTo(leftMargin_ + word(a[0], a[1]) * inches(1, 60)); });
        case '\\':
            return withParams(p, 2, [&](Params a) {
                moveTo(x_ + signedWord(a[0], a[1]) * (lq ? inches(1, 180) : inches(1, 120)));
            });
        case 'f':
            // Skip n columns (m = 0) or n lines.
            return withParams(p, 2, [&](Params a) {
                if (a[0] == 0 || a[0] == '0') {
                    moveTo(x_ + a[1] * charWidth());
                    return;
                }
                for (int i = 0; i < a[1]; ++i) {
                    carriageReturn();
                    lineFeed(lineSpacing_);
                }
            });
        case 'c':
            if (!lq) break;
            return withParams(p, 2, [&](Params a) {
                if (const int32_t n = word(a[0], a[1]); n > 0)
                    type_.pitchWidth = std::min(n * inches(1, 360), MaxCharacterWidth);
            });
        case 'X':
            // Pitch in 1/360 inch (5 and up) and the point size in half points.
            if (!lq) break;
            return withParams(p, 3, [&](Params a) {
                if (a[0] >= 5) type_.pitchWidth = a[0] * inches(1, 360);
                if (const int32_t halfPoints = word(a[1], a[2]); halfPoints > 0) {
                    type_.em = std::min(halfPoints * UnitsPerPoint / 2, 8 * NominalEm);
                }
            });
        case 'b':
            if (!need(p, 1)) return end();
            return skipToNul(p + 1, MaxVerticalTabs);
        // Settings that change nothing on the page: print direction and
        // quality, typeface, national characters, paper handling, speed.
        case '/':
        case 'U':
        case 'x':
        case 'k':
        case 'p':
        case 'R':
        case 'a':
        case 's':
        case 'i':
        case 'r':
        case 'q':
        case 'm':
        case 'I':
        case '%':
        case 'N':
        case 'Q':
        case 25:
            return ignoreParams(p, 1);
        case '<':
        case 'O':
        case '8':
        case '9':
        case '#':
        case '=':
        case '>':
            return p;
        case 'e':
        case '?':
            return ignoreParams(p, 2);
        case ':':
            return ignoreParams(p, 3);
        // Graphics and downloaded characters: skipped by their length.
        case '^':
            if (lq) break;
            if (!need(p, 3)) return end();
            return skipBitImage(pos, 5, word(at(p + 1), at(p + 2)), 2);
        case '.':
            if (!lq) break;
            return skipRaster(pos);
        case '&':
            return skipUserCharacters(pos);
        case '(':
            if (!lq) break;
            return escapeEscPExtended(pos);
        default:
            break;
    }
    return skipCommand(pos, 2);
}

// ESC ( c nL nH d1 ... dn: ESC/P2's extended commands, each with its
// length.
size_t PrinterInterpreter::escapeEscPExtended(size_t pos) {
    const auto d = lengthPrefixedData(pos);
    if (!d) return end();
    const size_t n = d->size();
    const size_t next = pos + LengthPrefixedHeader + n;
    switch (at(pos + 2)) {
        case '^':
            // Print data as characters, control codes included.
            for (uint8_t b : *d) print(b);
            break;
        case 'C':
            if (n == 2) setPageLength(word((*d)[0], (*d)[1]) * extendedUnit_);
            break;
        case 'U':
            if (n == 1 && (*d)[0] > 0) extendedUnit_ = (*d)[0] * inches(1, 3600);
            break;
        case 'V':
            if (n == 2) {
                setLineTop(firstLineTop() + word((*d)[0], (*d)[1]) * extendedUnit_);
            }
            break;
        case 'v':
            if (n == 2) lineFeed(signedWord((*d)[0], (*d)[1]) * extendedUnit_);
            break;
        case '-':
            // Score: 1 = underline, with the line style (0 = none).
            if (n == 3 && (*d)[1] == 1) type_.attrs.underline = (*d)[2] != 0;
            break;
        case 'c':  // page format (margins)
        case 't':  // character table assignment
        case 'G':  // graphics mode
        case 'i':  // microweave
        case 'e':  // paper size
        case 'K':  // data compression
            break;
        default:
            return skipCommand(pos, LengthPrefixedHeader + n);
    }
    return next;
}

// ESC . c v h m nL nH: a raster band, plain (c = 0) or run-length coded
// (c = 1: a counter below 128 takes that many + 1 bytes, any other repeats
// the next byte 257 - counter times).
size_t PrinterInterpreter::skipRaster(size_t pos) {
    if (!need(pos, 8)) return end();
    const uint8_t mode = at(pos + 2);
    const size_t rows = at(pos + 5);
    const size_t dots = static_cast<size_t>(word(at(pos + 6), at(pos + 7)));
    const size_t bytes = rows * ((dots + 7) / 8);
    if (mode == 0) return skipCommand(pos, 8 + bytes);
    if (mode != 1) return skipCommand(pos, 8);
    size_t i = pos + 8;
    size_t produced = 0;
    while (produced < bytes && i < end()) {
        const uint8_t counter = at(i);
        if (counter < 128) {
            i += 2 + counter;
            produced += counter + 1;
        } else {
            i += 2;
            produced += 257 - counter;
        }
    }
    return skipCommand(pos, i - pos);
}

// ESC & NUL n m: user-defined characters n to m, each with its pattern
// (11 columns and an attribute byte on a 9-pin printer; three bytes and
// 3 bytes a column on a 24-pin one).
size_t PrinterInterpreter::skipUserCharacters(size_t pos) {
    if (!need(pos, 5)) return end();
    const int first = at(pos + 3);
    const int last = at(pos + 4);
    size_t i = pos + 5;
    for (int ch = first; ch <= last && i < end(); ++ch) {
        if (language_ != PrinterLanguage::EscP2) {
            i += 12;
        } else if (i + 1 < end()) {
            i += 3 + 3 * static_cast<size_t>(at(i + 1));
        } else {
            i = end() + 1;
        }
    }
    return skipCommand(pos, i - pos);
}

size_t PrinterInterpreter::escapeProprinter(size_t pos) {
    if (!need(pos, 2)) return end();
    if (const auto next = escapeDotMatrix(pos)) return *next;
    const uint8_t c = at(pos + 1);
    const size_t p = pos + 2;
    using Params = std::span<const uint8_t>;
    switch (c) {
        case ':':
            type_.pitchWidth = Pitch12;
            return p;
        case '1':
            lineSpacing_ = inches(7, 72);
            return p;
        case '2':
            // The spacing ESC A stored, 1/6 inch until one was.
            lineSpacing_ = storedSpacing_;
            return p;
        case '6':
            characterSet2_ = true;
            return p;
        case '7':
            characterSet2_ = false;
            return p;
        case 'R':
            tabStops_.reset();
            return p;
        case ']':
            lineFeed(-lineSpacing_);
            return p;
        case '5':
            return withParams(p, 1, [&](Params a) { autoLineFeed_ = on(a[0]); });
        case 'A':
            return withParams(p, 1, [&](Params a) { storedSpacing_ = a[0] * inches(1, 72); });
        case '3':
            return withParams(p, 1, [&](Params a) { lineSpacing_ = a[0] * inches(1, 216); });
        case 'J':
            return withParams(p, 1, [&](Params a) { lineFeed(a[0] * inches(1, 216)); });
        case '^':
            // One character from the all-characters chart, control codes too.
            return withParams(p, 1, [&](Params a) { print(a[0]); });
        case '\\': {
            if (!need(p, 2)) return end();
            const size_t n = static_cast<size_t>(word(at(p), at(p + 1)));
            return withParams(p + 2, n, [&](Params a) {
                for (uint8_t b : a) print(b);
            });
        }
        case 'd':
            return withParams(p, 2,
                              [&](Params a) { moveTo(x_ + word(a[0], a[1]) * inches(1, 120)); });
        case 'X':
            // Left and right margin columns; 0 leaves a margin as it is.
            return withParams(p, 2, [&](Params a) {
                if (a[0] > 0) setLeftMargin(LeftEdgeOffset + int64_t{a[0] - 1} * charWidth());
            });
        // Direction, top of form, paper sensor, quality, proportional
        // spacing, deselecting: nothing changes on the page.
        case 'U':
        case 'N':
        case 'I':
        case 'P':
        case 'Q':
            return ignoreParams(p, 1);
        case '4':
        case 'O':
        case 'j':
        case '8':
        case '9':
            return p;
        case '_':  // overline: not drawn
            return skipCommand(pos, 3);
        case '=':
            // Downloaded characters: a length and the data.
            if (!need(p, 2)) return end();
            return skipCommand(pos, 4 + word(at(p), at(p + 1)));
        case '[':
            return escapeProprinterBracket(pos);
        default:
            break;
    }
    return skipCommand(pos, 2);
}

// ESC [ c nL nH d1 ... dn. ESC [ @ sets the character height, the line
// spacing and the width: d3 low nibble height (1 single, 2 double), high
// nibble spacing (1 single, 2 double), d4 the width; 0 changes nothing.
size_t PrinterInterpreter::escapeProprinterBracket(size_t pos) {
    const auto d = lengthPrefixedData(pos);
    if (!d) return end();
    const size_t n = d->size();
    const size_t next = pos + LengthPrefixedHeader + n;
    switch (at(pos + 2)) {
        case '@':
            if (n >= 3) {
                const int height = (*d)[2] & 15;
                const int spacing = (*d)[2] >> 4;
                if (height == 1 || height == 2) type_.attrs.doubleHigh = height == 2;
                if (spacing == 1 || spacing == 2) doubleLineFeed_ = spacing == 2;
            }
            if (n >= 4) {
                const int width = (*d)[3] & 15;
                if (width == 1 || width == 2) type_.doubleWide = width == 2;
            }
            break;
        case 'T':   // code page
        case 'K':   // initial conditions
        case '\\':  // vertical units
        case 'I':   // font
        case 'd':   // print quality
            break;
        default:
            return skipCommand(pos, LengthPrefixedHeader + n);
    }
    return next;
}

}  // namespace kestra
