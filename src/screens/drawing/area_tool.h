// The area tool: MOVE, COPY and ERASE of a block of cells (Ctrl+F1, F2,
// F3), and the highlighting that FILL AREA uses.
//
// The user first highlights a rectangle: its top-left corner (the anchor)
// is the cursor cell on entry, and the rectangle follows the cursor right
// and down with the arrow keys (form/block_ops.h). End finishes the
// highlighting: ERASE clears the block; MOVE and COPY go on to placing,
// where each Insert moves or copies the block, as it now stands, to the
// cursor cell as its new top-left corner, until End. Esc leaves at once; a
// tool key (Ctrl+F1 to Ctrl+F7) leaves as Esc does and is given back for
// the editor to run.
#pragma once

#include "screen/task.h"
#include "screens/drawing/editing_ui.h"
#include "screens/drawing/tool_keys.h"
#include "screens/editor/editor_state.h"

namespace kestra {

// How a run of the area tool ended: with End (finished), or with Esc or a
// tool key (not finished; the tool key is the pending command).
struct AreaEnd {
    bool finished = false;
    int pendingCommand = NoPendingCommand;
};

// Runs the tool with `operation` (Move, Copy, Erase, or Fill for FILL
// AREA, which returns once End has ended the highlighting and leaves the
// rectangle in EditorState::area with the phase still set). Insert mode is
// off when it is called.
Task<AreaEnd> runAreaTool(EditingUi tools, AreaOperation operation);

}  // namespace kestra
