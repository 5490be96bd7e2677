// One-cell moves of the drawing tools.
#include "screens/drawing/tool_cursor.h"

#include "screens/editor/painter.h"
#include "screens/editor/view.h"

namespace kestra {

void toolStep(EditorView ec, Direction d) {
    EditorState& e = ec.editor;
    switch (d) {
        case Direction::Up:
            if (e.curRow > 1) {
                e.curRow -= 1;
            } else {
                e.viewRow -= 1;
                scrollViewDown(ec);
            }
            break;
        case Direction::Down:
            if (e.curRow < ScreenWorkRows) {
                e.curRow += 1;
            } else {
                e.viewRow += 1;
                scrollViewUp(ec);
            }
            break;
        case Direction::Left:
            if (e.curCol > 1) {
                e.curCol -= 1;
            } else {
                e.viewCol -= 1;
                redrawView(ec);
            }
            break;
        case Direction::Right:
            if (e.curCol < ScreenCols) {
                e.curCol += 1;
            } else {
                e.viewCol += 1;
                redrawView(ec);
            }
            break;
    }
    placeCursor(ec);
}

void shiftViewRightKeepingCell(EditorView ec) {
    EditorState& e = ec.editor;
    e.viewCol += 1;
    e.curCol -= 1;
    redrawView(ec);
    placeCursor(ec);
}

Task<DosKey> waitForToolKey(EditorView ec) {
    placeCursor(ec);
    ec.screen.setCursorVisible(true);
    co_return co_await ec.screen.nextKeyPress();
}

}  // namespace kestra
