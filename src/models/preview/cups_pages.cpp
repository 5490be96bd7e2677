/*
 * Hands a spooled print job to CUPS, either as its raw bytes or as a PDF of the pages it would
 * print. For the PDF the job is laid out on A4 or Letter, and each page is then shrunk where
 * needed to fit the destination's sheet. Failures met on the PDF path, from fonts and layout to
 * the submission, are thrown as device faults.
 */
#include "models/preview/cups_pages.h"

#include <algorithm>
#include <cstdlib>

#include "models/preview/pdf_printer_port.h"
#include "models/preview/print_preview.h"
#include "models/print/printer_definition.h"
#include "platform/dos/dos.h"

namespace kestra {

namespace {

// CUPS gives sizes in hundredths of a millimetre.
constexpr int64_t MediaUnitsPerInch = 2540;

// The layout paper nearest to a media size: the preview lays out on A4 or
// Letter, and the page is fitted to the real sheet afterwards.
PaperKind layoutPaperFor(const std::optional<CupsMedia>& media, PaperKind fallback) {
    if (!media) return fallback;
    const int32_t width = paperOfMedia(*media).width;
    // Only the widths are compared, and a tie goes to Letter. An A5 sheet, 148 mm wide, is nearer
    // to A4.
    return std::abs(width - A4Paper.width) < std::abs(width - LetterPaper.width)
               ? PaperKind::A4
               : PaperKind::Letter;
}

// The product is formed in 64 bits, where it cannot overflow, and before the division, since a
// ratio below one would otherwise truncate to 0.
int32_t scaled(int32_t value, int64_t numerator, int64_t denominator) {
    return static_cast<int32_t>(static_cast<int64_t>(value) * numerator / denominator);
}

}  // namespace

PaperSize paperOfMedia(const CupsMedia& media) {
    return {static_cast<int32_t>(int64_t{media.width} * UnitsPerInch / MediaUnitsPerInch),
            static_cast<int32_t>(int64_t{media.length} * UnitsPerInch / MediaUnitsPerInch)};
}

PrintedPage fitToPaper(PrintedPage page, PaperSize paper) {
    if (paper.width <= 0 || paper.length <= 0) return page;
    PaperSize sheet = paper;
    // A landscape page turns a portrait sheet on its side rather than being shrunk to the sheet's
    // short edge.
    if (page.paper.width > page.paper.length && paper.width < paper.length)
        sheet = {paper.length, paper.width};
    // The scale as the smaller of the two ratios, never above one.
    int64_t numerator = 1, denominator = 1;
    if (page.paper.width > sheet.width) {
        numerator = sheet.width;
        denominator = page.paper.width;
    }
    // Compares the two ratios by cross-multiplying, without fractions. For a page of 100 x 200 on
    // a sheet of 80 x 100 the width gives 80/100; then 100 * 100 < 80 * 200, so the length's
    // 100/200 replaces it.
    if (page.paper.length > sheet.length &&
        int64_t{sheet.length} * denominator < numerator * int64_t{page.paper.length}) {
        numerator = sheet.length;
        denominator = page.paper.length;
    }
    if (numerator != denominator) {
        for (PrintedChar& c : page.chars) {
            c.x = scaled(c.x, numerator, denominator);
            c.top = scaled(c.top, numerator, denominator);
            c.width = scaled(c.width, numerator, denominator);
            c.height = scaled(c.height, numerator, denominator);
            c.em = scaled(c.em, numerator, denominator);
        }
    }
    page.paper = sheet;
    return page;
}

std::vector<uint8_t> cupsPages(std::span<const uint8_t> job, const PrinterProfile& profile,
                               const std::optional<CupsMedia>& media, PaperKind fallback,
                               const PreviewFonts& fonts) {
    PreviewOptions options;
    options.paper = layoutPaperFor(media, fallback);
    const PaperSize paper = media ? paperOfMedia(*media) : paperSize(options.paper);
    const PrintedJob laidOut = previewJob(job, profile, options);
    PdfWriter pdf(fonts);
    for (const PrintedPage& page : laidOut.pages) pdf.addPage(fitToPaper(page, paper));
    return pdf.finish(paper);
}

std::string printThroughCups(const SpoolJob& job, CupsSendChoice choice,
                             std::shared_ptr<const PreviewFonts>& fonts) {
    // Raw is settled before the destination is looked up, so a failed lookup cannot stop it here.
    if (choice == CupsSendChoice::Raw) return submitRawCupsJob(job);
    const CupsDestination dest = findCupsDestination();
    if (!dest.failure.empty()) throw DosError(ErrorCodes::DeviceFault, printerDetail(dest.failure));
    const bool pages = choice == CupsSendChoice::Pages || dest.wantsPages;
    if (!pages) return submitRawCupsJob(job);
    std::vector<uint8_t> pdf;
    try {
        // Loaded for the first job that needs pages and kept in the caller's pointer. If loading
        // throws, the pointer stays null and the next such job tries again.
        if (!fonts) fonts = PreviewFonts::load();
        pdf = cupsPages(job.bytes, profileFromDefinitionStrings(job.definition), dest.media,
                        systemPaper(), *fonts);
    } catch (const PreviewError& e) {
        throw DosError(ErrorCodes::DeviceFault, printerDetail("Pages not made: " + e.reason));
    }
    const CupsJobResult r = submitCupsJob(dest, pdf, job.title, CupsFormat::Pdf);
    if (r.state == CupsJobState::Failed)
        throw DosError(ErrorCodes::DeviceFault, printerDetail(r.detail));
    return r.state == CupsJobState::Queued ? r.detail : std::string();
}

SpoolSubmit cupsSubmit(CupsSendChoice choice) {
    // The outer pointer gives copies of the returned callable one common font slot, so fonts
    // loaded through one copy serve the others.
    auto fonts = std::make_shared<std::shared_ptr<const PreviewFonts>>();
    return [choice, fonts](const SpoolJob& job) { return printThroughCups(job, choice, *fonts); };
}

}  // namespace kestra
