// The print preview in one call: a job's byte stream and the printer
// definition it was made for in, the PDF of the pages that printer would
// print out. The command-line tool, the PDF printer port and the checks of
// printed output all go through here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "models/preview/interpreter.h"
#include "models/preview/pdf_renderer.h"
#include "models/preview/printer_language.h"
#include "models/print/printer_profile.h"

namespace kestra {

struct PreviewOptions {
    PaperKind paper = PaperKind::Letter;
    // Forces a language instead of the one recognised from the definition.
    std::optional<PrinterLanguage> language;
    // With the PLAIN definition (none given), recognise the language from
    // the stream itself.
    bool guessFromStream = false;
};

// The laid-out pages of a job, all in memory (a job of a form; the tests).
PrintedJob previewJob(std::span<const uint8_t> stream, const PrinterProfile& profile,
                      const PreviewOptions& options);

// Lays out a job page by page into `pdf`, one page in memory at a time
// (layOutJob). The report has the number of pages, not the pages. Throws
// PreviewError: a job of more than MaxPreviewPages pages before any page
// is added.
PrintedJob previewJobInto(JobSource& stream, const PrinterProfile& profile,
                          const PreviewOptions& options, PdfWriter& pdf);

// The PDF of a job.
std::vector<uint8_t> printToPdf(std::span<const uint8_t> stream, const PrinterProfile& profile,
                                const PreviewOptions& options, const PreviewFonts& fonts);

// Writes `pdf` to `path` through a temporary file beside it (part_file.h),
// so a viewer watching the file never reads half of one. Throws
// PreviewError.
void writePdfFile(const std::string& path, const std::vector<uint8_t>& pdf);

// A job read from a file, or from standard input ("-"); standard input that
// cannot be read twice (a pipe, a terminal) is first copied to an unnamed
// temporary file. Throws PreviewError when the input cannot be read or is
// longer than `limit` bytes, before any of it is laid out.
class FileSource : public JobSource {
  public:
    FileSource(const std::string& name, size_t limit);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    size_t read(std::span<uint8_t> buffer) override;
    void rewind() override;

  private:
    void open(size_t limit);
    std::string name_;
    int fd_ = -1;
    bool owned_ = false;
};

}  // namespace kestra
