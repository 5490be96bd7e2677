// The virtual printer's head, paper and pages, shared by every command
// language, and the plain-text reading.
#include "models/preview/interpreter.h"

#include <algorithm>

#include "models/print/control_codes.h"

namespace kestra {

using namespace ControlCode;

namespace {

constexpr size_t MaxSamples = 8;
constexpr size_t SampleBytes = 4;
constexpr int32_t DefaultTabColumns = 8;
// How far right the head can go: a line of 136 double-width characters fits
// several times over, and the widest sheet it makes stays within what a
// PDF page can be (200 inches).
constexpr int32_t MaxHeadTravel = inches(150);
constexpr int32_t MaxPageLength = inches(100);
constexpr int32_t MaxMargin = inches(100);

// "ESC z", "ESC * 39 …": a skipped command as a person reads it.
std::string describe(std::span<const uint8_t> bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < SampleBytes; ++i) {
        if (!out.empty()) out += ' ';
        const uint8_t b = bytes[i];
        if (b == Esc) {
            out += "ESC";
        } else if (b > ' ' && b < 127) {
            out += static_cast<char>(b);
        } else {
            out += std::to_string(b);
        }
    }
    if (bytes.size() > SampleBytes) out += " ...";
    return out;
}

}  // namespace

PrinterInterpreter::PrinterInterpreter(PrinterLanguage language, InterpreterOptions options)
    : language_(language), options_(std::move(options)), paper_(options_.paper) {
    page_.paper = paper_;
    if (language_ == PrinterLanguage::Pcl) {
        resetPcl();
    } else {
        resetDotMatrix();
        lineTop_ = TopOfForm;
    }
}

void PrinterInterpreter::run(std::span<const uint8_t> bytes) {
    in_ = bytes;
    size_t pos = 0;
    while (pos < in_.size()) {
        switch (language_) {
            case PrinterLanguage::Plain:
                pos = stepPlain(pos);
                break;
            case PrinterLanguage::Pcl:
                pos = stepPcl(pos);
                break;
            default:
                pos = stepDotMatrix(pos);
                break;
        }
    }
    streamOffset_ += in_.size();
    in_ = {};
}

HeadState PrinterInterpreter::state() const {
    HeadState s;
    s.x = x_;
    s.lineTop = lineTop_;
    s.leftMargin = leftMargin_;
    s.lineSpacing = lineSpacing_;
    s.pitchWidth = type_.pitchWidth;
    s.charWidth = charWidth();
    s.condensed = type_.condensed;
    s.doubleWide = type_.doubleWide || type_.doubleWideLine;
    s.attrs = type_.attrs;
    s.pagesEnded = pages_.size();
    s.paper = paper_;
    return s;
}

PrintedJob PrinterInterpreter::finish() {
    if (marked_) endPage(false);
    PrintedJob job = std::move(report_);
    job.pages = std::move(pages_);
    report_ = {};
    pages_.clear();

    // A line wider than its sheet is never cut: the sheets grow to take the
    // widest line (interpretStream lays such a job out again on fanfold).
    int32_t widest = 0;
    for (const PrintedPage& page : job.pages) {
        for (const PrintedChar& c : page.chars) {
            widest = std::max(widest, c.x + c.width);
            if (c.x + c.width > page.paper.width) job.widerThanPaper = true;
        }
    }
    if (job.widerThanPaper) {
        for (PrintedPage& page : job.pages) {
            page.paper.width =
                std::max({page.paper.width, WideFanfold.width, widest + LeftEdgeOffset});
        }
    }
    return job;
}

// --- stream access --------------------------------------------------------

bool PrinterInterpreter::need(size_t pos, size_t count) {
    if (pos + count <= in_.size()) return true;
    report_.endedInCommand = true;
    return false;
}

