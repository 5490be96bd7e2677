// Epson ESC/P (9-pin printers) and ESC/P2 (24-pin printers, a superset:
// 1/180 inch feeds, 15 cpi, scalable pitch and size, raster graphics and the
// extended ESC ( commands).
#include <algorithm>

#include "models/preview/dot_matrix_reader.h"
#include "models/print/control_codes.h"

namespace kestra::preview {

namespace {

using namespace ControlCode;

// The widest character a pitch command can set (ESC c takes up to 182 inches).
constexpr int32_t MaxCharacterWidth = inches(10);
constexpr size_t MaxVerticalTabs = 17;  // 16 stops and the closing NUL
constexpr size_t RasterHeader = 8;      // ESC . c v h m nL nH
constexpr size_t UserCharactersHeader = 5;
constexpr size_t NinePinCharacterBytes = 12;  // 11 columns and an attribute byte

class EscPReader : public DotMatrixReader {
  public:
    EscPReader(PrinterHead& head, PaperSize paper) : DotMatrixReader(head, paper) {}

  protected:
    bool lineFeedReturns() const override { return true; }

    void printCharacter(uint8_t code) override {
        if (!italicTable_) {
            head_.print(code);
            return;
        }
        // The italic table: 128 and up are the italic forms of 0 to 127, 128
        // to 159 control codes unless ESC 6 made them printable; DEL is no
        // character.
        if (code == Del) return;
        if (code < 128) {
            head_.print(code);
        } else if (code >= 160 || upperControlsPrinted_) {
            head_.print(static_cast<uint8_t>(code - 128), true);
        }
    }

    size_t escape(size_t pos) override {
        if (!head_.need(pos, 2)) return head_.end();
        if (const auto next = sharedEscape(pos)) return *next;
        const uint8_t c = head_.at(pos + 1);
        const size_t p = pos + 2;
        for (auto command :
             {&EscPReader::ownCommand, &EscPReader::typeCommand, &EscPReader::spacingCommand,
              &EscPReader::positionCommand, &EscPReader::settingCommand}) {
            if (const auto next = (this->*command)(c, p)) return *next;
        }
        return head_.skipCommand(pos, 2);
    }

    virtual void reset() {
        resetHead();
        italicTable_ = false;
        upperControlsPrinted_ = false;
    }
    // The commands of one of the two languages only.
    virtual std::optional<size_t> ownCommand(uint8_t c, size_t p) {
        switch (c) {
            case '1':
                head_.lineSpacing = inches(7, 72);
                return p;
            case '^':
                // Nine-pin graphics: two bytes a column.
                if (!head_.need(p, 3)) return head_.end();
                return skipBitImage(p - 2, 5, word(head_.at(p + 1), head_.at(p + 2)), 2);
            default:
                return std::nullopt;
        }
    }
    // Feeds, spacings and relative moves: 1/216, 1/120 and 1/72 inch on
    // 9-pin printers.
    virtual int32_t feedUnit() const { return inches(1, 216); }
    virtual int32_t spaceUnit() const { return inches(1, 120); }
    virtual int32_t spacingUnit() const { return inches(1, 72); }
    // The length of ESC & NUL n m and the patterns of characters n to m
    // (as far as the stream goes): 11 columns and an attribute byte each
    // on a 9-pin printer.
    virtual size_t userCharactersLength(size_t pos) const {
        size_t i = pos + UserCharactersHeader;
        for (int ch = head_.at(pos + 3); ch <= head_.at(pos + 4) && i < head_.end(); ++ch) {
            i += NinePinCharacterBytes;
        }
        return i - pos;
    }

    bool italicTable_ = false;           // ESC t 0: codes 128 and up are italic 0 to 127
    bool upperControlsPrinted_ = false;  // ESC 6

