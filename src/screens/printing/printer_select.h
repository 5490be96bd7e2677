// The printer selection screen (Alt-P on the main menu, page 0): the file
// list in its Printers mode shows the ".PRT" files of the start-up directory,
// and a panel to its right shows the active printer and what its definition
// supports.
//
// Panel layout: row 12 from column 41 "Current Printer:  " and the name in a
// 21-character field; row 14 column 48 "Supports:"; the supported styles one
// a row from row 14 at column 59 (21-character fields, down to row 23); the
// key hint on row 25 from column 16.
#pragma once

#include <string>
#include <vector>

#include "models/print/printer_profile.h"
#include "screen/screen.h"
#include "screen/task.h"
#include "screens/files/files_ui.h"

namespace kestra {

inline constexpr int PanelListRow = 14;
inline constexpr int PanelListColumn = 59;
inline constexpr int PanelFieldWidth = 21;

// The rows of the "Supports:" list for a profile: "Normal Print" for PLAIN;
// otherwise "Normal", each supported style, and the pitch row ("10/12/15 CPI"
// as offered) when pitch10 is not empty.
std::vector<std::string> supportedList(const PrinterProfile& profile);

// Draws the panel for the active profile.
void drawPrinterPanel(Screen& s, const PrinterProfile& profile);

// The whole screen: lists the printer definitions, lets the user pick one
// (Enter) until Esc, stores a new choice in the settings file and loads it,
// and returns to the main menu's forms list. It runs the file list in its
// Printers mode (hence the FilesUi) and makes the chosen definition
// `profile`; it sends nothing to a printer.
Task<void> selectPrinter(FilesUi f, PrinterProfile& profile);

}  // namespace kestra