size_t PrinterInterpreter::skipCommand(size_t pos, size_t length) {
    ++report_.skippedCommands;
    const size_t stop = std::min(pos + length, in_.size());
    if (report_.skippedSamples.size() < MaxSamples) {
        report_.skippedSamples.push_back(describe(in_.subspan(pos, stop - pos)) + " at byte " +
                                         std::to_string(streamOffset_ + pos));
    }
    if (pos + length > in_.size()) report_.endedInCommand = true;
    return stop;
}

// Skips parameter bytes up to and including a NUL, at most maxLength of
// them (the NUL included); a list that does not end is skipped whole.
size_t PrinterInterpreter::skipToNul(size_t pos, size_t maxLength) {
    for (size_t i = pos; i < in_.size() && i < pos + maxLength; ++i) {
        if (at(i) == Nul) return i + 1;
    }
    if (pos + maxLength > in_.size()) {
        report_.endedInCommand = true;
        return end();
    }
    return pos + maxLength;
}

// --- the head -------------------------------------------------------------

int32_t PrinterInterpreter::charWidth() const {
    int32_t width = type_.pitchWidth;
    if (type_.condensed) {
        // Condensed printing: 10 cpi becomes 17.1 and 12 cpi 20; other
        // pitches have no condensed form.
        if (width == Pitch10) width = Condensed10;
        if (width == Pitch12) width = Condensed12;
    }
    int32_t extra = type_.extraSpace;
    if (type_.doubleWide || type_.doubleWideLine) {
        width *= 2;
        extra *= 2;
    }
    return width + extra;
}

void PrinterInterpreter::print(uint8_t code, bool italicGlyph) {
    const int32_t width = charWidth();
    // A blank leaves no mark unless it is underlined.
    if (!isBlankCode(code) || type_.attrs.underline) {
        PrintedChar c;
        c.x = x_;
        c.top = lineTop_;
        c.width = width;
        c.height = lineSpacing_;
        c.em = type_.em;
        c.code = code;
        c.attrs = type_.attrs;
        c.attrs.italic = c.attrs.italic || italicGlyph;
        page_.chars.push_back(c);
        lowestTop_ = marked_ ? std::max(lowestTop_, lineTop_) : lineTop_;
        marked_ = true;
    }
    // The head stops at the end of the widest carriage it could have.
    x_ = std::min(x_ + width, MaxHeadTravel);
}

void PrinterInterpreter::moveTo(int64_t x) {
    x_ = static_cast<int32_t>(std::clamp<int64_t>(x, leftMargin_, MaxHeadTravel));
}

// A margin stays where the head can go; the head moves right to it.
void PrinterInterpreter::setLeftMargin(int64_t margin) {
    leftMargin_ = static_cast<int32_t>(std::clamp<int64_t>(margin, LeftEdgeOffset, MaxMargin));
    moveTo(x_);
}

// A line the head is put on (not fed to) lies on the current sheet.
void PrinterInterpreter::setLineTop(int64_t top) {
    lineTop_ = static_cast<int32_t>(std::clamp<int64_t>(top, 0, paper_.length - 1));
}

void PrinterInterpreter::backspace(int32_t width) {
    x_ = std::max(leftMargin_, x_ - width);
}

void PrinterInterpreter::horizontalTab() {
    if (!tabStops_) {
        const int32_t step = DefaultTabColumns * charWidth();
        if (step <= 0) return;
        const int32_t done = std::max(0, x_ - leftMargin_);
        moveTo(leftMargin_ + (done / step + 1) * step);
        return;
    }
    for (int32_t stop : *tabStops_) {
        if (stop > x_) {
            moveTo(stop);
            return;
        }
    }
}

void PrinterInterpreter::setTabs(const std::vector<uint8_t>& columns, int32_t columnWidth) {
    std::vector<int32_t> stops;
    for (uint8_t column : columns) stops.push_back(leftMargin_ + column * columnWidth);
    std::sort(stops.begin(), stops.end());
    tabStops_ = std::move(stops);
}

int32_t PrinterInterpreter::firstLineTop() const {
    return language_ == PrinterLanguage::Pcl ? topMargin_ : TopOfForm;
}

