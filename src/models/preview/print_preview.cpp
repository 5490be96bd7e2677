#include "models/preview/print_preview.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace kestra {

namespace {

// The language a job is read in: the forced one, else the definition's,
// else (for PLAIN with guessFromStream) the stream's.
PrinterLanguage previewLanguage(std::span<const uint8_t> stream, const PrinterProfile& profile,
                                const PreviewOptions& options) {
    if (options.language) return *options.language;
    if (profile.isPlain() && options.guessFromStream) {
        return detectStreamLanguage(
            std::string_view(reinterpret_cast<const char*>(stream.data()), stream.size()));
    }
    return detectLanguage(profile);
}

}  // namespace

PrintedJob previewJob(std::span<const uint8_t> stream, const PrinterProfile& profile,
                      const PreviewOptions& options) {
    InterpreterOptions io;
    io.paper = paperSize(options.paper);
    const PrinterLanguage language = previewLanguage(stream, profile, options);
    if (language == PrinterLanguage::Plain) io.knownSequences = definitionSequences(profile);
    return interpretStream(stream, language, io);
}

std::vector<uint8_t> printToPdf(std::span<const uint8_t> stream, const PrinterProfile& profile,
                                const PreviewOptions& options, const PreviewFonts& fonts) {
    return renderPdf(previewJob(stream, profile, options).pages, fonts, paperSize(options.paper));
}

void writePdfFile(const std::string& path, const std::vector<uint8_t>& pdf) {
    const std::string temporary = path + ".part";
    auto fail = [&](const char* what) {
        const std::string reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        throw PreviewError(std::string(what) + " " + path + ": " + reason, reason);
    };
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) fail("cannot write");
    size_t done = 0;
    while (done < pdf.size()) {
        const ssize_t n = ::write(fd, pdf.data() + done, pdf.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            errno = err;
            fail("cannot write");
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) fail("cannot write");
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot replace");
}

}  // namespace kestra
