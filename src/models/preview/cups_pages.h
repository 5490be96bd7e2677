// The printed pages for a printer that cannot take a character printer's
// bytes: a CUPS queue with a driver, or a driverless printer, is sent the
// job laid out as the character printer would print it, as a PDF on the
// destination's paper. A raw queue (a character printer on USB or a
// parallel port) still gets the bytes unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "models/preview/pdf_renderer.h"
#include "models/preview/printed_page.h"
#include "models/print/printer_profile.h"
#include "platform/cups/cups_job.h"
#include "platform/printer/printer_port.h"

namespace kestra {

// A CUPS media size in the preview's units.
PaperSize paperOfMedia(const CupsMedia& media);

// `page` put on `paper`: as it stands when it fits; a page wider than it
// is long (the wide-carriage fanfold of a wide job) goes on the sheet
// turned to landscape; whatever still does not fit is scaled down evenly
// from the top left corner, so nothing is ever cut off.
PrintedPage fitToPaper(PrintedPage page, PaperSize paper);

// The PDF a CUPS destination is sent for a job made with `profile`: laid
// out on the destination's default media when it names one (else on
// `fallback`, the system's paper) and fitted to it. An empty job gives one
// blank sheet. Throws PreviewError.
std::vector<uint8_t> cupsPages(std::span<const uint8_t> job, const PrinterProfile& profile,
                               const std::optional<CupsMedia>& media, PaperKind fallback,
                               const PreviewFonts& fonts);

// One complete job through CUPS: the destination CUPS chooses is sent the
// job's bytes unchanged when it is a raw queue, else the pages laid out
// with the job's definition (on the system's paper when CUPS names no
// media), unless `choice` forces either way; then the job is followed.
// Throws DosError 25 with the reason when there is no destination, the
// queue is paused or rejects jobs, the pages cannot be made, or the job is
// refused, aborted or stopped; returns "Queued on NAME" for a job waiting
// in a busy queue, else "".
std::string printThroughCups(const SpoolJob& job, CupsSendChoice choice,
                             std::shared_ptr<const PreviewFonts>& fonts);

// printThroughCups as a spooler's submit, `choice` bound; the fonts are
// loaded for the first job that needs pages and kept.
SpoolSubmit cupsSubmit(CupsSendChoice choice = CupsSendChoice::Auto);

}  // namespace kestra
