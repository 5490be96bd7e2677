// The IBM Proprinter: a line feed that only moves the paper, character set
// 2 (the card suits and the section sign where set 1 has unused control
// codes), automatic line feed after CR, stored line spacing taken by ESC 2,
// and double spacing by ESC [ @.
#include "models/preview/dot_matrix_reader.h"
#include "models/print/control_codes.h"

namespace kestra::preview {

namespace {

using namespace ControlCode;

bool isSet2Glyph(uint8_t code) {
    return (code >= 3 && code <= 6) || code == 21;
}

class ProprinterReader : public DotMatrixReader {
  public:
    ProprinterReader(PrinterHead& head, PaperSize paper) : DotMatrixReader(head, paper) {}

  protected:
    bool lineFeedReturns() const override { return false; }
    void carriageReturn() override {
        head_.carriageReturn();
        if (autoLineFeed_) feedLine();
    }
    void feedLine() override {
        head_.lineFeed(doubleLineFeed_ ? 2 * head_.lineSpacing : head_.lineSpacing);
    }
    // DC2 ends condensed printing and selects 10 cpi.
    void endCondensed() override {
        head_.type.condensed = false;
        head_.type.pitchWidth = Pitch10;
    }
    void printCharacter(uint8_t code) override {
        // In character set 1, 128 to 159 are control codes.
        if (code >= 128 && code < 160 && !characterSet2_) return;
        head_.print(code);
    }
    void printControl(uint8_t code) override {
        if (characterSet2_ && isSet2Glyph(code)) head_.print(code);
    }

    size_t escape(size_t pos) override {
        if (!head_.need(pos, 2)) return head_.end();
        if (const auto next = sharedEscape(pos)) return *next;
        const uint8_t c = head_.at(pos + 1);
        const size_t p = pos + 2;
        if (const auto next = settingCommand(c, p)) return *next;
        if (const auto next = dataCommand(c, p)) return *next;
        switch (c) {
            case '_':  // overline: not drawn
                return head_.skipCommand(pos, 3);
            case '[':
                return bracketCommand(pos);
            default:
                return head_.skipCommand(pos, 2);
        }
    }

  private:
    std::optional<size_t> settingCommand(uint8_t c, size_t p);
    std::optional<size_t> dataCommand(uint8_t c, size_t p);
    size_t bracketCommand(size_t pos);

    bool characterSet2_ = false;               // ESC 6
    bool autoLineFeed_ = false;                // ESC 5 1: CR also feeds a line
    bool doubleLineFeed_ = false;              // ESC [ @ double spacing
    int32_t storedSpacing_ = SixLinesPerInch;  // ESC A, taken by ESC 2
};

// Pitch, spacing, character set, tabs and the settings that change nothing
// on the page (direction, top of form, paper sensor, quality, proportional
// spacing, deselecting).
std::optional<size_t> ProprinterReader::settingCommand(uint8_t c, size_t p) {
    switch (c) {
        case ':':
            head_.type.pitchWidth = Pitch12;
            return p;
        case '1':
            head_.lineSpacing = inches(7, 72);
            return p;
        case '2':
            // The spacing ESC A stored, 1/6 inch until one was.
            head_.lineSpacing = storedSpacing_;
            return p;
        case '6':
        case '7':
            characterSet2_ = c == '6';
            return p;
        case 'R':
            head_.clearTabs();
            return p;
        case ']':
            head_.lineFeed(-head_.lineSpacing);
            return p;
        case '5':
            return head_.withParams(p, 1, [&](Params a) { autoLineFeed_ = on(a[0]); });
        case 'A':
            return head_.withParams(p, 1, [&](Params a) { storedSpacing_ = a[0] * inches(1, 72); });
        case '3':
            return head_.withParams(p, 1,
                                    [&](Params a) { head_.lineSpacing = a[0] * inches(1, 216); });
        case 'U':
        case 'N':
        case 'I':
        case 'P':
        case 'Q':
            return head_.ignoreParams(p, 1);
        case '4':
        case 'O':
        case 'j':
        case '8':
        case '9':
            return p;
        default:
            return std::nullopt;
    }
}

// Feeds, moves, and characters given as data.
std::optional<size_t> ProprinterReader::dataCommand(uint8_t c, size_t p) {
    switch (c) {
        case 'J':
            return head_.withParams(p, 1, [&](Params a) { head_.lineFeed(a[0] * inches(1, 216)); });
        case '^':
            // One character from the all-characters chart, control codes too.
            return head_.withParams(p, 1, [&](Params a) { head_.print(a[0]); });
        case '\\': {
            if (!head_.need(p, 2)) return head_.end();
            const size_t n = static_cast<size_t>(word(head_.at(p), head_.at(p + 1)));
            return head_.withParams(p + 2, n, [&](Params a) {
                for (uint8_t b : a) head_.print(b);
            });
        }
        case 'd':
            return head_.withParams(
                p, 2, [&](Params a) { head_.moveTo(head_.x + word(a[0], a[1]) * inches(1, 120)); });
        case 'X':
            // Left and right margin columns; 0 leaves a margin as it is.
            return head_.withParams(p, 2, [&](Params a) {
                if (a[0] > 0) {
                    head_.setLeftMargin(LeftEdgeOffset + int64_t{a[0] - 1} * head_.charWidth());
                }
            });
        case '=':
            // Downloaded characters: a length and the data.
            if (!head_.need(p, 2)) return head_.end();
            return head_.skipCommand(p - 2, 4 + word(head_.at(p), head_.at(p + 1)));
        default:
            return std::nullopt;
    }
}

// ESC [ c nL nH d1 ... dn. ESC [ @ sets the character height, the line
// spacing and the width: d3 low nibble height (1 single, 2 double), high
// nibble spacing (1 single, 2 double), d4 the width; 0 changes nothing.
size_t ProprinterReader::bracketCommand(size_t pos) {
    const auto d = lengthPrefixedData(pos);
    if (!d) return head_.end();
    const size_t n = d->size();
    const size_t next = pos + LengthPrefixedHeader + n;
    switch (head_.at(pos + 2)) {
        case '@':
            if (n >= 3) {
                const int height = (*d)[2] & 15;
                const int spacing = (*d)[2] >> 4;
                if (height == 1 || height == 2) head_.type.attrs.doubleHigh = height == 2;
                if (spacing == 1 || spacing == 2) doubleLineFeed_ = spacing == 2;
            }
            if (n >= 4) {
                const int width = (*d)[3] & 15;
                if (width == 1 || width == 2) head_.type.doubleWide = width == 2;
            }
            break;
        case 'T':   // code page
        case 'K':   // initial conditions
        case '\\':  // vertical units
        case 'I':   // font
        case 'd':   // print quality
            break;
        default:
            return head_.skipCommand(pos, LengthPrefixedHeader + n);
    }
    return next;
}

}  // namespace

std::unique_ptr<LanguageReader> makeProprinterReader(PrinterHead& head, PaperSize paper) {
    return std::make_unique<ProprinterReader>(head, paper);
}

}  // namespace kestra::preview
