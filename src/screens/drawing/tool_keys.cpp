// Starting the drawing tools from their keys.
#include "screens/drawing/tool_keys.h"

#include "screens/drawing/area_tool.h"
#include "screens/drawing/fill_area.h"
#include "screens/drawing/grid_tool.h"
#include "screens/drawing/line_tool.h"
#include "screens/editor/typing.h"

namespace kestra {

Task<int> runToolForKey(EditingUi tools, int code) {
    const EditorView view = tools.view;
    switch (code) {
        case Scan::CtrlF1:  // MOVE an area
            insertOff(view);
            co_return (co_await runAreaTool(tools, AreaOperation::Move)).pendingCommand;
        case Scan::CtrlF2:  // COPY an area
            insertOff(view);
            co_return (co_await runAreaTool(tools, AreaOperation::Copy)).pendingCommand;
        case Scan::CtrlF3:  // ERASE an area
            insertOff(view);
            co_return (co_await runAreaTool(tools, AreaOperation::Erase)).pendingCommand;
        case Scan::CtrlF7:  // FILL AREA
            insertOff(view);
            co_return co_await runFillArea(tools);
        case Scan::CtrlF4:  // DRAW GRID, for masters only
            if (!view.master()) co_return NoPendingCommand;
            co_return co_await runGridTool(tools.ui, view);
        case Scan::CtrlF5:  // DRAW LINES: the line tool draws over, never inserts
            insertOff(view);
            co_return co_await runLineTool(tools.ui, view, LineTool::Lines);
        case Scan::CtrlF6:  // DUPLICATE
            insertOff(view);
            co_return co_await runLineTool(tools.ui, view, LineTool::Duplicate);
        default:
            co_return NoPendingCommand;
    }
}

}  // namespace kestra
