// DRAW GRID (Ctrl+F4): a ruled table in one go, on master forms only.
//
// The cursor cell is the anchor, the table's top-left corner, and gets the
// first marker ("*" in white). Along the anchor row the user marks the
// columns where vertical rules stand (the last one is the right edge); down
// the anchor column, the "left column", the rows where horizontal rules
// stand (the last one is the bottom). End draws the frame, the rules, the
// tees and the crossings with the current line kind's box characters
// (form/grid.h); Esc takes every marker away again. While the tool runs the
// editor is in grid mode: the status area shows the DRAW GRID prompt and a
// typed key stores a marker (editor/typing.h).
#pragma once

#include "screen/task.h"
#include "screens/dialogs/ui.h"
#include "screens/editor/editor_view.h"

namespace kestra {

// Runs the tool from the cursor cell until End, Esc or a tool key (Ctrl+F1
// to Ctrl+F7), which removes the markers as Esc does and is given back for
// the editor to run next (NoPendingCommand after End and Esc). Grid mode is
// off afterwards.
Task<int> runGridTool(Ui ui, EditorView view);

}  // namespace kestra
