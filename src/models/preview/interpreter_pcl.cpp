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

#include "models/preview/interpreter.h"
#include "models/print/control_codes.h"

namespace kestra {

using namespace ControlCode;

namespace {

constexpr int32_t Decipoint = inches(1, 720);
constexpr int32_t PclHmiUnit = inches(1, 120);  // ESC & k n H
constexpr int32_t PclVmiUnit = inches(1, 48);   // ESC & l n C
constexpr int32_t Pitch16_7 = inches(3, 50);    // PCL's compressed pitch: HMI 7.2/120 inch
constexpr int32_t BottomMargin = inches(1, 2);  // below the text area after a reset
constexpr size_t MaxValueLength = 32;
constexpr size_t MaxPositionStack = 20;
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

}  // namespace

int32_t PrinterInterpreter::PclValue::whole() const {
    return static_cast<int32_t>(std::clamp(std::trunc(number), -1e6, 1e6));
}

void PrinterInterpreter::resetPcl() {
    primary_ = secondary_ = PclFont{};
    secondaryActive_ = false;
    type_ = TypeStyle{};
    applyPclFont();
    lineSpacing_ = SixLinesPerInch;
    leftMargin_ = LeftEdgeOffset;
    tabStops_.reset();
    perforationSkip_ = true;
    lineTermination_ = 0;
    pclUnit_ = inches(1, 300);
    positionStack_.clear();
    setPclPage(options_.paper);
}

// A new page size (or a reset): margins and text length to their defaults,
// the cursor to the top margin.
void PrinterInterpreter::setPclPage(PaperSize paper) {
    paper_ = paper;
    page_.paper = paper;
    topMargin_ = std::min(PclDefaultTopMargin, paper_.length - 1);
    resetTextLength();
    x_ = leftMargin_;
    setLineTop(topMargin_);
}

// The text length that goes with the top margin: down to half an inch
// above the bottom of the page (a line spacing of 0 moves nothing, so any
// length does).
void PrinterInterpreter::resetTextLength() {
    const int32_t room = paper_.length - topMargin_ - BottomMargin;
    textLines_ = std::max(1, lineSpacing_ > 0 ? room / lineSpacing_ : room);
}

void PrinterInterpreter::applyPclFont() {
    const PclFont& f = secondaryActive_ ? secondary_ : primary_;
    type_.pitchWidth = f.pitchWidth;
    type_.em = f.em;
    type_.attrs.bold = f.bold;
    type_.attrs.italic = f.italic;
    hmi_ = f.pitchWidth;
}

size_t PrinterInterpreter::stepPcl(size_t pos) {
    const uint8_t c = at(pos);
    if (inHpgl_) {
        // HP-GL/2 drawing is not laid out: everything up to the next escape
        // (which returns to PCL) is passed over.
        size_t i = pos;
        while (i < end() && at(i) != Esc) ++i;
        if (i < end()) inHpgl_ = false;
        return i;
    }
    switch (c) {
        case Cr:
            carriageReturn();
            if (lineTermination_ == 1 || lineTermination_ == 3) lineFeed(lineSpacing_);
            break;
        case Lf:
            if (lineTermination_ >= 2) carriageReturn();
            lineFeed(lineSpacing_);
            break;
        case Ff:
            if (lineTermination_ >= 2) carriageReturn();
            formFeed();
            break;
        case Bs:
            backspace(hmi_);
            break;
        case Ht:
            horizontalTab();
            break;
        case So:
        case Si:
            secondaryActive_ = c == So;
            applyPclFont();
            break;
        case Esc:
            return escapePcl(pos);
        default:
            if (c >= ' ') print(c);
            break;
    }
    return pos + 1;
}

size_t PrinterInterpreter::skipPjl(size_t pos) {
    while (pos + Pjl.size() <= end() &&
           std::equal(Pjl.begin(), Pjl.end(), in_.begin() + static_cast<std::ptrdiff_t>(pos))) {
        while (pos < end() && at(pos) != Lf) ++pos;
        if (pos < end()) ++pos;
    }
    return pos;
}

size_t PrinterInterpreter::escapePcl(size_t pos) {
    if (!need(pos, 2)) return end();
    const uint8_t family = at(pos + 1);
    if (family >= 48 && family <= 126) {
        switch (family) {
            case 'E':
                // Reset: the page so far is printed, everything else starts over.
                endPage(false);
                resetPcl();
                break;
            case '9':
                leftMargin_ = LeftEdgeOffset;
                break;
            case '=':
                lineFeed(lineSpacing_ / 2);
                break;
            case 'Y':  // display functions on and off, self test
            case 'Z':
            case 'z':
                break;
            default:
                return skipCommand(pos, 2);
        }
        return pos + 2;
    }
    if (family < 33 || family > 47) return skipCommand(pos, 2);

    size_t p = pos + 2;
    if (!need(p, 1)) return end();
    uint8_t group = 0;
    if (isGroup(at(p))) group = at(p++);
    for (;;) {
        PclValue v;
        const size_t valueStart = p;
        std::string text;
        if (p < end() && (at(p) == '+' || at(p) == '-')) {
            v.relative = true;
            text += static_cast<char>(at(p++));
        }
        while (p < end() && p - valueStart < MaxValueLength &&
               ((at(p) >= '0' && at(p) <= '9') || at(p) == '.')) {
            text += static_cast<char>(at(p++));
        }
        if (!need(p, 1)) return end();
        const uint8_t letter = at(p);
        const bool last = isFinalParameter(letter);
        if (!last && !isGroup(letter)) {
            // Not a parameter letter: the command is broken off here and the
            // byte is read afresh.
            return skipCommand(pos, p - pos);
        }
        ++p;
        v.present = text.find_first_of("0123456789") != std::string::npos;
        if (v.present) v.number = std::strtod(text.c_str(), nullptr);
        const uint8_t name = last ? letter : static_cast<uint8_t>(letter - 32);
        const size_t dataLength = pclCommand(family, group, name, v, p, pos);
        if (!need(p, dataLength)) return end();
        p += dataLength;
        if (last) return p;
    }
}

// One parameter of a parameterized command; returns how many data bytes
// follow it (printed already where they are characters).
size_t PrinterInterpreter::pclCommand(uint8_t family, uint8_t group, uint8_t name,
                                      const PclValue& v, size_t data, size_t commandStart) {
    const int32_t n = v.whole();
    const int64_t steps = n;  // positions are worked out without overflow
    const size_t dataLength = n > 0 ? static_cast<size_t>(n) : 0;
    auto skipped = [&](size_t length) {
        skipCommand(commandStart, data - commandStart);
        return length;
    };
    // Font selection: ESC ( s for the primary font, ESC ) s for the secondary.
    if ((family == '(' || family == ')') && group == 's') {
        PclFont& font = family == '(' ? primary_ : secondary_;
        switch (name) {
            case 'H':
                if (v.number > 0) {
                    font.pitchWidth = static_cast<int32_t>(
                        std::clamp(std::lround(UnitsPerInch / v.number), 1L, long{inches(10)}));
                }
                break;
            case 'V':
                if (v.number > 0) {
                    font.em = static_cast<int32_t>(
                        std::clamp(std::lround(v.number * UnitsPerPoint), 1L, 8L * NominalEm));
                }
                break;
            case 'S':
                font.italic = n % 4 != 0;
                break;
            case 'B':
                font.bold = n > 0;
                break;
            case 'P':  // spacing, typeface: the preview has one fixed-pitch face
            case 'T':
                break;
            case 'W':
                return skipped(dataLength);  // a downloaded font or character
            default:
                return skipped(0);
        }
        if ((family == ')') == secondaryActive_) applyPclFont();
        return 0;
    }
    // Symbol sets, font numbers, the default font: ESC ( 10U, ESC ( 3 X.
    if ((family == '(' || family == ')') && group == 0) return 0;

    if (family == '&') {
        switch (group) {
            case 'd':
                if (name == 'D') type_.attrs.underline = true;
                if (name == '@') type_.attrs.underline = false;
                return 0;
            case 'l':
                switch (name) {
                    case 'A':
                        if (const auto size = pclPageSize(n)) {
                            endPage(false);
                            setPclPage(*size);
                        }
                        return 0;
                    case 'O':
                        // Landscape turns the page; the text still runs across it.
                        if (n == 1 || n == 3) {
                            if (paper_.width < paper_.length) {
                                endPage(false);
                                setPclPage({paper_.length, paper_.width});
                            }
                        } else if (paper_.width > paper_.length) {
                            endPage(false);
                            setPclPage({paper_.length, paper_.width});
                        }
                        return 0;
                    case 'E':
                        topMargin_ = static_cast<int32_t>(
                            std::clamp<int64_t>(steps * lineSpacing_, 0, paper_.length - 1));
                        resetTextLength();
                        if (!marked_) setLineTop(topMargin_);
                        return 0;
                    case 'F':
                        if (n > 0) textLines_ = n;
                        return 0;
                    case 'L':
                        perforationSkip_ = n != 0;
                        return 0;
                    case 'D':
                        if (n > 0 && n <= 48) lineSpacing_ = UnitsPerInch / n;
                        return 0;
                    case 'C':
                        if (v.number >= 0) {
                            lineSpacing_ = static_cast<int32_t>(
                                std::min(std::lround(v.number * PclVmiUnit), long{inches(10)}));
                        }
                        return 0;
                    case 'P':
                        if (n > 0) {
                            setPageLength(static_cast<int32_t>(
                                std::min<int64_t>(steps * lineSpacing_, inches(100))));
                        }
                        return 0;
                    default:  // copies, paper source, media, duplex, bins
                        return 0;
                }
            case 'a':
                switch (name) {
                    case 'L':
                        setLeftMargin(LeftEdgeOffset + std::max<int64_t>(0, steps) * hmi_);
                        return 0;
                    case 'C':
                        moveTo((v.relative ? x_ : LeftEdgeOffset) + steps * hmi_);
                        return 0;
                    case 'H':
                        moveTo((v.relative ? x_ : LeftEdgeOffset) + steps * Decipoint);
                        return 0;
                    case 'R':
                        setLineTop((v.relative ? lineTop_ : topMargin_) + steps * lineSpacing_);
                        return 0;
                    case 'V':
                        setLineTop(v.relative ? lineTop_ + steps * Decipoint
                                              : topMargin_ + steps * Decipoint - BaselineOffset);
                        return 0;
                    default:  // right margin, print direction
                        return 0;
                }
            case 'k':
                switch (name) {
                    case 'H':
                        if (v.number > 0) {
                            hmi_ = static_cast<int32_t>(
                                std::min(std::lround(v.number * PclHmiUnit), long{inches(10)}));
                            type_.pitchWidth = hmi_;
                        }
                        return 0;
                    case 'S':
                        // Pitch mode: 0 10 cpi, 2 16.7 cpi, 4 12 cpi.
                        hmi_ = n == 2 ? Pitch16_7 : n == 4 ? Pitch12 : Pitch10;
                        type_.pitchWidth = hmi_;
                        return 0;
                    case 'G':
                        if (n >= 0 && n <= 3) lineTermination_ = n;
                        return 0;
                    default:
                        return skipped(0);
                }
            case 'p':
                if (name == 'X') {
                    // Transparent data: the bytes are characters, control codes too.
                    const size_t count = std::min(dataLength, end() - data);
                    for (size_t i = 0; i < count; ++i) print(at(data + i));
                    return dataLength;
                }
                return skipped(0);
            case 'f':
                if (name == 'S') {
                    if (n == 0 && positionStack_.size() < MaxPositionStack) {
                        positionStack_.emplace_back(x_, lineTop_);
                    } else if (n == 1 && !positionStack_.empty()) {
                        x_ = positionStack_.back().first;
                        lineTop_ = positionStack_.back().second;
                        positionStack_.pop_back();
                    }
                }
                return 0;  // macros: nothing of their own is printed here
            case 'u':
                if (name == 'D' && n > 0 && UnitsPerInch % n == 0) pclUnit_ = UnitsPerInch / n;
                return 0;
            case 's':  // end-of-line wrap: the preview never cuts a line
            case 'r':
            case 't':
                return 0;
            case 'n':
            case 'b':
                return name == 'W' ? dataLength : 0;  // identification strings
            default:
                return skipped(name == 'W' ? dataLength : 0);
        }
    }
    if (family == '*') {
        switch (group) {
            case 'p':
                if (name == 'X') {
                    moveTo((v.relative ? x_ : LeftEdgeOffset) + steps * pclUnit_);
                } else if (name == 'Y') {
                    setLineTop(v.relative ? lineTop_ + steps * pclUnit_
                                          : topMargin_ + steps * pclUnit_ - BaselineOffset);
                }
                return 0;
            case 'c':
                // Rectangles are filled only by the fill command (P); the
                // size, font and pattern commands change nothing printed.
                if (name == 'P') return skipped(0);
                if (name == 'W') return skipped(dataLength);
                return 0;
            case 'b':
                // Raster rows: not laid out.
                if (name == 'W' || name == 'V') return skipped(dataLength);
                return 0;
            case 't':
            case 'r':
            case 'v':
            case 'l':
            case 'o':
            case 'g':
            case 'm':
            case 'i':
                return name == 'W' ? dataLength : 0;
            default:
                return skipped(name == 'W' ? dataLength : 0);
        }
    }
    if (family == '%' && group == 0) {
        if (name == 'X' && n == -12345) return skipPjl(data) - data;  // universal exit
        if (name == 'B') {
            inHpgl_ = true;
            return skipped(0);
        }
        if (name == 'A') return 0;
    }
    return skipped(name == 'W' ? dataLength : 0);
}

}  // namespace kestra
