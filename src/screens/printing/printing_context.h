// The printing layer's context while the screens move to the parts they
// use: it owns the active definition and gives a PrintingUi for itself.
#pragma once

#include "models/print/printer_profile.h"
#include "platform/printer/printer_port.h"
#include "screens/files/files_context.h"
#include "screens/printing/printing_ui.h"

namespace kestra {

struct PrintingContext : FilesContext {
    PrintingContext(Console& console, DosFileSystem& dosFs, PrinterPort& port)
        : FilesContext(console, dosFs), printer(port) {}

    PrinterPort& printer;
    // The definition named by settings.printerFile once it is loaded (the
    // plain printer until then).
    PrinterProfile printerProfile;

    operator PrintingUi() { return PrintingUi{*this, printer, printerProfile}; }
};

}  // namespace kestra
