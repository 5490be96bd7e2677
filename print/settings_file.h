// The settings file KS.INI in the start-up directory: one line, the printer
// definition's 12-character list-cell name ("EPSONFX .PRT"), CR LF, then
// 0x1A. It names the printer in use, so it lives beside the definitions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace kestra {

inline constexpr const char* SettingsFileName = "KS.INI";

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

}  // namespace kestra
