// Starting the drawing tools from their keys.
#include "screens/drawing/tool_keys.h"

#include "screens/drawing/area_tool.h"
#include "screens/drawing/fill_area.h"
#include "screens/drawing/grid_tool.h"
#include "screens/drawing/line_tool.h"
#include "screens/editor/typing.h"

namespace kestra {

Task<int> runToolForKey(EditorContext& ec, int code) {
    switch (code) {
        case Scan::CtrlF1:  // MOVE an area
            insertOff(ec);
            co_return (co_await runAreaTool(ec, AreaOperation::Move)).pendingCommand;
        case Scan::CtrlF2:  // COPY an area
            insertOff(ec);
            co_return (co_await runAreaTool(ec, AreaOperation::Copy)).pendingCommand;
        case Scan::CtrlF3:  // ERASE an area
            insertOff(ec);
            co_return (co_await runAreaTool(ec, AreaOperation::Erase)).pendingCommand;
        case Scan::CtrlF7:  // FILL AREA
            insertOff(ec);
            co_return co_await runFillArea(ec);
        case Scan::CtrlF4:  // DRAW GRID, for masters only
            if (!ec.master()) co_return NoPendingCommand;
            co_return co_await runGridTool(ec);
        case Scan::CtrlF5:  // DRAW LINES: the line tool draws over, never inserts
            insertOff(ec);
            co_return co_await runLineTool(ec, LineTool::Lines);
        case Scan::CtrlF6:  // DUPLICATE
            insertOff(ec);
            co_return co_await runLineTool(ec, LineTool::Duplicate);
        default:
            co_return NoPendingCommand;
    }
}

}  // namespace kestra
