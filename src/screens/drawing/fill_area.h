// FILL AREA (Ctrl+F7): the blank cells of a highlighted rectangle get the
// current character in its own style.
#pragma once

#include "screen/task.h"
#include "screens/drawing/editing_ui.h"

namespace kestra {

// Runs FILL AREA. Refused with a message while a double-width style is
// current. Insert mode is off when it is called. Gives the tool key that
// left the highlighting, to be run next, or NoPendingCommand.
Task<int> runFillArea(EditingUi tools);

}  // namespace kestra