  private:
    std::optional<size_t> typeCommand(uint8_t c, size_t p);
    std::optional<size_t> spacingCommand(uint8_t c, size_t p);
    std::optional<size_t> positionCommand(uint8_t c, size_t p);
    std::optional<size_t> settingCommand(uint8_t c, size_t p);
};

std::optional<size_t> EscPReader::typeCommand(uint8_t c, size_t p) {
    TypeStyle& type = head_.type;
    switch (c) {
        case '@':
            reset();
            return p;
        case 'P':
        case 'M':
            type.pitchWidth = c == 'P' ? Pitch10 : Pitch12;
            return p;
        case '4':
        case '5':
            type.attrs.italic = c == '4';
            return p;
        case '6':
        case '7':
            upperControlsPrinted_ = c == '6';
            return p;
        case 'w':
            return head_.withParams(p, 1, [&](Params a) { type.attrs.doubleHigh = on(a[0]); });
        case 't':
            return head_.withParams(p, 1,
                                    [&](Params a) { italicTable_ = a[0] == 0 || a[0] == '0'; });
        case '!':
            // Master select: one byte of style bits.
            return head_.withParams(p, 1, [&](Params a) {
                const uint8_t n = a[0];
                type.pitchWidth = (n & 1) ? Pitch12 : Pitch10;
                type.condensed = (n & 4) != 0;
                type.attrs.bold = (n & 8) != 0;
                type.attrs.doubleStrike = (n & 16) != 0;
                type.doubleWide = (n & 32) != 0;
                type.attrs.italic = (n & 64) != 0;
                type.attrs.underline = (n & 128) != 0;
            });
        case ' ':
            return head_.withParams(p, 1, [&](Params a) { type.extraSpace = a[0] * spaceUnit(); });
        default:
            return std::nullopt;
    }
}

std::optional<size_t> EscPReader::spacingCommand(uint8_t c, size_t p) {
    switch (c) {
        case '2':
            head_.lineSpacing = SixLinesPerInch;
            return p;
        case '3':
            return head_.withParams(p, 1, [&](Params a) { head_.lineSpacing = a[0] * feedUnit(); });
        case 'A':
            return head_.withParams(p, 1,
                                    [&](Params a) { head_.lineSpacing = a[0] * spacingUnit(); });
        case 'J':
            return head_.withParams(p, 1, [&](Params a) { head_.lineFeed(a[0] * feedUnit()); });
        case 'j':
            return head_.withParams(p, 1, [&](Params a) { head_.lineFeed(-a[0] * feedUnit()); });
        case 'b':
            // Vertical tabs of a channel: skipped.
            if (!head_.need(p, 1)) return head_.end();
            return head_.skipToNul(p + 1, MaxVerticalTabs);
        default:
            return std::nullopt;
    }
}

std::optional<size_t> EscPReader::positionCommand(uint8_t c, size_t p) {
    switch (c) {
        case 'l':
            return head_.withParams(p, 1, [&](Params a) {
                head_.setLeftMargin(LeftEdgeOffset + int64_t{a[0]} * head_.charWidth());
            });
        case '$':
            return head_.withParams(p, 2, [&](Params a) {
                head_.moveTo(head_.leftMargin + word(a[0], a[1]) * inches(1, 60));
            });
        case '\\':
            return head_.withParams(p, 2, [&](Params a) {
                head_.moveTo(head_.x + signedWord(a[0], a[1]) * spaceUnit());
            });
        case 'f':
            // Skip n columns (m = 0) or n lines.
            return head_.withParams(p, 2, [&](Params a) {
                if (a[0] == 0 || a[0] == '0') {
                    head_.moveTo(head_.x + a[1] * head_.charWidth());
                    return;
                }
                for (int i = 0; i < a[1]; ++i) {
                    head_.carriageReturn();
                    head_.lineFeed(head_.lineSpacing);
                }
            });
        case '&': {
            // ESC & NUL n m: user-defined characters n to m, skipped by
            // their patterns' length.
            const size_t pos = p - 2;
            if (!head_.need(pos, UserCharactersHeader)) return head_.end();
            return head_.skipCommand(pos, userCharactersLength(pos));
        }
        default:
            return std::nullopt;
    }
}

// Settings that change nothing on the page: print direction and quality,
// typeface, national characters, paper handling, speed.
std::optional<size_t> EscPReader::settingCommand(uint8_t c, size_t p) {
    switch (c) {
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
            return head_.ignoreParams(p, 1);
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
            return head_.ignoreParams(p, 2);
        case ':':
            return head_.ignoreParams(p, 3);
        default:
            return std::nullopt;
    }
}

class EscP2Reader : public EscPReader {
  public:
    using EscPReader::EscPReader;

  protected:
    void reset() override {
        EscPReader::reset();
        extendedUnit_ = inches(1, 360);
    }
    int32_t feedUnit() const override { return inches(1, 180); }
    int32_t spaceUnit() const override { return inches(1, 180); }
    int32_t spacingUnit() const override { return inches(1, 60); }

    std::optional<size_t> ownCommand(uint8_t c, size_t p) override {
        TypeStyle& type = head_.type;
        switch (c) {
            case 'g':
                type.pitchWidth = Pitch15;
                return p;
            case '+':
                return head_.withParams(
                    p, 1, [&](Params a) { head_.lineSpacing = a[0] * inches(1, 360); });
            case 'c':
                return head_.withParams(p, 2, [&](Params a) {
                    if (const int32_t n = word(a[0], a[1]); n > 0)
                        type.pitchWidth = std::min(n * inches(1, 360), MaxCharacterWidth);
                });
            case 'X':
                // Pitch in 1/360 inch (5 and up) and the point size in half points.
                return head_.withParams(p, 3, [&](Params a) {
                    if (a[0] >= 5) type.pitchWidth = a[0] * inches(1, 360);
                    if (const int32_t halfPoints = word(a[1], a[2]); halfPoints > 0) {
                        type.em = std::min(halfPoints * UnitsPerPoint / 2, 8 * NominalEm);
                    }
                });
            case '.':
                return skipRaster(p - 2);
            case '(':
                return extendedCommand(p - 2);
            default:
                return std::nullopt;
        }
    }

