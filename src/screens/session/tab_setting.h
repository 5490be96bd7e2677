// The tab-setting screen of the command bar's T.
#pragma once

#include "screen/task.h"
#include "screens/drawing/editing_ui.h"

namespace kestra {

// Remembers the current style, shows the " SET TABS " prompt and the
// highlighted stops, runs the editor loop in tab-setting mode until Esc,
// then removes the highlight, redraws the view and restores the style. The
// caller shows the command bar again.
Task<void> tabSettingScreen(EditingUi ed);

}  // namespace kestra
