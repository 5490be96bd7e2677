#include "models/preview/pdf_printer_port.h"

#include <cstdlib>
#include <fstream>
#include <vector>

#include "models/preview/print_preview.h"
#include "platform/dos/dos.h"

namespace kestra {

namespace {

// A job of a form is a few kilobytes; this bounds a runaway one.
constexpr size_t MaxJobBytes = size_t{64} << 20;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

class PdfPrinterPort : public PrinterPort {
  public:
    PdfPrinterPort(std::string path, ProfileSource profile, PaperKind paper,
                   std::shared_ptr<const PreviewFonts> fonts)
        : path_(std::move(path)), profile_(std::move(profile)), fonts_(std::move(fonts)) {
        options_.paper = paper;
    }

    void send(uint8_t byte) override {
        if (job_.size() >= MaxJobBytes) {
            throw DosError(ErrorCodes::DeviceFault, "Print job too large for the preview");
        }
        job_.push_back(byte);
    }

    void endJob() override {
        std::vector<uint8_t> job;
        job.swap(job_);
        if (job.empty()) return;
        try {
            PrintedJob laidOut = previewJob(job, profile_(), options_);
            pages_.reserve(pages_.size() + laidOut.pages.size());
            for (PrintedPage& page : laidOut.pages) pages_.push_back(std::move(page));
            PdfWriter pdf(*fonts_, path_);
            for (const PrintedPage& page : pages_) pdf.addPage(page);
            pdf.finish(paperSize(options_.paper));
        } catch (const PreviewError& e) {
            throw DosError(ErrorCodes::DeviceFault, printerDetail("PDF not written: " + e.reason));
        } catch (const std::bad_alloc&) {
            throw DosError(ErrorCodes::DeviceFault,
                           printerDetail("PDF not written: out of memory"));
        }
    }

    // A job stopped by a printer error adds no pages.
    void abandonJob() override { job_.clear(); }

  private:
    std::string path_;
    ProfileSource profile_;
    std::shared_ptr<const PreviewFonts> fonts_;
    PreviewOptions options_;
    std::vector<uint8_t> job_;
    std::vector<PrintedPage> pages_;  // of every job so far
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
