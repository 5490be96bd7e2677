// The CUPS client: one complete job handed to the system's spooler through
// libcups. A library of its own, so that only what prints through CUPS links
// libcups: kestra-fill and the tests directly, the program through the print
// plug-in (print_plugin.h).
#pragma once

#include "platform/printer/printer_port.h"

namespace kestra {

// Sends `job` as one raw job (application/vnd.cups-raw, so CUPS changes
// nothing) to the destination CUPS chooses (LPDEST, PRINTER, lpoptions, the
// server's default). No server, no destination or a refused job is a device
// fault (DosError 25) whose detail names the cause. A SpoolSubmit.
void submitCupsJob(const SpoolJob& job);

}  // namespace kestra
