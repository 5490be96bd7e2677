// What every printer language moves: the window of the stream being read,
// the head (where and how the next character lands), the paper and the
// pages. A language reader (one per language, each in its own .cpp with
// its state private to it) reads commands and moves the head; the head
// turns the characters into the page's marks and hands each page on as it
// ends. Internal to the preview: interpreter.h is its public face.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "models/preview/interpreter.h"

namespace kestra::preview {

// What the next character is printed with.
struct TypeStyle {
    int32_t pitchWidth = Pitch10;
    bool condensed = false;
    bool doubleWide = false;      // until switched off
    bool doubleWideLine = false;  // until the line ends
    int32_t extraSpace = 0;
    int32_t em = NominalEm;
    PrintAttributes attrs;
};

class PrinterHead;

// One printer language: reads the command at a position of the head's
// window and carries it out on the head. It also says how its paper runs.
class LanguageReader {
  public:
    virtual ~LanguageReader() = default;
    // Reads the control code, character or command at `pos` (the head's
    // window has the whole of it, or the stream ends); returns the position
    // after it.
    virtual size_t step(size_t pos) = 0;
    // The top of the first line of a sheet.
    virtual int32_t firstLineTop() const { return TopOfForm; }
    // Where a line must end to stay on the sheet.
    virtual int32_t bottom() const;
    // A page printer ejects a full sheet and goes on at its top margin;
    // fanfold runs on into the next sheet.
    virtual bool ejectsSheets() const { return false; }

  protected:
    explicit LanguageReader(PrinterHead& head) : head_(head) {}
    PrinterHead& head_;
};

std::unique_ptr<LanguageReader> makePlainReader(PrinterHead& head,
                                                std::vector<std::string> knownSequences);
std::unique_ptr<LanguageReader> makeEscPReader(PrinterHead& head, PaperSize paper);
std::unique_ptr<LanguageReader> makeEscP2Reader(PrinterHead& head, PaperSize paper);
std::unique_ptr<LanguageReader> makeProprinterReader(PrinterHead& head, PaperSize paper);
std::unique_ptr<LanguageReader> makePclReader(PrinterHead& head, PaperSize paper);

class PrinterHead {
  public:
    PrinterHead(PaperSize paper, PageSink sink, bool keepMarks = true);
    void setReader(const LanguageReader* reader) { reader_ = reader; }

    // --- the stream window ---
    void setWindow(std::span<const uint8_t> window, size_t streamOffset) {
        in_ = window;
        streamOffset_ = streamOffset;
    }
    uint8_t at(size_t pos) const { return in_[pos]; }
    size_t end() const { return in_.size(); }
    std::span<const uint8_t> rest(size_t pos) const { return in_.subspan(pos); }
    // True when `count` bytes from pos are at hand; otherwise the stream
    // ended inside a command.
    bool need(size_t pos, size_t count);
    void endedInCommand() { report_.endedInCommand = true; }
    // Skips a command the preview does not carry out, counted and sampled.
    size_t skipCommand(size_t pos, size_t length);
    // Skips parameter bytes up to and including a NUL, at most maxLength.
    size_t skipToNul(size_t pos, size_t maxLength);
    // Takes `count` parameter bytes at pos and hands them to apply.
    template <class Apply>
    size_t withParams(size_t pos, size_t count, Apply apply) {
        if (!need(pos, count)) return end();
        apply(in_.subspan(pos, count));
        return pos + count;
    }
    size_t ignoreParams(size_t pos, size_t count) {
        return withParams(pos, count, [](std::span<const uint8_t>) {});
    }

    // --- the head and the paper ---
    int32_t charWidth() const;
    void print(uint8_t code, bool italicGlyph = false);
    void carriageReturn() { x = leftMargin; }
    void lineFeed(int32_t distance);
    void formFeed();
    void backspace(int32_t width);
    void horizontalTab();
    void setTabs(const std::vector<uint8_t>& columns, int32_t columnWidth);
    void clearTabs() { tabStops_.reset(); }
    void moveTo(int64_t to);
    void setLineTop(int64_t top);
    void setLeftMargin(int64_t margin);
    // Ends the page: handed on when anything is printed on it or the sheet
    // was fed out.
    void endPage(bool sheetFed);
    // A page length the stream sets (ignored when not positive), counted
    // from the next sheet on.
    void setPageLength(int32_t length);
    void applyPageLength(int32_t length);
    // Another sheet size (PCL's page size and orientation).
    void setPaper(PaperSize size);
    bool marked() const { return marked_; }
    const PaperSize& paper() const { return paper_; }

    HeadState state() const;
    PrintedJob finish();

    // What the languages set directly.
    int32_t x = 0;        // left edge of the next character
    int32_t lineTop = 0;  // top of the current line on the current sheet
    int32_t leftMargin = LeftEdgeOffset;
    int32_t lineSpacing = SixLinesPerInch;
    TypeStyle type;

  private:
    const LanguageReader* reader_ = nullptr;
    PageSink sink_;
    std::span<const uint8_t> in_;
    size_t streamOffset_ = 0;
    PaperSize paper_;
    std::optional<std::vector<int32_t>> tabStops_;  // none: every 8 characters
    std::vector<PrintedPage> pages_;                // without a sink
    PrintedPage page_;
    bool keepMarks_ = true;
    bool marked_ = false;
    int32_t lowestTop_ = 0;  // of the characters on the page
    int32_t pageRight_ = 0;  // the right edge of the page's widest line
    int32_t widest_ = 0;     // of the job
    size_t pagesEnded_ = 0;
    PrintedJob report_;
};

inline int32_t LanguageReader::bottom() const {
    return head_.paper().length;
}

}  // namespace kestra::preview