int32_t PrinterInterpreter::bottom() const {
    if (language_ == PrinterLanguage::Pcl && perforationSkip_ && lineSpacing_ > 0) {
        return static_cast<int32_t>(
            std::min<int64_t>(paper_.length, topMargin_ + int64_t{textLines_} * lineSpacing_));
    }
    return paper_.length;
}

void PrinterInterpreter::lineFeed(int32_t distance) {
    type_.doubleWideLine = false;
    lineTop_ = std::max(0, lineTop_ + distance);
    if (lineTop_ + lineSpacing_ <= bottom()) return;
    if (language_ == PrinterLanguage::Pcl) {
        // A page printer ejects the sheet and goes on at its top margin.
        endPage(false);
        setLineTop(topMargin_);
        return;
    }
    // Fanfold paper runs on into the next sheet; a line across the
    // perforation starts that sheet.
    const int32_t below = lineTop_ - paper_.length;
    endPage(true);
    lineTop_ = below >= 0 && below + lineSpacing_ <= paper_.length ? below : 0;
}

void PrinterInterpreter::formFeed() {
    type_.doubleWideLine = false;
    endPage(true);
    setLineTop(firstLineTop());
}

void PrinterInterpreter::endPage(bool sheetFed) {
    if (marked_ || sheetFed) {
        if (pages_.size() < MaxPreviewPages) {
            pages_.push_back(std::move(page_));
        } else {
            report_.pageLimitReached = true;
        }
    }
    page_ = PrintedPage{};
    page_.paper = paper_;
    marked_ = false;
}

void PrinterInterpreter::setPageLength(int32_t length) {
    if (length <= 0) return;
    applyPageLength(length);
}

void PrinterInterpreter::applyPageLength(int32_t length) {
    paper_.length = std::min(length, MaxPageLength);
    // What is printed already, and the line the head is on, stay on the
    // sheet; the new length counts from the next sheet on.
    page_.paper.length = std::max({paper_.length, lineTop_ + 1, marked_ ? lowestTop_ + 1 : 0});
}

// --- plain text -----------------------------------------------------------

// A printer without commands: text, and the head movements of the control
// codes every printer knows. Escape sequences are skipped: a sequence of
// the definition whole, any other as ESC and the byte after it.
size_t PrinterInterpreter::stepPlain(size_t pos) {
    const uint8_t c = at(pos);
    switch (c) {
        case Cr:
            carriageReturn();
            return pos + 1;
        case Lf:
            // A bare LF ends a line of a text file too.
            carriageReturn();
            lineFeed(lineSpacing_);
            return pos + 1;
        case Ff:
            carriageReturn();
            formFeed();
            return pos + 1;
        case Bs:
            backspace(charWidth());
            return pos + 1;
        case Ht:
            horizontalTab();
            return pos + 1;
        case Esc: {
            const auto rest = in_.subspan(pos);
            for (const std::string& seq : options_.knownSequences) {
                if (seq.size() <= rest.size() &&
                    std::equal(seq.begin(), seq.end(), rest.begin(),
                               [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; })) {
                    return pos + seq.size();
                }
            }
            return skipCommand(pos, 2);
        }
        default:
            if (c >= ' ') print(c);
            return pos + 1;
    }
}

PrintedJob interpretStream(std::span<const uint8_t> bytes, PrinterLanguage language,
                           const InterpreterOptions& options) {
    auto once = [&](const InterpreterOptions& o) {
        PrinterInterpreter interpreter(language, o);
        interpreter.run(bytes);
        return interpreter.finish();
    };
    PrintedJob job = once(options);
    if (job.widerThanPaper && options.paper != WideFanfold) {
        // A job wider than its paper was printed on the fanfold of a
        // wide-carriage printer, whose sheets are also of another length.
        InterpreterOptions wide = options;
        wide.paper = WideFanfold;
        job = once(wide);
        job.widerThanPaper = true;
    }
    return job;
}

}  // namespace kestra
