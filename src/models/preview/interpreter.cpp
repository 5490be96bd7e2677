// The virtual printer's head, paper and pages, shared by every command
// language, and the plain-text reading.
#include "models/preview/interpreter.h"

#include <algorithm>
#include <limits>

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

PrinterInterpreter::PrinterInterpreter(PrinterLanguage language, InterpreterOptions options,
                                       PageSink sink)
    : language_(language),
      options_(std::move(options)),
      sink_(std::move(sink)),
      paper_(options_.paper) {
    page_.paper = paper_;
    if (language_ == PrinterLanguage::Pcl) {
        resetPcl();
    } else {
        resetDotMatrix();
        lineTop_ = TopOfForm;
    }
}

void PrinterInterpreter::feed(std::span<const uint8_t> bytes) {
    window_.insert(window_.end(), bytes.begin(), bytes.end());
    interpret(false);
}

void PrinterInterpreter::run(std::span<const uint8_t> bytes) {
    window_.insert(window_.end(), bytes.begin(), bytes.end());
    interpret(true);
}

// Reads the window's commands: each one whole, so while the stream goes on
// only those with MaxCommandBytes of the stream after their start.
void PrinterInterpreter::interpret(bool toTheEnd) {
    in_ = std::span<const uint8_t>(window_).subspan(windowStart_);
    size_t pos = 0;
    while (pos < in_.size() && (toTheEnd || in_.size() - pos >= MaxCommandBytes)) {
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
    pos = std::min(pos, in_.size());
    streamOffset_ += pos;
    windowStart_ += pos;
    in_ = {};
    // What is read goes once it is as long as what is left, so the window
    // stays within twice MaxCommandBytes and each byte moves once at most.
    if (windowStart_ >= window_.size() - windowStart_) {
        window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(windowStart_));
        windowStart_ = 0;
    }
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
    s.pagesEnded = pagesEnded_;
    s.paper = paper_;
    return s;
}

PrintedJob PrinterInterpreter::finish() {
    interpret(true);
    if (marked_) endPage(false);
    PrintedJob job = std::move(report_);
    job.pages = std::move(pages_);
    job.pageCount = pagesEnded_;
    report_ = {};
    pages_.clear();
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
    // The next page most likely holds about as many characters.
    const size_t characters = page_.chars.size();
    if (marked_ || sheetFed) {
        ++pagesEnded_;
        if (sink_) {
            sink_(std::move(page_));
        } else {
            pages_.push_back(std::move(page_));
        }
    }
    page_ = PrintedPage{};
    page_.paper = paper_;
    page_.chars.reserve(characters);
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

size_t SpanSource::read(std::span<uint8_t> buffer) {
    const size_t n = std::min(buffer.size(), bytes_.size() - done_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(done_), n, buffer.begin());
    done_ += n;
    return n;
}

namespace {

constexpr size_t ReadPiece = size_t{1} << 20;

PrintedJob readJob(JobSource& source, PrinterLanguage language, const InterpreterOptions& options,
                   PageSink sink) {
    source.rewind();
    PrinterInterpreter interpreter(language, options, std::move(sink));
    std::vector<uint8_t> piece(ReadPiece);
    while (const size_t n = source.read(piece)) {
        interpreter.feed(std::span<const uint8_t>(piece).first(n));
    }
    return interpreter.finish();
}

// What the measuring reading finds out: the widest line, whether a line
// is wider than its sheet.
struct Extent {
    int32_t widest = 0;
    bool widerThanPaper = false;
    void take(const PrintedPage& page) {
        for (const PrintedChar& c : page.chars) {
            widest = std::max(widest, c.x + c.width);
            if (c.x + c.width > page.paper.width) widerThanPaper = true;
        }
    }
};

PrintedJob measure(JobSource& source, PrinterLanguage language, const InterpreterOptions& options,
                   size_t maxPages, Extent& extent) {
    PrintedJob report =
        readJob(source, language, options, [&](PrintedPage&& page) { extent.take(page); });
    if (report.pageCount > maxPages) {
        throw PreviewError("the job has " + std::to_string(report.pageCount) +
                           " pages, more than the " + std::to_string(maxPages) +
                           " a preview lays out; nothing was laid out");
    }
    return report;
}

}  // namespace

PrintedJob layOutJob(JobSource& source, PrinterLanguage language, const InterpreterOptions& options,
                     const PageSink& sink, size_t maxPages) {
    Extent extent;
    measure(source, language, options, maxPages, extent);
    if (!extent.widerThanPaper) return readJob(source, language, options, sink);
    // A job wider than its paper is printed on the fanfold of a
    // wide-carriage printer, whose sheets are also of another length.
    InterpreterOptions wide = options;
    wide.paper = WideFanfold;
    Extent onFanfold = extent;
    if (options.paper != WideFanfold) {
        onFanfold = {};
        measure(source, language, wide, maxPages, onFanfold);
    }
    // A line is never cut: when one is wider than fanfold too, the sheets
    // grow to take the widest.
    const int32_t width = onFanfold.widerThanPaper
                              ? std::max(WideFanfold.width, onFanfold.widest + LeftEdgeOffset)
                              : 0;
    PrintedJob job = readJob(source, language, wide, [&](PrintedPage&& page) {
        page.paper.width = std::max(page.paper.width, width);
        sink(std::move(page));
    });
    job.widerThanPaper = true;
    return job;
}

PrintedJob interpretStream(std::span<const uint8_t> bytes, PrinterLanguage language,
                           const InterpreterOptions& options) {
    SpanSource source(bytes);
    std::vector<PrintedPage> pages;
    PrintedJob job = layOutJob(
        source, language, options, [&](PrintedPage&& page) { pages.push_back(std::move(page)); },
        std::numeric_limits<size_t>::max());
    job.pages = std::move(pages);
    return job;
}

}  // namespace kestra
