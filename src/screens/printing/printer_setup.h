// Loading the printer definition the settings name, writing the settings
// file, and the notice for a definition that cannot be used.
#pragma once

#include "models/print/printer_profile.h"
#include "platform/dos/dos.h"
#include "screen/screen.h"
#include "screen/task.h"
#include "screens/dialogs/ui.h"

namespace kestra {

// Loads the definition named by settings.printerFile from the start-up
// directory (nothing is read for "PLAIN   .PRT") and installs it as
// `profile`. The name comes from a file anyone can edit: only a plain 8.3
// name is opened.
// Throws DosError when the file cannot be read (53 when it does not exist or
// the name is no 8.3 name) and DamagedDefinition; the active profile is
// unchanged then.
void loadPrinterDefinition(const DosFileSystem& dos, const PathState& paths,
                           const AppSettings& settings, PrinterProfile& profile);

// Writes the settings file of the start-up directory with settings.printerFile.
// Throws DosError.
void writeSettings(DosFileSystem& dos, const PathState& paths, const AppSettings& settings);

// The notice for a damaged definition, laid out as the notice for a missing
// one: the screen cleared, "File  " + name + "  Is Damaged" on row 10,
// "Defaulting to PLAIN PRINTER" on row 12 (red on black), "Any Key to
// Continue" on row 24 in dark grey; alert beep; one key. Then the settings
// name the PLAIN printer and `profile` is the PLAIN profile. The caller
// rewrites the settings file, so the damaged file is not named at the next
// start.
Task<void> showDamagedDefinitionNotice(Screen& s, AppSettings& settings, PrinterProfile& profile);

}  // namespace kestra
