// The virtual printer: reads the byte stream a print job sends and lays out
// the pages a printer of the given command language would print, character
// by character, with the head movements of CR, LF, FF, BS and HT, the
// pitches, print attributes, line spacing and paper length the stream
// selects. Pure: bytes in, pages out (printed_page.h for the coordinates).
//
// A command the interpreter does not carry out is skipped by its documented
// length and counted; an undefined escape sequence is skipped as ESC and
// one byte. A stream that ends inside a command is laid out up to it.
//
// The stream is read as it comes and each page is handed on as it ends, so
// the interpreter holds one page and a window of the stream, never more,
// whatever the length of the job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "models/preview/printed_page.h"
#include "models/preview/printer_language.h"

namespace kestra {

// Receives each page as the interpreter ends it.
using PageSink = std::function<void(PrintedPage&&)>;

struct InterpreterOptions {
    // The paper loaded; a stream may set another page length (or, in PCL,
    // another page size).
    PaperSize paper = LetterPaper;
    // Plain only: sequences skipped whole where they stand (the control
    // strings of a definition in no known language, longest first).
    std::vector<std::string> knownSequences;
    // False for a reading that only measures a job: the pages are handed
    // on without their characters; the report's page count, widest line
    // and widerThanPaper are the same.
    bool keepMarks = true;
};

// Where and how the next character lands.
struct HeadState {
    int32_t x = 0;            // left edge of the next character, from the sheet's left edge
    int32_t lineTop = 0;      // top of the current line, from the top of the current sheet
    int32_t leftMargin = 0;   // where a carriage return brings the head
    int32_t lineSpacing = 0;  // one line feed
    int32_t pitchWidth = 0;   // a character at the selected pitch
    int32_t charWidth = 0;    // the next character's advance: condensed, double width, spacing
    bool condensed = false;
    bool doubleWide = false;
    PrintAttributes attrs;
    size_t pagesEnded = 0;
    PaperSize paper;
};

// Character widths in units.
inline constexpr int32_t Pitch10 = inches(1, 10);
inline constexpr int32_t Pitch12 = inches(1, 12);
inline constexpr int32_t Pitch15 = inches(1, 15);
inline constexpr int32_t Condensed10 = inches(7, 120);  // 17.1 cpi
inline constexpr int32_t Condensed12 = inches(1, 20);
inline constexpr int32_t SixLinesPerInch = inches(1, 6);
// Column 1 of every printer stands a quarter inch in from the sheet's left
// edge (the left edge of PCL's logical page; the first print position of a
// dot-matrix printer's carriage).
inline constexpr int32_t LeftEdgeOffset = inches(1, 4);
// A dot-matrix printer's first line starts a sixth of an inch below the
// top of the sheet; PCL starts at its top margin (half an inch after a reset).
inline constexpr int32_t TopOfForm = inches(1, 6);
inline constexpr int32_t PclDefaultTopMargin = inches(1, 2);
// The baseline lies three quarters of a sixth-inch line below the top of
// the line, whatever the line spacing: the head prints at a fixed place.
inline constexpr int32_t BaselineOffset = inches(1, 8);
// The glyph size of a character at single height: 12 points, the size of
// 10-pitch type, for every printer's default type (a stream may choose
// another size where its language can).
inline constexpr int32_t NominalPoints = 12;
inline constexpr int32_t NominalEm = NominalPoints * UnitsPerPoint;

// The most of a stream one command takes, its data included (a raster band
// of 255 rows of 65,535 dots is 2,088,968 bytes): the interpreter reads a
// command only when this much of the stream (or its end) is at hand.
inline constexpr size_t MaxCommandBytes = (size_t{2} << 20) + 64;

// The interpreter of one printer language: the stream's bytes in, the
// printed page's marks out. Each language (plain, ESC/P, ESC/P2, the
// Proprinter, PCL 5) has a reader of its own behind it, its state private
// to it.
class PrinterInterpreter {
  public:
    // Without a sink the pages are kept and finish() returns them.
    explicit PrinterInterpreter(PrinterLanguage language, InterpreterOptions options = {},
                                PageSink sink = {});
    ~PrinterInterpreter();
    PrinterInterpreter(const PrinterInterpreter&) = delete;
    PrinterInterpreter& operator=(const PrinterInterpreter&) = delete;

    // Interprets a piece of the stream, split anywhere: a command that may
    // go on in the next piece waits for it (or for finish()).
    void feed(std::span<const uint8_t> bytes);
    // Interprets bytes at once; no command may be split between two pieces.
    void run(std::span<const uint8_t> bytes);
    HeadState state() const;
    // Ends the job: every page a form feed ended (a blank sheet too) and
    // the last one if anything was printed on it, handed to the sink or
    // (without one) in the job returned. The job's report either way.
    PrintedJob finish();

  private:
    struct Parts;
    void interpret(bool toTheEnd);
    std::unique_ptr<Parts> parts_;
    std::vector<uint8_t> window_;  // the stream not read yet, from windowStart_ on
    size_t windowStart_ = 0;
    size_t streamOffset_ = 0;  // of the window's start within the whole stream
};

// A job's bytes as the layout reads them: in pieces, and from the start
// again when the job is read once more.
class JobSource {
  public:
    virtual ~JobSource() = default;
    // Up to `buffer.size()` bytes; 0 at the end. May throw PreviewError.
    virtual size_t read(std::span<uint8_t> buffer) = 0;
    virtual void rewind() = 0;
};

// The bytes of a job in memory.
class SpanSource : public JobSource {
  public:
    explicit SpanSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    size_t read(std::span<uint8_t> buffer) override;
    void rewind() override { done_ = 0; }

  private:
    std::span<const uint8_t> bytes_;
    size_t done_ = 0;
};

// Lays out a whole job page by page, handing each page to `sink`. The job
// is read once to measure it first: a job of more than `maxPages` pages is
// refused (PreviewError) before any page is handed on, and a job with a
// line wider than its paper goes on wide-carriage fanfold (14 7/8 x 11
// inches), its sheets wider still if its widest line needs it. The report
// has no pages, only their number.
PrintedJob layOutJob(JobSource& source, PrinterLanguage language, const InterpreterOptions& options,
                     const PageSink& sink, size_t maxPages = MaxPreviewPages);

// Interprets a whole job in memory, its pages in the result.
PrintedJob interpretStream(std::span<const uint8_t> bytes, PrinterLanguage language,
                           const InterpreterOptions& options = {});

}  // namespace kestra
