// The interpreter's face: the stream window, the language reader chosen
// for the job and the head it moves; and the layout of a whole job page by
// page.
#include "models/preview/interpreter.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "models/preview/printer_head.h"

namespace kestra {

using preview::LanguageReader;
using preview::PrinterHead;

struct PrinterInterpreter::Parts {
    Parts(PrinterLanguage language, InterpreterOptions options, PageSink sink)
        : head(options.paper, std::move(sink), options.keepMarks),
          reader(makeReader(language, std::move(options))) {
        head.setReader(reader.get());
    }

    std::unique_ptr<LanguageReader> makeReader(PrinterLanguage language, InterpreterOptions o) {
        switch (language) {
            case PrinterLanguage::Plain:
                return preview::makePlainReader(head, std::move(o.knownSequences));
            case PrinterLanguage::EscP:
                return preview::makeEscPReader(head, o.paper);
            case PrinterLanguage::EscP2:
                return preview::makeEscP2Reader(head, o.paper);
            case PrinterLanguage::Proprinter:
                return preview::makeProprinterReader(head, o.paper);
            case PrinterLanguage::Pcl:
                break;
        }
        return preview::makePclReader(head, o.paper);
    }

    PrinterHead head;
    std::unique_ptr<LanguageReader> reader;
};

PrinterInterpreter::PrinterInterpreter(PrinterLanguage language, InterpreterOptions options,
                                       PageSink sink)
    : parts_(std::make_unique<Parts>(language, std::move(options), std::move(sink))) {}

PrinterInterpreter::~PrinterInterpreter() = default;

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
    const auto in = std::span<const uint8_t>(window_).subspan(windowStart_);
    parts_->head.setWindow(in, streamOffset_);
    size_t pos = 0;
    while (pos < in.size() && (toTheEnd || in.size() - pos >= MaxCommandBytes)) {
        pos = parts_->reader->step(pos);
    }
    pos = std::min(pos, in.size());
    parts_->head.setWindow({}, 0);
    streamOffset_ += pos;
    windowStart_ += pos;
    // What is read goes once it is as long as what is left, so the window
    // stays within twice MaxCommandBytes and each byte moves once at most.
    if (windowStart_ >= window_.size() - windowStart_) {
        window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(windowStart_));
        windowStart_ = 0;
    }
}

HeadState PrinterInterpreter::state() const {
    return parts_->head.state();
}

PrintedJob PrinterInterpreter::finish() {
    interpret(true);
    return parts_->head.finish();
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
    // Not cleared first: a job of a few kilobytes would pay for clearing
    // the whole piece.
    const auto piece = std::make_unique_for_overwrite<uint8_t[]>(ReadPiece);
    while (const size_t n = source.read(std::span<uint8_t>(piece.get(), ReadPiece))) {
        interpreter.feed(std::span<const uint8_t>(piece.get(), n));
    }
    return interpreter.finish();
}

// A reading that only measures the job: how many pages, how wide.
PrintedJob measure(JobSource& source, PrinterLanguage language, InterpreterOptions options,
                   size_t maxPages) {
    options.keepMarks = false;
    PrintedJob report = readJob(source, language, options, [](PrintedPage&&) {});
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
    const PrintedJob measured = measure(source, language, options, maxPages);
    if (!measured.widerThanPaper) return readJob(source, language, options, sink);
    // A job wider than its paper is printed on the fanfold of a
    // wide-carriage printer, whose sheets are also of another length.
    InterpreterOptions wide = options;
    wide.paper = WideFanfold;
    const PrintedJob onFanfold =
        options.paper == WideFanfold ? measured : measure(source, language, wide, maxPages);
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
