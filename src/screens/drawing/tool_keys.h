// The tool keys of the editor: Ctrl+F1 to Ctrl+F7 start a drawing tool. A
// tool is a screen of its own that the editor awaits; a tool key pressed
// inside a tool ends it and is left in EditorState::pendingCommand, which
// the editor runs at once.
#pragma once

#include "platform/terminal/keys.h"
#include "screen/task.h"
#include "screens/editor/editor_context.h"

namespace kestra {

// Ctrl+F1 to Ctrl+F7 (extended key codes).
inline bool isToolKey(int code) {
    return code >= Scan::CtrlF1 && code <= Scan::CtrlF7;
}

// True when `code` (an extended key code) is a tool key; the tool has then
// run and returned.
Task<bool> runToolForKey(EditorContext& ec, int code);

}  // namespace kestra
