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

// The laid-out pages of a job.
PrintedJob previewJob(std::span<const uint8_t> stream, const PrinterProfile& profile,
                      const PreviewOptions& options);

// The PDF of a job.
std::vector<uint8_t> printToPdf(std::span<const uint8_t> stream, const PrinterProfile& profile,
                                const PreviewOptions& options, const PreviewFonts& fonts);

// Writes `pdf` to `path` through a temporary file beside it, so a viewer
// watching the file never reads half of one. Throws PreviewError.
void writePdfFile(const std::string& path, const std::vector<uint8_t>& pdf);

}  // namespace kestra
