// Starting the drawing tools from their keys.
#include "screens/drawing/tool_keys.h"

#include "screens/drawing/area_tool.h"
#include "screens/drawing/fill_area.h"
#include "screens/drawing/grid_tool.h"
#include "screens/drawing/line_tool.h"
#include "screens/editor/typing.h"

namespace kestra {

Task<bool> runToolForKey(EditorContext& ec, int code) {
    switch (code) {
        case Scan::CtrlF1:  // MOVE an area
            insertOff(ec);
            co_await runAreaTool(ec, AreaOperation::Move);
            co_return true;
        case Scan::CtrlF2:  // COPY an area
            insertOff(ec);
            co_await runAreaTool(ec, AreaOperation::Copy);
            co_return true;
        case Scan::CtrlF3:  // ERASE an area
            insertOff(ec);
            co_await runAreaTool(ec, AreaOperation::Erase);
            co_return true;
        case Scan::CtrlF7:  // FILL AREA
            insertOff(ec);
            co_await runFillArea(ec);
            co_return true;
        case Scan::CtrlF4:  // DRAW GRID, for masters only
            if (ec.master()) co_await runGridTool(ec);
            co_return true;
        case Scan::CtrlF5:  // DRAW LINES: the line tool draws over, never inserts
            insertOff(ec);
            co_await runLineTool(ec, LineTool::Lines);
            co_return true;
        case Scan::CtrlF6:  // DUPLICATE
            insertOff(ec);
            co_await runLineTool(ec, LineTool::Duplicate);
            co_return true;
        default:
            co_return false;
    }
}

}  // namespace kestra
