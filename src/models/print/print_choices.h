// The print options a user changes before a job: the pitch step and the
// print direction, kept in the active PrinterProfile until another printer
// definition is loaded (the direction survives even that).
#pragma once

#include "models/print/printer_profile.h"

namespace kestra {

// The next pitch step (Up and Down both step forward): 10, 12, 15 CPI, no
// pitch command, then 10 again. 12 and 15 CPI are skipped when the
// definition has no string for them; 10 CPI is offered even when its string
// is empty. Sets pitchStep, pitchLabel ("  10", "  12", "  15", " Off") and
// pendingPitch together. The PLAIN printer always stays at " Off" with no
// pitch string.
void nextPitchStep(PrinterProfile& profile);

// Switches between unidirectional and bidirectional printing.
void toggleDirection(PrinterProfile& profile);

}  // namespace kestra
