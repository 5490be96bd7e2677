// Start-up: from the display check to the main menu, and the settings file
// KS.INI (one line: the printer definition's 12-character list-cell name,
// CR LF, then 0x1A).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestra {

struct Program;

// Runs the whole start-up sequence and then the main menu; never returns
// (the program ends through endProgram).
[[noreturn]] void startup(Program& p);

void checkDisplay(Program& p);
void initPaths(Program& p);
// Reads KS.INI into settings.printerFile; a missing file goes to the
// handler (notice 1). Throws DosError for the caller's recovery.
void readSettings(Program& p);
// Creates KS.INI anew with settings.printerFile. Throws DosError.
void writeSettings(Program& p);
// Reads the definition named by settings.printerFile (nothing for PLAIN).
// Throws DosError 53 for a missing file.
void loadPrinterDefinition(Program& p);

// The first item of a settings file: leading blanks skipped, ending at a
// comma, a line end or 0x1A; inner blanks kept.
std::string firstSettingsItem(const std::vector<uint8_t>& bytes);
// The bytes writeSettings puts on disk.
std::vector<uint8_t> settingsFileBytes(const std::string& printerFile);

}  // namespace kestra
