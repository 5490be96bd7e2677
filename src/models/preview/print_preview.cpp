/*
 * Turns the bytes of a print job into laid-out pages and, on request, into a PDF. The bytes come
 * from a JobSource and pass through layOut(), which settles the printer language first and then
 * has layOutJob() hand the pages one by one to a sink: a vector that collects them, or a PdfWriter
 * that draws them. FileSource supplies the bytes of a file or of standard input. Since recognising
 * the language can read ahead, it keeps its input rewindable by copying pipes and terminals into
 * an unnamed file.
 */
#include "models/preview/print_preview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "models/preview/part_file.h"

namespace kestra {

namespace {

// How much of a stream the language is recognised from: plenty for the
// commands of a job's first pages.
constexpr size_t LanguageSample = size_t{4} << 20;

// The language a job is read in: the forced one, else the definition's,
// else (for PLAIN with guessFromStream) the stream's.
PrinterLanguage previewLanguage(JobSource& stream, const PrinterProfile& profile,
                                const PreviewOptions& options) {
    if (options.language) return *options.language;
    if (profile.isPlain() && options.guessFromStream) {
        std::string sample(LanguageSample, '\0');
        size_t got = 0;
        stream.rewind();
        // A read may return less than asked for; only 0 means the end.
        while (got < sample.size()) {
            const size_t n = stream.read(std::span<uint8_t>(
                reinterpret_cast<uint8_t*>(sample.data()) + got, sample.size() - got));
            if (n == 0) break;
            got += n;
        }
        sample.resize(got);
        return detectStreamLanguage(sample);
    }
    return detectLanguage(profile);
}

PrintedJob layOut(JobSource& stream, const PrinterProfile& profile, const PreviewOptions& options,
                  const PageSink& sink, size_t maxPages) {
    InterpreterOptions io;
    io.paper = paperSize(options.paper);
    const PrinterLanguage language = previewLanguage(stream, profile, options);
    // Only the plain reading needs these: it skips the definition's own sequences whole.
    if (language == PrinterLanguage::Plain) io.knownSequences = definitionSequences(profile);
    return layOutJob(stream, language, io, sink, maxPages);
}

// Takes the error as an argument, so that callers can save errno before a close() overwrites it.
[[noreturn]] void cannotRead(const std::string& name, int error) {
    const std::string reason = std::strerror(error);
    throw PreviewError("cannot read " + name + ": " + reason, reason);
}

[[noreturn]] void tooLong(const std::string& name, size_t limit) {
    throw PreviewError(name + " is longer than the " + std::to_string(limit) +
                       " bytes a preview reads; nothing was laid out");
}

}  // namespace

PrintedJob previewJob(std::span<const uint8_t> stream, const PrinterProfile& profile,
                      const PreviewOptions& options) {
    SpanSource source(stream);
    std::vector<PrintedPage> pages;
    PrintedJob job = layOut(
        source, profile, options, [&](PrintedPage&& page) { pages.push_back(std::move(page)); },
        MaxPreviewPages);
    job.pages = std::move(pages);
    return job;
}

// Does not finish the PDF: the caller may add further jobs first. Each page is drawn on arrival
// and not kept.
PrintedJob previewJobInto(JobSource& stream, const PrinterProfile& profile,
                          const PreviewOptions& options, PdfWriter& pdf) {
    return layOut(
        stream, profile, options, [&](PrintedPage&& page) { pdf.addPage(page); }, MaxPreviewPages);
}

std::vector<uint8_t> printToPdf(std::span<const uint8_t> stream, const PrinterProfile& profile,
                                const PreviewOptions& options, const PreviewFonts& fonts) {
    SpanSource source(stream);
    PdfWriter pdf(fonts);
    previewJobInto(source, profile, options, pdf);
    return pdf.finish(paperSize(options.paper));
}

void writePdfFile(const std::string& path, const std::vector<uint8_t>& pdf) {
    PartFile file(path);
    if (!file.write(pdf.data(), pdf.size())) file.fail(errno);
    file.commit();
}

FileSource::FileSource(const std::string& name, size_t limit) : name_(name) {
    try {
        open(limit);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the descriptor is closed here;
        // standard input is not owned and stays open.
        if (owned_ && fd_ >= 0) ::close(fd_);
        throw;
    }
}

void FileSource::open(size_t limit) {
    if (name_ == "-") {
        fd_ = STDIN_FILENO;
    } else {
        fd_ = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) cannotRead(name_, errno);
        owned_ = true;
    }
    struct stat st {};
    // Only a regular file that can seek is read in place. A file of exactly `limit` bytes is
    // accepted, here and in the copy below.
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ::lseek(fd_, 0, SEEK_CUR) >= 0) {
        if (static_cast<uint64_t>(st.st_size) > limit) tooLong(name_, limit);
        return;
    }
    // A pipe or a terminal: copied, counted as it comes.
    const int copy = unnamedFile();
    if (copy < 0) cannotRead(name_, errno);
    // From here fd_ is the copy, closed by the constructor's handler or the destructor; the input
    // is in no member any more and has to be closed on every way out.
    const int input = fd_;
    fd_ = copy;
    const bool ownedInput = owned_;
    owned_ = true;
    std::vector<uint8_t> piece(size_t{1} << 16);
    size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(input, piece.data(), piece.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, since close() may change errno.
            const int error = errno;
            if (ownedInput) ::close(input);
            cannotRead(name_, error);
        }
        if (n == 0) break;
        total += static_cast<size_t>(n);
        // Checked before writing, so the copy never grows past the limit.
        if (total > limit) {
            if (ownedInput) ::close(input);
            tooLong(name_, limit);
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(fd_, piece.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            // A write of 0 bytes counts as an error too, or the loop might never end.
            if (w <= 0) {
                const int error = w < 0 ? errno : EIO;
                if (ownedInput) ::close(input);
                cannotRead(name_, error);
            }
            done += w;
        }
    }
    if (ownedInput) ::close(input);
}

FileSource::~FileSource() {
    if (owned_ && fd_ >= 0) ::close(fd_);
}

size_t FileSource::read(std::span<uint8_t> buffer) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) cannotRead(name_, errno);
    }
}

// A copied pipe is left at its end, so it has to be rewound before the first read.
void FileSource::rewind() {
    if (::lseek(fd_, 0, SEEK_SET) < 0) cannotRead(name_, errno);
}

}  // namespace kestra
