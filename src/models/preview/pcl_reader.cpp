// HP PCL 5: two-character escapes (ESC E reset, ESC 9, ESC =) and the
// parameterized ones, ESC, a family character ! to /, an optional group
// character ` to ~, then value fields each ended by a parameter letter,
// lower case when another field follows and upper case at the end:
// ESC ( s 0 p 10 h 12 v 0 s 0 b 3 T. A few commands carry as many data
// bytes as their value says (ESC & p n X prints them as characters).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "models/preview/printer_head.h"
#include "models/print/control_codes.h"

namespace kestra::preview {

namespace {

using namespace ControlCode;

constexpr int32_t Decipoint = inches(1, 720);
constexpr int32_t PclHmiUnit = inches(1, 120);  // ESC & k n H
constexpr int32_t PclVmiUnit = inches(1, 48);   // ESC & l n C
constexpr int32_t Pitch16_7 = inches(3, 50);    // PCL's compressed pitch: HMI 7.2/120 inch
constexpr int32_t BottomMargin = inches(1, 2);  // below the text area after a reset
constexpr size_t MaxValueLength = 32;
constexpr size_t MaxPositionStack = 20;
constexpr int UniversalExit = -12345;  // ESC % -12345 X
constexpr std::string_view Pjl = "@PJL";

bool isGroup(uint8_t b) {
    return b >= 96 && b <= 126;
}
bool isFinalParameter(uint8_t b) {
    return b >= 64 && b <= 94;
}

int32_t millimetres(int mm) {
    return static_cast<int32_t>(std::lround(mm * 216000.0 / 254.0));
}

// ESC & l n A: the page sizes of the PCL 5 reference.
std::optional<PaperSize> pclPageSize(int code) {
    switch (code) {
        case 1:
            return PaperSize{inches(29, 4), inches(21, 2)};  // Executive
        case 2:
            return LetterPaper;
        case 3:
            return PaperSize{inches(17, 2), inches(14)};  // Legal
        case 6:
            return PaperSize{inches(11), inches(17)};  // Ledger
        case 25:
            return PaperSize{millimetres(148), millimetres(210)};  // A5
        case 26:
            return A4Paper;
        case 27:
            return PaperSize{millimetres(297), millimetres(420)};  // A3
        default:
            return std::nullopt;
    }
}

struct PclFont {
    int32_t pitchWidth = Pitch10;
    int32_t em = NominalEm;
    bool bold = false;
    bool italic = false;
};

// One value field of a parameterized command.
struct PclValue {
    bool present = false;
    bool relative = false;  // written with a sign
    double number = 0;
    int32_t whole() const {
        return static_cast<int32_t>(std::clamp(std::trunc(number), -1e6, 1e6));
    }
    int64_t steps() const { return whole(); }  // positions are worked out without overflow
    size_t dataLength() const { return whole() > 0 ? static_cast<size_t>(whole()) : 0; }
};

// A parameter being carried out: its family, group and letter, its value,
// where its data bytes start and where the command started.
struct PclParameter {
    uint8_t family = 0;
    uint8_t group = 0;
    uint8_t name = 0;
    PclValue v;
    size_t data = 0;
    size_t commandStart = 0;
};

class PclReader : public LanguageReader {
  public:
    PclReader(PrinterHead& head, PaperSize paper) : LanguageReader(head), paper_(paper) { reset(); }

    size_t step(size_t pos) override;
    int32_t firstLineTop() const override { return topMargin_; }
    bool ejectsSheets() const override { return true; }
    int32_t bottom() const override {
        if (perforationSkip_ && head_.lineSpacing > 0) {
            return static_cast<int32_t>(std::min<int64_t>(
                head_.paper().length, topMargin_ + int64_t{textLines_} * head_.lineSpacing));
        }
        return head_.paper().length;
    }

