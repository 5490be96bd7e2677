#include "models/preview/pdf_printer_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "models/preview/part_file.h"
#include "models/preview/pdf_appender.h"
#include "models/preview/print_preview.h"
#include "platform/dos/dos.h"

namespace kestra {

namespace {

// A job of a form is a few kilobytes; this bounds the time a runaway one
// takes (it is spooled to a file, not held in memory).
constexpr size_t MaxJobBytes = size_t{1} << 30;
// What a job keeps in memory before it goes on in a spool file.
constexpr size_t JobBuffer = size_t{1} << 20;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// An unnamed temporary file for a job's bytes or its PDF.
int temporaryFile() {
    const int fd = unnamedFile();
    if (fd < 0) {
        const std::string reason = std::strerror(errno);
        throw PreviewError("no temporary file: " + reason, reason);
    }
    return fd;
}

// A job's bytes as they are sent: in memory up to JobBuffer, the rest in an
// unnamed spool file.
class JobBytes : public JobSource {
  public:
    ~JobBytes() override { clear(); }
    bool empty() const { return total_ == 0; }
    void add(uint8_t byte) {
        if (total_ >= MaxJobBytes) {
            throw DosError(ErrorCodes::DeviceFault, "Print job too large for the preview");
        }
        buffer_.push_back(byte);
        ++total_;
        if (buffer_.size() >= JobBuffer) spill();
    }
    void clear() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        buffer_.clear();
        total_ = spilled_ = read_ = 0;
    }
    size_t read(std::span<uint8_t> out) override {
        size_t n = 0;
        if (read_ < spilled_) {
            const ssize_t got =
                ::pread(fd_, out.data(), std::min<uint64_t>(out.size(), spilled_ - read_),
                        static_cast<off_t>(read_));
            if (got < 0) throw PreviewError("the job's spool cannot be read");
            n = static_cast<size_t>(got);
        } else {
            const size_t at = static_cast<size_t>(read_ - spilled_);
            n = std::min(out.size(), buffer_.size() - at);
            std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(at), n, out.begin());
        }
        read_ += n;
        return n;
    }
    void rewind() override { read_ = 0; }

  private:
    void spill() {
        try {
            if (fd_ < 0) fd_ = temporaryFile();
        } catch (const PreviewError& e) {
            throw DosError(ErrorCodes::DeviceFault, printerDetail("PDF not written: " + e.reason));
        }
        if (::pwrite(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(spilled_)) !=
            static_cast<ssize_t>(buffer_.size())) {
            throw DosError(ErrorCodes::DeviceFault,
                           printerDetail(std::string("PDF not written: ") + std::strerror(errno)));
        }
        spilled_ += buffer_.size();
        buffer_.clear();
    }

    std::vector<uint8_t> buffer_;
    int fd_ = -1;
    uint64_t total_ = 0, spilled_ = 0, read_ = 0;
};

class PdfPrinterPort : public PrinterPort {
  public:
    PdfPrinterPort(std::string path, ProfileSource profile, PaperKind paper,
                   std::shared_ptr<const PreviewFonts> fonts)
        : path_(std::move(path)), profile_(std::move(profile)), fonts_(std::move(fonts)) {
        options_.paper = paper;
    }

    void send(uint8_t byte) override { job_.add(byte); }

    // The job is laid out page by page into a PDF of its own, which the
    // document takes as it is: no earlier job is laid out again.
    void endJob() override {
        if (job_.empty()) return;
        int pdfFile = -1;
        try {
            pdfFile = temporaryFile();
            PdfWriter pdf(*fonts_, [pdfFile](const uint8_t* data, size_t size) {
                return writeAll(pdfFile, data, size);
            });
            previewJobInto(job_, profile_(), options_, pdf);
            pdf.finish(paperSize(options_.paper));
            if (!document_) document_ = std::make_unique<PdfAppender>(path_);
            document_->append(pdfFile);
        } catch (const PreviewError& e) {
            finishJob(pdfFile);
            throw DosError(ErrorCodes::DeviceFault, printerDetail("PDF not written: " + e.reason));
        } catch (const std::bad_alloc&) {
            finishJob(pdfFile);
            throw DosError(ErrorCodes::DeviceFault,
                           printerDetail("PDF not written: out of memory"));
        }
        finishJob(pdfFile);
    }

    // A job stopped by a printer error adds no pages.
    void abandonJob() override { job_.clear(); }

  private:
    void finishJob(int pdfFile) {
        if (pdfFile >= 0) ::close(pdfFile);
        job_.clear();
    }

    std::string path_;
    ProfileSource profile_;
    std::shared_ptr<const PreviewFonts> fonts_;
    PreviewOptions options_;
    JobBytes job_;
    std::unique_ptr<PdfAppender> document_;  // after the first job
};

}  // namespace

std::optional<PaperKind> paperFromName(std::string_view name) {
    if (equalsIgnoringCase(name, "a4")) return PaperKind::A4;
    if (equalsIgnoringCase(name, "letter")) return PaperKind::Letter;
    return std::nullopt;
}

PaperKind systemPaper() {
    if (const char* env = std::getenv("PAPERSIZE"); env != nullptr && *env != '\0') {
        if (auto paper = paperFromName(env)) return *paper;
    }
    std::ifstream file("/etc/papersize");
    std::string word;
    if (file >> word) {
        if (auto paper = paperFromName(word)) return *paper;
    }
    return PaperKind::Letter;
}

std::unique_ptr<PrinterPort> makePdfPrinterPort(std::string path, ProfileSource profile,
                                                PaperKind paper,
                                                std::shared_ptr<const PreviewFonts> fonts) {
    return std::make_unique<PdfPrinterPort>(std::move(path), std::move(profile), paper,
                                            std::move(fonts));
}

}  // namespace kestra
