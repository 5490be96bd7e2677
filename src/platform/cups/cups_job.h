// The CUPS client: the destination a job goes to and what it takes (the
// printer's own bytes or printed pages), and one job handed over and
// followed until the printer has it, it waits in a busy queue, or it
// failed. A library of its own, so that only what prints through CUPS
// links libcups: kestra-fill and the tests directly, the program through
// the print plug-in (print_plugin.h). The pages themselves are laid out
// above it (models/preview/cups_pages.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/printer/printer_port.h"

namespace kestra {

// What a job is sent to CUPS as: the print engine's bytes unchanged (a
// raw job, for a queue that hands them to the printer as they are) or the
// pages as the printer would print them, as a PDF.
enum class CupsFormat { Raw, Pdf };

// A paper size in hundredths of a millimetre, as CUPS gives media sizes.
struct CupsMedia {
    int width = 0;
    int length = 0;
};

struct CupsDestination {
    std::string name;
    // True for a queue with a driver or a driverless printer, which
    // wants pages; false for a raw queue ("Local Raw Printer"), which
    // passes the bytes to a character printer unchanged.
    bool wantsPages = false;
    // The destination's default media, when CUPS names one.
    std::optional<CupsMedia> media;
    // Why there is no destination to print to ("No default printer in
    // CUPS", "CUPS printer office is paused"); empty when there is one.
    std::string failure;
};

// The destination CUPS chooses (LPDEST, PRINTER, lpoptions, the server's
// default), from the server CUPS_SERVER or client.conf names now. A queue
// that is paused or does not accept jobs is a failure.
CupsDestination findCupsDestination();

enum class CupsJobState {
    Printed,  // the printer has the job (completed, or being printed)
    Queued,   // the job waits behind others in a busy queue
    Failed,   // refused or stopped; the job was cancelled
};

struct CupsJobResult {
    CupsJobState state = CupsJobState::Failed;
    // Failed: the reason in a few words ("CUPS: Unable to add document to
    // print job."); Queued: where it waits ("Queued on office").
    std::string detail;
    int jobId = 0;
};

// Hands `document` to `destination` as one job titled `title`, then
// follows it for a few seconds at most: a job completed or being printed
// is Printed; one waiting while the printer works on another job is
// Queued; a document refused by the printer, a job CUPS aborts or stops,
// or a queue that stops is Failed, and the job is cancelled (also at a
// network printer that kept it), so it never holds up the next one.
CupsJobResult submitCupsJob(const CupsDestination& destination, std::span<const uint8_t> document,
                            const std::string& title, CupsFormat format);

// A spooler's submit (printer_port.h) that sends every job's bytes
// unchanged, as a raw job, to the destination CUPS chooses, whatever it
// is: what a raw queue gets, or any queue when the user asks for raw.
// Throws DosError 25 with the reason when there is no destination or the
// job fails; returns the note of a queued job.
std::string submitRawCupsJob(const SpoolJob& job);

}  // namespace kestra
