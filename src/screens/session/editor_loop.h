// The form editor as a screen: entry, the loop over its keys with their
// dispatch order, and the tool keys with the tool each tool was left with.
//
// The editor works on the form in EditorContext::doc in the use given by
// EditorContext::formMode (FillIn, or master editing for NewMaster /
// EditMaster). Rows 1..23 of the editor page show the view (editor/view.h),
// rows 24 and 25 the status area (editor/prompts.h).
#pragma once

#include "screen/task.h"
#include "screens/editor/editor_context.h"

namespace kestra {

// Starts editing the form now in the context (set up by the open or new
// flow, with its view already drawn): resets the editor state, shows the
// status bar and runs editorLoop(). Returns when Esc leaves the loop.
Task<void> enterEditor(EditorContext& ec);

// The key loop; returns on Esc with the cursor hidden, the underline shape
// and insert mode off. Entering it again (the open form's session going
// back to editing from the command bar, after showPrompt(CurrentBar)) keeps
// cursor, view, style and modes.
Task<void> editorLoop(EditorContext& ec);

// Carries out the extended key `press`.
Task<void> dispatchExtendedKey(EditorContext& ec, const DosKey& press);

}  // namespace kestra
