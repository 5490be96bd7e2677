// One-cell moves of the drawing tools.
#include "screens/drawing/tool_cursor.h"

#include "screens/editor/painter.h"
#include "screens/editor/view.h"

namespace kestra {

// Changes either the cursor or the view origin by one, never both, so the form cell moves by
// exactly one. At curRow 23 with viewRow 4, Down leaves curRow and makes viewRow 5: form row 27
// becomes 28. The form's own edges are not checked here.
void toolStep(EditorView view, Direction d) {
    EditorState& e = view.editor;
    switch (d) {
        case Direction::Up:
            if (e.curRow > 1) {
                e.curRow -= 1;
            } else {
                e.viewRow -= 1;
                scrollViewDown(view);
            }
            break;
        case Direction::Down:
            if (e.curRow < ScreenWorkRows) {
                e.curRow += 1;
            } else {
                e.viewRow += 1;
                scrollViewUp(view);
            }
            break;
        case Direction::Left:
            if (e.curCol > 1) {
                e.curCol -= 1;
            } else {
                e.viewCol -= 1;
                redrawView(view);
            }
            break;
        case Direction::Right:
            if (e.curCol < ScreenCols) {
                e.curCol += 1;
            } else {
                e.viewCol += 1;
                redrawView(view);
            }
            break;
    }
    placeCursor(view);
}

void shiftViewRightKeepingCell(EditorView view) {
    EditorState& e = view.editor;
    // The two changes cancel out: viewCol 0 and curCol 80 become 1 and 79, still form column 80.
    // Needs curCol above 1 and a column left to the right.
    e.viewCol += 1;
    e.curCol -= 1;
    redrawView(view);
    placeCursor(view);
}

Task<DosKey> waitForToolKey(EditorView view) {
    placeCursor(view);
    // Shown again for each wait, since other editor code, such as loadCharacterSet, hides it.
    view.screen.setCursorVisible(true);
    co_return co_await view.screen.nextKeyPress();
}

}  // namespace kestra
