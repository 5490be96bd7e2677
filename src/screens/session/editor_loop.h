// The form editor as a screen: entry, the loop over its keys with their
// dispatch order, and the tool keys with the tool each tool was left with.
//
// The editor works on the form of its view (EditorView::doc) in the use
// given by EditorView::formMode (FillIn, or master editing for NewMaster /
// EditMaster). Rows 1..23 of the editor page show the view (editor/view.h),
// rows 24 and 25 the status area (editor/prompts.h).
#pragma once

#include "screen/task.h"
#include "screens/drawing/editing_ui.h"

namespace kestra {

// Starts editing the form of the view (set up by the open or new flow, with
// its view already drawn): resets the editor state, starts the form's edit
// history, marks a form open (`formOpen`), shows the status bar and runs
// editorLoop(). Returns when Esc leaves the loop.
Task<void> enterEditor(EditingUi ed, bool& formOpen);

// The editor's keys; returns on Esc with the cursor hidden, the underline shape
// and insert mode off. Entering it again (the open form's session going
// back to editing from the command bar, after showPrompt(CurrentBar)) keeps
// cursor, view, style and modes.
Task<void> editorLoop(EditingUi ed);

// Carries out the extended key `press`.
Task<void> dispatchExtendedKey(EditingUi ed, const DosKey& press);

}  // namespace kestra
