// The tool keys of the editor: Ctrl+F1 to Ctrl+F7 start a drawing tool. A
// tool is a screen of its own that the editor awaits; a tool key pressed
// inside a tool ends it and is what the tool gives back: the editor's
// pending command, which it runs at once.
#pragma once

#include "platform/terminal/keys.h"
#include "screen/task.h"
#include "screens/drawing/editing_ui.h"

namespace kestra {

// Ctrl+F1 to Ctrl+F7 (extended key codes).
inline bool isToolKey(int code) {
    return code >= Scan::CtrlF1 && code <= Scan::CtrlF7;
}

// The pending command a tool gives back when it was left by its own keys
// (End, Esc), not by a tool key.
inline constexpr int NoPendingCommand = 0;

// Runs the tool of `code` (an extended key code; DRAW GRID on masters
// only). Gives the tool key the tool was left with, for the editor to run
// next, or NoPendingCommand (also when `code` starts no tool).
Task<int> runToolForKey(EditingUi tools, int code);

}  // namespace kestra
