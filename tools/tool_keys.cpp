// Starting the drawing tools from their keys.
#include "tools/tool_keys.h"

#include "editor/prompts.h"
#include "editor/typing.h"
#include "tools/grid_tool.h"
#include "tools/line_tool.h"

namespace kestra {

bool runToolForKey(EditorContext& ec, int code) {
    switch (code) {
        case Scan::CtrlF1:  // MOVE an area
        case Scan::CtrlF2:  // COPY an area
        case Scan::CtrlF3:  // ERASE an area
        case Scan::CtrlF7:  // FILL AREA
            // Not built yet: the status bar comes back, as the tool that
            // handed this key on left the status area to the next tool.
            showPrompt(ec, PromptId::CurrentBar);
            return true;
        case Scan::CtrlF4:  // DRAW GRID, for masters only
            if (ec.master()) runGridTool(ec);
            return true;
        case Scan::CtrlF5:  // DRAW LINES: the line tool draws over, never inserts
            insertOff(ec);
            runLineTool(ec, LineTool::Lines);
            return true;
        case Scan::CtrlF6:  // DUPLICATE
            insertOff(ec);
            runLineTool(ec, LineTool::Duplicate);
            return true;
        default:
            return false;
    }
}

}  // namespace kestra
