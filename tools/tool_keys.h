// The tool keys of the editor: Ctrl+F1 to Ctrl+F7 start a drawing tool. A
// tool runs its own key loop; a tool key pressed inside a tool ends it and
// is left in EditorState::pendingCommand, which the editor runs at once.
#pragma once

#include "editor/editor_context.h"

namespace kestra {

// True when `code` (an extended key code) is a tool key; the tool has then
// run and returned.
bool runToolForKey(EditorContext& ec, int code);

}  // namespace kestra
