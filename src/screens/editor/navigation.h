// The editor's navigation and editing keys among the extended keys: the
// jump keys, Home and End, Del and Ins, the character-set keys, the arrows
// and the view moves. The editor's dispatch hands every extended key it has
// not used to navigationKey, and the drawing tools hand it their navigation
// keys the same way.
#pragma once

#include "screens/editor/editor_view.h"

namespace kestra {

// Carries out the extended key `press` (with the shift state it came with);
// keys that mean nothing here are ignored.
void navigationKey(EditorView view, const DosKey& press);

}  // namespace kestra
