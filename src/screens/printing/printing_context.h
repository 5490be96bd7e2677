// The printer in use: the active definition with the print dialog's choices,
// and the port the print jobs go to; the context of the printing screens.
#pragma once

#include "models/print/printer_profile.h"
#include "platform/printer/printer_port.h"
#include "screens/files/files_context.h"

namespace kestra {

struct PrintingContext : FilesContext {
    PrintingContext(Console& console, DosFileSystem& dosFs, PrinterPort& port)
        : FilesContext(console, dosFs), printer(port) {}

    PrinterPort& printer;
    // The definition named by settings.printerFile once it is loaded (the
    // plain printer until then).
    PrinterProfile printerProfile;
};

}  // namespace kestra
