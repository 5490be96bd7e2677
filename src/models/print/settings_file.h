// The settings file KS.INI in the start-up directory: one line, the printer
// definition's 12-character list-cell name ("EPSONFX .PRT"), CR LF, then
// 0x1A. It names the printer in use, so it lives beside the definitions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "models/print/printer_profile.h"
#include "platform/dos/dos.h"

namespace kestra {

inline constexpr const char* SettingsFileName = "KS.INI";
// The padded name of the built-in printer, as the settings file names it.
inline constexpr const char* PlainPrinterFile = "PLAIN   .PRT";

// The first item of a settings file: leading blanks skipped, ending at a
// comma, a line end or 0x1A; inner blanks kept, trailing blanks dropped.
std::string firstSettingsItem(const std::vector<uint8_t>& bytes);
// The bytes of a settings file naming `printerFile`.
std::vector<uint8_t> settingsFileBytes(const std::string& printerFile);

// The printer file named by the settings file at `dosPath`. Throws DosError
// when the file cannot be read, and 53 (as for a missing file) when it holds
// no name: such a file would name no printer at every start.
std::string readSettingsFile(DosFileSystem& dos, const std::string& dosPath);
// Creates the settings file anew, replacing the file as a whole. Throws
// DosError.
void writeSettingsFile(DosFileSystem& dos, const std::string& dosPath,
                       const std::string& printerFile);

// The definition a settings file names: the PLAIN profile for
// PlainPrinterFile (nothing is read), else the file of that name in the DOS
// directory `directory` (a path ending in its separator). The name comes
// from a file anyone can edit: only a plain 8.3 name is opened. Throws
// DosError (53 also for a name that is no 8.3 name) and DamagedDefinition.
PrinterProfile readNamedDefinition(const DosFileSystem& dos, const std::string& directory,
                                   const std::string& paddedFileName);

}  // namespace kestra
