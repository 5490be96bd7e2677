// Printing and previewing copies from many requests at once, on the port
// the program itself prints to: a PDF that KESTRA_LPT1 names (the jobs
// become its pages, as in the program), the file or device KESTRA_LPT1
// names, else CUPS. A file, a device and the PDF take one job at a time;
// CUPS takes each job on a connection of its own, so a job followed to its
// end holds up no other.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "models/form/form_document.h"
#include "models/preview/pdf_renderer.h"
#include "models/print/print_engine.h"
#include "models/print/printer_profile.h"
#include "platform/printer/printer_port.h"

namespace kestra {

class CopyPrinter {
  public:
    // `lpt` is KESTRA_LPT1's value ("" when unset); `fonts` lays out
    // previews (and a PDF port's pages). Throws PreviewError when a PDF is
    // named and cannot be made.
    CopyPrinter(std::string lpt, std::shared_ptr<const PreviewFonts> fonts);

    // One job of `copy` on the printer `profile` describes, titled `title`
    // in a print queue.
    PrintResult print(FormDocument& copy, const PrinterProfile& profile, const std::string& title);

    // The PDF of the pages that printer would print for `copy`. Throws
    // PreviewError.
    std::vector<uint8_t> preview(FormDocument& copy, const PrinterProfile& profile);

    // Where jobs go, for the start-up message.
    std::string destination() const;

  private:
    std::string lpt_;
    std::shared_ptr<const PreviewFonts> fonts_;
    std::mutex portMutex_;  // one job at a time on a file, a device or the PDF
    std::unique_ptr<PrinterPort> pdfPort_;
    PrinterProfile pdfProfile_;  // the profile of the PDF port's job in progress
    std::mutex previewMutex_;    // the font faces are drawn with by one thread at a time
};

}  // namespace kestra
