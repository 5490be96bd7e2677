// The print engine: one print job of a form to the printer port, as raw
// printer bytes built from the form's cells and the active printer profile.
//
// A job sends the profile's start strings (init codes, print direction,
// pitch) and one reset, then every row's cells from column 1 to the row's
// length: a style change sends the reset sequence and the new style's
// strings, fill-in field positions are underlined (and only they: the
// underline ends at the first cell outside a field and at the end of the
// row's main pass), condensed text is printed in a second pass over the same
// line, and each row ends with CR LF.
// A form feed ends the job. The PLAIN printer receives text only.
//
// The engine is pure: it reads the document and the profile, writes to the
// port and asks the caller's key check before every cell. It does not touch
// the screen; the caller shows notices and redraws.
#pragma once

#include <functional>
#include <string>

#include "models/form/form_document.h"
#include "models/print/printer_profile.h"
#include "platform/printer/printer_port.h"

namespace kestra {

// What the keyboard holds when the engine looks, without waiting.
enum class PendingKey {
    None,   // no key is waiting
    Esc,    // Esc was taken: the job stops
    Other,  // another key was taken; it is discarded and printing goes on
};

// Called before every cell; the caller takes a waiting key, if any, and
// says what it was.
using KeyCheck = std::function<PendingKey()>;

enum class PrintOutcome {
    Completed,     // every row and the form feed were sent
    Cancelled,     // Esc: the init codes and CR LF were sent instead of the rest
    PrinterError,  // the port failed; nothing was sent after the failure
};

struct PrintResult {
    PrintOutcome outcome = PrintOutcome::Completed;
    int errorCode = 0;   // PrinterError: the port's code (24, 25 or 27)
    std::string detail;  // PrinterError: the port's short reason; empty when it gave none
    // Completed or Cancelled: what the port says of a job it handed over
    // but that is not printed yet ("Queued on office"); usually empty.
    std::string note;
};

// Prints `doc` on the printer `profile` describes through `port`.
//
// The row lengths are taken from doc.rowLength as they stand: the caller
// recomputes them first (doc.recomputeRowLengths(), the job's first step),
// so the engine needs no mutable document. A row length is never read
// beyond the form's width.
//
// When the job has been completed or cancelled with Esc, port.endJob() is
// called once (a spooler hands the job over then, and follows it for a few
// seconds at most). After a printer error
// (a DosError from send() or endJob()) port.abandonJob() is called instead
// and no further byte is sent: the failed job must not reach a spooler's
// queue, neither alone nor at the head of the next job.
PrintResult printForm(const FormDocument& doc, const PrinterProfile& profile, PrinterPort& port,
                      const KeyCheck& keyCheck);

}  // namespace kestra
