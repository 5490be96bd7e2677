// A print job of the open form, as the command bar starts it once the print
// options were confirmed: the row lengths are recomputed, the job is titled
// with the form's file name (the name a print queue shows), the print engine
// sends the form to the printer port with the keyboard checked before every
// cell (Esc stops the job, any other key is discarded), and a printer error
// shows the printer error notice with the port's cause. The caller redraws
// the command bar afterwards in every case.
#pragma once

#include <string>

#include "models/form/form_document.h"
#include "models/print/print_engine.h"
#include "models/print/printer_profile.h"
#include "platform/printer/printer_port.h"
#include "screen/task.h"
#include "screens/dialogs/ui.h"

namespace kestra {

// The name a job of `doc` is shown under: the file it was last loaded from
// or saved as, else its base name and extension, else "New Form".
std::string jobTitle(const FormDocument& doc);

// Prints `doc` with the active definition `profile` through `port`. Returns
// how the job ended; after a printer error the notice has been shown (on
// ui's screen, by the error handler) and a key taken.
Task<PrintOutcome> printOpenForm(Ui ui, PrinterPort& port, const PrinterProfile& profile,
                                 FormDocument& doc);

}  // namespace kestra