  private:
    void reset();
    void setPage(PaperSize paper);
    void resetTextLength();
    void applyFont();
    size_t skipPjl(size_t pos);
    size_t escape(size_t pos);
    size_t twoCharacterEscape(size_t pos);
    // Each returns how many data bytes follow the parameter (printed
    // already where they are characters).
    size_t parameter(const PclParameter& c);
    size_t fontParameter(const PclParameter& c);
    size_t ampersandParameter(const PclParameter& c);
    size_t pageParameter(const PclParameter& c);
    size_t cursorParameter(const PclParameter& c);
    size_t pitchParameter(const PclParameter& c);
    size_t starParameter(const PclParameter& c);
    size_t skipped(const PclParameter& c, size_t length);

    PaperSize paper_;  // the paper loaded
    PclFont primary_, secondary_;
    bool secondaryActive_ = false;
    int32_t hmi_ = Pitch10;
    int32_t topMargin_ = PclDefaultTopMargin;
    int32_t textLines_ = 0;
    bool perforationSkip_ = true;
    int lineTermination_ = 0;
    int32_t unit_ = inches(1, 300);
    std::vector<std::pair<int32_t, int32_t>> positionStack_;
    bool inHpgl_ = false;
};

void PclReader::reset() {
    primary_ = secondary_ = PclFont{};
    secondaryActive_ = false;
    head_.type = TypeStyle{};
    applyFont();
    head_.lineSpacing = SixLinesPerInch;
    head_.leftMargin = LeftEdgeOffset;
    head_.clearTabs();
    perforationSkip_ = true;
    lineTermination_ = 0;
    unit_ = inches(1, 300);
    positionStack_.clear();
    setPage(paper_);
}

// A new page size (or a reset): margins and text length to their defaults,
// the cursor to the top margin.
void PclReader::setPage(PaperSize paper) {
    head_.setPaper(paper);
    topMargin_ = std::min(PclDefaultTopMargin, paper.length - 1);
    resetTextLength();
    head_.x = head_.leftMargin;
    head_.setLineTop(topMargin_);
}

// The text length that goes with the top margin: down to half an inch
// above the bottom of the page (a line spacing of 0 moves nothing, so any
// length does).
void PclReader::resetTextLength() {
    const int32_t room = head_.paper().length - topMargin_ - BottomMargin;
    textLines_ = std::max(1, head_.lineSpacing > 0 ? room / head_.lineSpacing : room);
}

void PclReader::applyFont() {
    const PclFont& f = secondaryActive_ ? secondary_ : primary_;
    head_.type.pitchWidth = f.pitchWidth;
    head_.type.em = f.em;
    head_.type.attrs.bold = f.bold;
    head_.type.attrs.italic = f.italic;
    hmi_ = f.pitchWidth;
}

size_t PclReader::step(size_t pos) {
    const uint8_t c = head_.at(pos);
    if (inHpgl_) {
        // HP-GL/2 drawing is not laid out: everything up to the next escape
        // (which returns to PCL) is passed over.
        size_t i = pos;
        while (i < head_.end() && head_.at(i) != Esc) ++i;
        if (i < head_.end()) inHpgl_ = false;
        return i;
    }
    switch (c) {
        case Cr:
            head_.carriageReturn();
            if (lineTermination_ == 1 || lineTermination_ == 3) head_.lineFeed(head_.lineSpacing);
            break;
        case Lf:
            if (lineTermination_ >= 2) head_.carriageReturn();
            head_.lineFeed(head_.lineSpacing);
            break;
        case Ff:
            if (lineTermination_ >= 2) head_.carriageReturn();
            head_.formFeed();
            break;
        case Bs:
            head_.backspace(hmi_);
            break;
        case Ht:
            head_.horizontalTab();
            break;
        case So:
        case Si:
            secondaryActive_ = c == So;
            applyFont();
            break;
        case Esc:
            return escape(pos);
        default:
            if (c >= ' ') head_.print(c);
            break;
    }
    return pos + 1;
}

size_t PclReader::skipPjl(size_t pos) {
    const auto isPjl = [&](size_t at) {
        const auto rest = head_.rest(at);
        return rest.size() >= Pjl.size() && std::equal(Pjl.begin(), Pjl.end(), rest.begin());
    };
    while (isPjl(pos)) {
        while (pos < head_.end() && head_.at(pos) != Lf) ++pos;
        if (pos < head_.end()) ++pos;
    }
    return pos;
}

size_t PclReader::twoCharacterEscape(size_t pos) {
    switch (head_.at(pos + 1)) {
        case 'E':
            // Reset: the page so far is printed, everything else starts over.
            head_.endPage(false);
            reset();
            break;
        case '9':
            head_.leftMargin = LeftEdgeOffset;
            break;
        case '=':
            head_.lineFeed(head_.lineSpacing / 2);
            break;
        case 'Y':  // display functions on and off, self test
        case 'Z':
        case 'z':
            break;
        default:
            return head_.skipCommand(pos, 2);
    }
    return pos + 2;
}

size_t PclReader::escape(size_t pos) {
    if (!head_.need(pos, 2)) return head_.end();
    const uint8_t family = head_.at(pos + 1);
    if (family >= 48 && family <= 126) return twoCharacterEscape(pos);
    if (family < 33 || family > 47) return head_.skipCommand(pos, 2);

    size_t p = pos + 2;
    if (!head_.need(p, 1)) return head_.end();
    PclParameter c;
    c.family = family;
    c.commandStart = pos;
    if (isGroup(head_.at(p))) c.group = head_.at(p++);
    const auto digit = [&](size_t at) {
        return (head_.at(at) >= '0' && head_.at(at) <= '9') || head_.at(at) == '.';
    };
    for (;;) {
        c.v = PclValue{};
        const size_t valueStart = p;
        std::string text;
        if (p < head_.end() && (head_.at(p) == '+' || head_.at(p) == '-')) {
            c.v.relative = true;
            text += static_cast<char>(head_.at(p++));
        }
        while (p < head_.end() && p - valueStart < MaxValueLength && digit(p)) {
            text += static_cast<char>(head_.at(p++));
        }
        if (!head_.need(p, 1)) return head_.end();
        const uint8_t letter = head_.at(p);
        const bool last = isFinalParameter(letter);
        // Not a parameter letter: the command is broken off here and the
        // byte is read afresh.
        if (!last && !isGroup(letter)) return head_.skipCommand(pos, p - pos);
        ++p;
        c.v.present = text.find_first_of("0123456789") != std::string::npos;
        if (c.v.present) c.v.number = std::strtod(text.c_str(), nullptr);
        c.name = last ? letter : static_cast<uint8_t>(letter - 32);
        c.data = p;
        const size_t dataLength = parameter(c);
        if (!head_.need(p, dataLength)) return head_.end();
        p += dataLength;
        if (last) return p;
    }
}

size_t PclReader::skipped(const PclParameter& c, size_t length) {
    head_.skipCommand(c.commandStart, c.data - c.commandStart);
    return length;
}

size_t PclReader::parameter(const PclParameter& c) {
    const bool font = c.family == '(' || c.family == ')';
    // Font selection: ESC ( s for the primary font, ESC ) s for the secondary.
    if (font && c.group == 's') return fontParameter(c);
    // Symbol sets, font numbers, the default font: ESC ( 10U, ESC ( 3 X.
    if (font && c.group == 0) return 0;
    if (c.family == '&') return ampersandParameter(c);
    if (c.family == '*') return starParameter(c);
    if (c.family == '%' && c.group == 0) {
        if (c.name == 'X' && c.v.whole() == UniversalExit) return skipPjl(c.data) - c.data;
        if (c.name == 'B') {
            inHpgl_ = true;
            return skipped(c, 0);
        }
        if (c.name == 'A') return 0;
    }
    return skipped(c, c.name == 'W' ? c.v.dataLength() : 0);
}

size_t PclReader::fontParameter(const PclParameter& c) {
    PclFont& font = c.family == '(' ? primary_ : secondary_;
    switch (c.name) {
        case 'H':
            if (c.v.number > 0) {
                font.pitchWidth = static_cast<int32_t>(
                    std::clamp(std::lround(UnitsPerInch / c.v.number), 1L, long{inches(10)}));
            }
            break;
        case 'V':
            if (c.v.number > 0) {
                font.em = static_cast<int32_t>(
                    std::clamp(std::lround(c.v.number * UnitsPerPoint), 1L, 8L * NominalEm));
            }
            break;
        case 'S':
            font.italic = c.v.whole() % 4 != 0;
            break;
        case 'B':
            font.bold = c.v.whole() > 0;
            break;
        case 'P':  // spacing, typeface: the preview has one fixed-pitch face
        case 'T':
            break;
        case 'W':
            return skipped(c, c.v.dataLength());  // a downloaded font or character
        default:
            return skipped(c, 0);
    }
    if ((c.family == ')') == secondaryActive_) applyFont();
    return 0;
}

size_t PclReader::ampersandParameter(const PclParameter& c) {
    const int32_t n = c.v.whole();
    switch (c.group) {
        case 'd':
            if (c.name == 'D') head_.type.attrs.underline = true;
            if (c.name == '@') head_.type.attrs.underline = false;
            return 0;
        case 'l':
            return pageParameter(c);
        case 'a':
            return cursorParameter(c);
        case 'k':
            return pitchParameter(c);
        case 'p':
            if (c.name != 'X') return skipped(c, 0);
            // Transparent data: the bytes are characters, control codes too.
            for (size_t i = 0; i < std::min(c.v.dataLength(), head_.end() - c.data); ++i) {
                head_.print(head_.at(c.data + i));
            }
            return c.v.dataLength();
        case 'f':
            if (c.name == 'S' && n == 0 && positionStack_.size() < MaxPositionStack) {
                positionStack_.emplace_back(head_.x, head_.lineTop);
            } else if (c.name == 'S' && n == 1 && !positionStack_.empty()) {
                head_.x = positionStack_.back().first;
                head_.lineTop = positionStack_.back().second;
                positionStack_.pop_back();
            }
            return 0;  // macros: nothing of their own is printed here
        case 'u':
            if (c.name == 'D' && n > 0 && UnitsPerInch % n == 0) unit_ = UnitsPerInch / n;
            return 0;
        case 's':  // end-of-line wrap: the preview never cuts a line
        case 'r':
        case 't':
            return 0;
        case 'n':
        case 'b':
            return c.name == 'W' ? c.v.dataLength() : 0;  // identification strings
        default:
            return skipped(c, c.name == 'W' ? c.v.dataLength() : 0);
    }
}

// ESC & l: page size and orientation, margins, text length, spacing.
size_t PclReader::pageParameter(const PclParameter& c) {
    const int32_t n = c.v.whole();
    const PaperSize& paper = head_.paper();
    switch (c.name) {
        case 'A':
            if (const auto size = pclPageSize(n)) {
                head_.endPage(false);
                setPage(*size);
            }
            return 0;
        case 'O':
            // Landscape turns the page; the text still runs across it.
            if ((n == 1 || n == 3) ? paper.width < paper.length : paper.width > paper.length) {
                head_.endPage(false);
                setPage({paper.length, paper.width});
            }
            return 0;
        case 'E':
            topMargin_ = static_cast<int32_t>(
                std::clamp<int64_t>(c.v.steps() * head_.lineSpacing, 0, paper.length - 1));
            resetTextLength();
            if (!head_.marked()) head_.setLineTop(topMargin_);
            return 0;
        case 'F':
            if (n > 0) textLines_ = n;
            return 0;
        case 'L':
            perforationSkip_ = n != 0;
            return 0;
        case 'D':
            if (n > 0 && n <= 48) head_.lineSpacing = UnitsPerInch / n;
            return 0;
        case 'C':
            if (c.v.number >= 0) {
                head_.lineSpacing = static_cast<int32_t>(
                    std::min(std::lround(c.v.number * PclVmiUnit), long{inches(10)}));
            }
            return 0;
        case 'P':
            if (n > 0) {
                head_.setPageLength(static_cast<int32_t>(
                    std::min<int64_t>(c.v.steps() * head_.lineSpacing, inches(100))));
            }
            return 0;
        default:  // copies, paper source, media, duplex, bins
            return 0;
    }
}

// ESC & a: the cursor by columns, decipoints and rows; the left margin.
size_t PclReader::cursorParameter(const PclParameter& c) {
    const int64_t steps = c.v.steps();
    const bool relative = c.v.relative;
    switch (c.name) {
        case 'L':
            head_.setLeftMargin(LeftEdgeOffset + std::max<int64_t>(0, steps) * hmi_);
            return 0;
        case 'C':
            head_.moveTo((relative ? head_.x : LeftEdgeOffset) + steps * hmi_);
            return 0;
        case 'H':
            head_.moveTo((relative ? head_.x : LeftEdgeOffset) + steps * Decipoint);
            return 0;
        case 'R':
            head_.setLineTop((relative ? head_.lineTop : topMargin_) + steps * head_.lineSpacing);
            return 0;
        case 'V':
            head_.setLineTop(relative ? head_.lineTop + steps * Decipoint
                                      : topMargin_ + steps * Decipoint - BaselineOffset);
            return 0;
        default:  // right margin, print direction
            return 0;
    }
}

// ESC & k: the horizontal motion index, the pitch mode, line termination.
size_t PclReader::pitchParameter(const PclParameter& c) {
    const int32_t n = c.v.whole();
    switch (c.name) {
        case 'H':
            if (c.v.number > 0) {
                hmi_ = static_cast<int32_t>(
                    std::min(std::lround(c.v.number * PclHmiUnit), long{inches(10)}));
                head_.type.pitchWidth = hmi_;
            }
            return 0;
        case 'S':
            // Pitch mode: 0 10 cpi, 2 16.7 cpi, 4 12 cpi.
            hmi_ = n == 2 ? Pitch16_7 : n == 4 ? Pitch12 : Pitch10;
            head_.type.pitchWidth = hmi_;
            return 0;
        case 'G':
            if (n >= 0 && n <= 3) lineTermination_ = n;
            return 0;
        default:
            return skipped(c, 0);
    }
}

// ESC *: the cursor in units, rectangles, raster graphics and the rest of
// the graphics state.
size_t PclReader::starParameter(const PclParameter& c) {
    const int64_t steps = c.v.steps();
    const size_t data = c.name == 'W' ? c.v.dataLength() : 0;
    switch (c.group) {
        case 'p':
            if (c.name == 'X') {
                head_.moveTo((c.v.relative ? head_.x : LeftEdgeOffset) + steps * unit_);
            } else if (c.name == 'Y') {
                head_.setLineTop(c.v.relative ? head_.lineTop + steps * unit_
                                              : topMargin_ + steps * unit_ - BaselineOffset);
            }
            return 0;
        case 'c':
            // Rectangles are filled only by the fill command (P); the
            // size, font and pattern commands change nothing printed.
            if (c.name == 'P' || c.name == 'W') return skipped(c, data);
            return 0;
        case 'b':
            // Raster rows: not laid out.
            if (c.name == 'W' || c.name == 'V') return skipped(c, c.v.dataLength());
            return 0;
        case 't':
        case 'r':
        case 'v':
        case 'l':
        case 'o':
        case 'g':
        case 'm':
        case 'i':
            return data;
        default:
            return skipped(c, data);
    }
}

}  // namespace

std::unique_ptr<LanguageReader> makePclReader(PrinterHead& head, PaperSize paper) {
    return std::make_unique<PclReader>(head, paper);
}

}  // namespace kestra::preview
