// Starting the drawing tools from their keys.
#include "screens/drawing/tool_keys.h"

#include "screens/drawing/area_tool.h"
#include "screens/drawing/fill_area.h"
#include "screens/drawing/grid_tool.h"
#include "screens/drawing/line_tool.h"
#include "screens/editor/typing.h"

namespace kestra {

bool runToolForKey(EditorContext& ec, int code) {
    switch (code) {
        case Scan::CtrlF1:  // MOVE an area
            insertOff(ec);
            runAreaTool(ec, AreaOperation::Move);
            return true;
        case Scan::CtrlF2:  // COPY an area
            insertOff(ec);
            runAreaTool(ec, AreaOperation::Copy);
            return true;
        case Scan::CtrlF3:  // ERASE an area
            insertOff(ec);
            runAreaTool(ec, AreaOperation::Erase);
            return true;
        case Scan::CtrlF7:  // FILL AREA
            insertOff(ec);
            runFillArea(ec);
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