    // Three bytes (a width among them) and three bytes a column each.
    size_t userCharactersLength(size_t pos) const override {
        size_t i = pos + UserCharactersHeader;
        for (int ch = head_.at(pos + 3); ch <= head_.at(pos + 4) && i < head_.end(); ++ch) {
            i = i + 1 < head_.end() ? i + 3 + 3 * size_t{head_.at(i + 1)} : head_.end() + 1;
        }
        return i - pos;
    }

  private:
    size_t skipRaster(size_t pos);
    size_t extendedCommand(size_t pos);
    bool extendedPageCommand(uint8_t letter, std::span<const uint8_t> d);

    int32_t extendedUnit_ = inches(1, 360);  // ESC ( U
};

// ESC . c v h m nL nH: a raster band, plain (c = 0) or run-length coded
// (c = 1: a counter below 128 takes that many + 1 bytes, any other repeats
// the next byte 257 - counter times).
size_t EscP2Reader::skipRaster(size_t pos) {
    if (!head_.need(pos, RasterHeader)) return head_.end();
    const uint8_t mode = head_.at(pos + 2);
    const size_t rows = head_.at(pos + 5);
    const size_t dots = static_cast<size_t>(word(head_.at(pos + 6), head_.at(pos + 7)));
    const size_t bytes = rows * ((dots + 7) / 8);
    if (mode == 0) return head_.skipCommand(pos, RasterHeader + bytes);
    if (mode != 1) return head_.skipCommand(pos, RasterHeader);
    size_t i = pos + RasterHeader;
    size_t produced = 0;
    while (produced < bytes && i < head_.end()) {
        const uint8_t counter = head_.at(i);
        if (counter < 128) {
            i += 2 + counter;
            produced += counter + 1;
        } else {
            i += 2;
            produced += 257 - counter;
        }
    }
    return head_.skipCommand(pos, i - pos);
}

// The page's ESC ( commands: page length, units, absolute and relative
// vertical position; false for a letter that is not one of them.
bool EscP2Reader::extendedPageCommand(uint8_t letter, std::span<const uint8_t> d) {
    const size_t n = d.size();
    switch (letter) {
        case 'C':
            if (n == 2) head_.setPageLength(word(d[0], d[1]) * extendedUnit_);
            return true;
        case 'U':
            if (n == 1 && d[0] > 0) extendedUnit_ = d[0] * inches(1, 3600);
            return true;
        case 'V':
            if (n == 2) head_.setLineTop(firstLineTop() + word(d[0], d[1]) * extendedUnit_);
            return true;
        case 'v':
            if (n == 2) head_.lineFeed(signedWord(d[0], d[1]) * extendedUnit_);
            return true;
        default:
            return false;
    }
}

// ESC ( c nL nH d1 ... dn: ESC/P2's extended commands, each with its
// length.
size_t EscP2Reader::extendedCommand(size_t pos) {
    const auto d = lengthPrefixedData(pos);
    if (!d) return head_.end();
    const size_t n = d->size();
    const size_t next = pos + LengthPrefixedHeader + n;
    const uint8_t letter = head_.at(pos + 2);
    if (extendedPageCommand(letter, *d)) return next;
    switch (letter) {
        case '^':
            // Print data as characters, control codes included.
            for (uint8_t b : *d) head_.print(b);
            break;
        case '-':
            // Score: 1 = underline, with the line style (0 = none).
            if (n == 3 && (*d)[1] == 1) head_.type.attrs.underline = (*d)[2] != 0;
            break;
        case 'c':  // page format (margins)
        case 't':  // character table assignment
        case 'G':  // graphics mode
        case 'i':  // microweave
        case 'e':  // paper size
        case 'K':  // data compression
            break;
        default:
            return head_.skipCommand(pos, LengthPrefixedHeader + n);
    }
    return next;
}

}  // namespace

std::unique_ptr<LanguageReader> makeEscPReader(PrinterHead& head, PaperSize paper) {
    return std::make_unique<EscPReader>(head, paper);
}

std::unique_ptr<LanguageReader> makeEscP2Reader(PrinterHead& head, PaperSize paper) {
    return std::make_unique<EscP2Reader>(head, paper);
}

}  // namespace kestra::preview
