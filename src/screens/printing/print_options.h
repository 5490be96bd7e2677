// The print options dialog: one line on row 25 of the editor screen, over
// the command bar, where the user chooses the print direction and the pitch
// before a form is printed.
//
// Layout, row 25 from column 15: " PRINT " (light cyan on magenta), then on
// brown: a left half block, " Cursor Keys Change Mode ", a left half block,
// a blank, the left and right arrows, the direction " Uni" or "  Bi" (columns
// 52 to 55, light cyan), "-Directional ", a left half block, the up and down
// arrows, the pitch label (columns 72 to 75, light cyan) and " CPI" up to
// column 79. Columns 1 to 14 and 80 keep what the command bar left there.
//
// The choices live in the active PrinterProfile: they hold for every job
// until another definition is loaded, and the direction even then.
#pragma once

#include "models/print/printer_profile.h"
#include "screen/task.h"
#include "screens/dialogs/ui.h"

namespace kestra {

enum class PrintChoice { Confirmed, Cancelled };

// Shows the dialog on ui's screen and waits; the choices change `profile`.
// Left and Right toggle the direction; Up and Down both step the pitch
// forward (10, 12, 15 CPI, off, as the definition offers them); Alt+H shows
// the dialog's help; other keys are ignored.
// Enter, P or p confirm: the blinking "PRINTING" line replaces columns 15 to
// 47 and Confirmed is returned (the caller starts the job). Esc cancels.
Task<PrintChoice> printOptions(Ui ui, PrinterProfile& profile);

}  // namespace kestra
