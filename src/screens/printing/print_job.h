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
#include "screen/task.h"
#include "screens/printing/printing_context.h"

namespace kestra {

// The name a job of `doc` is shown under: the file it was last loaded from
// or saved as, else its base name and extension, else "New Form".
std::string jobTitle(const FormDocument& doc);

// Prints `doc` on the active printer through the context's port. Returns
// how the job ended; after a printer error the notice has been shown and a
// key taken.
Task<PrintOutcome> printOpenForm(PrintingContext& pc, FormDocument& doc);

}  // namespace kestra
