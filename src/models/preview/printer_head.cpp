// The head, paper and pages every printer language moves.
#include "models/preview/printer_head.h"

#include <algorithm>

#include "models/print/control_codes.h"

namespace kestra::preview {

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

PrinterHead::PrinterHead(PaperSize paper, PageSink sink, bool keepMarks)
    : sink_(std::move(sink)), paper_(paper), keepMarks_(keepMarks) {
    page_.paper = paper_;
}

HeadState PrinterHead::state() const {
    HeadState s;
    s.x = x;
    s.lineTop = lineTop;
    s.leftMargin = leftMargin;
    s.lineSpacing = lineSpacing;
    s.pitchWidth = type.pitchWidth;
    s.charWidth = charWidth();
    s.condensed = type.condensed;
    s.doubleWide = type.doubleWide || type.doubleWideLine;
    s.attrs = type.attrs;
    s.pagesEnded = pagesEnded_;
    s.paper = paper_;
    return s;
}

PrintedJob PrinterHead::finish() {
    if (marked_) endPage(false);
    PrintedJob job = std::move(report_);
    job.pages = std::move(pages_);
    job.pageCount = pagesEnded_;
    job.widest = widest_;
    report_ = {};
    pages_.clear();
    return job;
}

void PrinterHead::setPaper(PaperSize size) {
    paper_ = size;
    page_.paper = size;
}

bool PrinterHead::need(size_t pos, size_t count) {
    if (pos + count <= in_.size()) return true;
    report_.endedInCommand = true;
    return false;
}

size_t PrinterHead::skipCommand(size_t pos, size_t length) {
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
size_t PrinterHead::skipToNul(size_t pos, size_t maxLength) {
    for (size_t i = pos; i < in_.size() && i < pos + maxLength; ++i) {
        if (at(i) == Nul) return i + 1;
    }
    if (pos + maxLength > in_.size()) {
        report_.endedInCommand = true;
        return end();
    }
    return pos + maxLength;
}

int32_t PrinterHead::charWidth() const {
    int32_t width = type.pitchWidth;
    if (type.condensed) {
        // Condensed printing: 10 cpi becomes 17.1 and 12 cpi 20; other
        // pitches have no condensed form.
        if (width == Pitch10) width = Condensed10;
        if (width == Pitch12) width = Condensed12;
    }
    int32_t extra = type.extraSpace;
    if (type.doubleWide || type.doubleWideLine) {
        width *= 2;
        extra *= 2;
    }
    return width + extra;
}

void PrinterHead::print(uint8_t code, bool italicGlyph) {
    const int32_t width = charWidth();
    // A blank leaves no mark unless it is underlined.
    if (!isBlankCode(code) || type.attrs.underline) {
        PrintedChar c;
        c.x = x;
        c.top = lineTop;
        c.width = width;
        c.height = lineSpacing;
        c.em = type.em;
        c.code = code;
        c.attrs = type.attrs;
        c.attrs.italic = c.attrs.italic || italicGlyph;
        if (keepMarks_) page_.chars.push_back(c);
        pageRight_ = std::max(pageRight_, x + width);
        lowestTop_ = marked_ ? std::max(lowestTop_, lineTop) : lineTop;
        marked_ = true;
    }
    // The head stops at the end of the widest carriage it could have.
    x = std::min(x + width, MaxHeadTravel);
}

void PrinterHead::moveTo(int64_t to) {
    x = static_cast<int32_t>(std::clamp<int64_t>(to, leftMargin, MaxHeadTravel));
}

// A margin stays where the head can go; the head moves right to it.
void PrinterHead::setLeftMargin(int64_t margin) {
    leftMargin = static_cast<int32_t>(std::clamp<int64_t>(margin, LeftEdgeOffset, MaxMargin));
    moveTo(x);
}

// A line the head is put on (not fed to) lies on the current sheet.
void PrinterHead::setLineTop(int64_t top) {
    lineTop = static_cast<int32_t>(std::clamp<int64_t>(top, 0, paper_.length - 1));
}

void PrinterHead::backspace(int32_t width) {
    x = std::max(leftMargin, x - width);
}

void PrinterHead::horizontalTab() {
    if (!tabStops_) {
        const int32_t step = DefaultTabColumns * charWidth();
        if (step <= 0) return;
        const int32_t done = std::max(0, x - leftMargin);
        moveTo(leftMargin + (done / step + 1) * step);
        return;
    }
    for (int32_t stop : *tabStops_) {
        if (stop > x) {
            moveTo(stop);
            return;
        }
    }
}

void PrinterHead::setTabs(const std::vector<uint8_t>& columns, int32_t columnWidth) {
    std::vector<int32_t> stops;
    for (uint8_t column : columns) stops.push_back(leftMargin + column * columnWidth);
    std::sort(stops.begin(), stops.end());
    tabStops_ = std::move(stops);
}

void PrinterHead::lineFeed(int32_t distance) {
    type.doubleWideLine = false;
    lineTop = std::max(0, lineTop + distance);
    if (lineTop + lineSpacing <= reader_->bottom()) return;
    if (reader_->ejectsSheets()) {
        // A page printer ejects the sheet and goes on at its top margin.
        endPage(false);
        setLineTop(reader_->firstLineTop());
        return;
    }
    // Fanfold paper runs on into the next sheet; a line across the
    // perforation starts that sheet.
    const int32_t below = lineTop - paper_.length;
    endPage(true);
    lineTop = below >= 0 && below + lineSpacing <= paper_.length ? below : 0;
}

void PrinterHead::formFeed() {
    type.doubleWideLine = false;
    endPage(true);
    setLineTop(reader_->firstLineTop());
}

void PrinterHead::endPage(bool sheetFed) {
    // The next page most likely holds about as many characters.
    const size_t characters = page_.chars.size();
    if (marked_ || sheetFed) {
        ++pagesEnded_;
        // A line wider than its sheet is never cut (layOutJob).
        if (pageRight_ > page_.paper.width) report_.widerThanPaper = true;
        widest_ = std::max(widest_, pageRight_);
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
    pageRight_ = 0;
}

void PrinterHead::setPageLength(int32_t length) {
    if (length <= 0) return;
    applyPageLength(length);
}

void PrinterHead::applyPageLength(int32_t length) {
    paper_.length = std::min(length, MaxPageLength);
    // What is printed already, and the line the head is on, stay on the
    // sheet; the new length counts from the next sheet on.
    page_.paper.length = std::max({paper_.length, lineTop + 1, marked_ ? lowestTop_ + 1 : 0});
}

}  // namespace kestra::preview
