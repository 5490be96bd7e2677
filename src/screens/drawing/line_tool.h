// DRAW LINES (Ctrl+F5) and DUPLICATE (Ctrl+F6): one key loop that lays a
// character into every cell the cursor leaves as the user steers it with
// the arrow keys.
//
// DRAW LINES lays box characters chosen by the junction rules
// (form/junctions.h), so that a new line joins the lines around it with a
// corner, tee or cross; DUPLICATE lays copies of the current character in
// its own style. E erases (blanks), P pauses (the editor's own moves, and
// Shift+Enter picks up the character under the cursor), R resumes; S and D
// choose single or double lines. Both work on masters and while a form is
// filled in, where the master's text is protected. The form is changed
// first (form/line_step.h); the painter then shows the changed cells.
#pragma once

#include "models/form/line_step.h"
#include "screen/task.h"
#include "screens/dialogs/ui.h"
#include "screens/editor/editor_view.h"

namespace kestra {

// Runs the tool until Esc or a tool key (Ctrl+F1 to Ctrl+F7), which is
// given back for the editor to run next (NoPendingCommand after Esc). In a
// Double Width style the tool is refused with a notice on the status line.
// The editor's colours are those of before the tool afterwards.
Task<int> runLineTool(Ui ui, EditorView view, LineTool tool);

}  // namespace kestra
