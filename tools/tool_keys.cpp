// Starting the drawing tools from their keys.
#include "tools/tool_keys.h"

#include "editor/typing.h"

namespace kestra {

bool runToolForKey(EditorContext& ec, int code) {
    switch (code) {
        case Scan::CtrlF1:  // MOVE an area
        case Scan::CtrlF2:  // COPY an area
        case Scan::CtrlF3:  // ERASE an area
        case Scan::CtrlF4:  // DRAW GRID
        case Scan::CtrlF7:  // FILL AREA
            return true;
        case Scan::CtrlF5:  // DRAW LINES
        case Scan::CtrlF6:  // DUPLICATE: the line tool draws over, never inserts
            insertOff(ec);
            return true;
        default:
            return false;
    }
}

}  // namespace kestra
