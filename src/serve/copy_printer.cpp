// Printing and previewing copies.
#include "serve/copy_printer.h"

#include "models/batch/copies.h"
#include "models/preview/cups_pages.h"
#include "models/preview/pdf_printer_port.h"
#include "models/preview/print_preview.h"
#include "models/print/printer_definition.h"

namespace kestra {

CopyPrinter::CopyPrinter(std::string lpt, std::shared_ptr<const PreviewFonts> fonts)
    : lpt_(std::move(lpt)), fonts_(std::move(fonts)) {
    // The callback reads pdfProfile_ when the port calls it, so print can change the printer from
    // job to job. It holds `this`; the mutex members already keep a CopyPrinter from being copied
    // or moved.
    if (namesPdfFile(lpt_))
        pdfPort_ = makePdfPrinterPort(
            lpt_, [this] { return pdfProfile_; }, systemPaper(), fonts_);
}

PrintResult CopyPrinter::print(FormDocument& copy, const PrinterProfile& profile,
                               const std::string& title) {
    // The program's own port: KESTRA_LPT1's file or device, else CUPS,
    // which gets the definition along for a queue that takes pages (or the
    // bytes, as KESTRA_CUPS chooses).
    const auto hostPort = [&profile] {
        return makeHostPrinterPort(
            cupsSubmit(cupsSendChoiceFromEnvironment().value_or(CupsSendChoice::Auto)),
            [&profile] { return definitionStrings(profile); });
    };
    // Without a named file or device the port is local to this call and no lock is taken.
    if (lpt_.empty()) {
        std::unique_ptr<PrinterPort> port = hostPort();
        return printCopy(copy, profile, *port, title);
    }
    std::lock_guard lock(portMutex_);
    if (pdfPort_) {
        // The PDF's pages are drawn with the same fonts as previews, so both locks are needed,
        // portMutex_ first. preview takes just previewMutex_, so the two cannot wait on each
        // other.
        std::lock_guard fontsLock(previewMutex_);
        pdfProfile_ = profile;
        return printCopy(copy, profile, *pdfPort_, title);
    }
    std::unique_ptr<PrinterPort> port = hostPort();
    return printCopy(copy, profile, *port, title);
}

std::vector<uint8_t> CopyPrinter::preview(FormDocument& copy, const PrinterProfile& profile) {
    MemoryPrinterPort job;
    printCopy(copy, profile, job, "preview");
    PreviewOptions options;
    options.paper = systemPaper();
    // The job is printed into local memory before the lock; just the drawing waits for other
    // threads.
    std::lock_guard lock(previewMutex_);
    return printToPdf(job.bytes, profile, options, *fonts_);
}

std::string CopyPrinter::destination() const {
    if (lpt_.empty()) return "CUPS";
    return (pdfPort_ ? "the PDF " : "") + lpt_;
}

}  // namespace kestra
