// The printer port that prints into a PDF: it collects a job's bytes and at
// the end of the job lays them out with the printer definition in use then
// (the user may pick another one between jobs) and writes the PDF. The
// jobs of one run of the program are pages of one file: the first job
// replaces whatever file was there, each later one adds its pages.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "models/preview/pdf_renderer.h"
#include "models/preview/printed_page.h"
#include "models/print/printer_profile.h"
#include "platform/printer/printer_port.h"

namespace kestra {

// "a4" or "letter", in any case.
std::optional<PaperKind> paperFromName(std::string_view name);

// The paper the system prints on: $PAPERSIZE, else the first word of
// /etc/papersize (the Debian convention), else US Letter.
PaperKind systemPaper();

// The definition the next job is laid out with.
using ProfileSource = std::function<PrinterProfile()>;

// Failures (the PDF cannot be written) are the device fault of the port
// (DosError 25), as for any printer that does not take its job.
std::unique_ptr<PrinterPort> makePdfPrinterPort(std::string path, ProfileSource profile,
                                                PaperKind paper,
                                                std::shared_ptr<const PreviewFonts> fonts);

}  // namespace kestra
