// What the printing screens work with: the file list's parts (the printer
// list is a file list) with the printer in use, that is the port the print
// jobs go to and the active definition with the print dialog's choices.
#pragma once

#include "models/print/printer_profile.h"
#include "platform/printer/printer_port.h"
#include "screens/files/files_ui.h"

namespace kestra {

struct PrintingUi {
    FilesUi files;
    PrinterPort& printer;
    // The definition named by settings.printerFile once it is loaded (the
    // plain printer until then).
    PrinterProfile& printerProfile;
};

}  // namespace kestra
