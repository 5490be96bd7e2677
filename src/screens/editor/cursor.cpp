// One-cell cursor moves with their edge and double-width rules, and the
// multi-column moves of master editing.
#include "screens/editor/cursor.h"

#include <algorithm>

#include "platform/terminal/keys.h"
#include "screens/editor/painter.h"
#include "screens/editor/prompts.h"
#include "screens/editor/view.h"

namespace kestra {

namespace {

bool fillerAt(EditorView view, int row, int col) {
    return view.doc.ch(row, col) == WideFiller;
}

// Right at screen column 80 with columns left: the view moves right by the
// remaining steps of the move (one outside a Tab move).
void scrollRight(EditorView view) {
    EditorState& e = view.editor;
    const int width = view.doc.width;
    view.screen.setCursorVisible(false);
    const int s = std::min(e.stepCount - e.stepIndex + 1, width - e.formCol());
    e.viewCol += s;
    e.stepIndex = e.stepCount;
    // A double-width character whose filler would stand just beyond the
    // screen edge is brought fully into view.
    if (!e.jumpActive && fillerAt(view, e.formRow(), e.formCol() + 1) && e.formCol() < width)
        e.viewCol += 1;
    redrawView(view);
    correctWidePosition(view);
}

void scrollLeft(EditorView view) {
    EditorState& e = view.editor;
    view.screen.setCursorVisible(false);
    const int s = std::min(e.stepCount - e.stepIndex + 1, e.viewCol);
    e.viewCol -= s;
    e.stepIndex = e.stepCount;
    if (!e.jumpActive && e.viewCol > 0 && fillerAt(view, e.formRow(), e.formCol())) e.viewCol -= 1;
    redrawView(view);
    correctWidePosition(view);
}

void leftStep(EditorView view) {
    EditorState& e = view.editor;
    if (e.curCol == 1) {
        if (e.viewCol > 0) scrollLeft(view);
        return;
    }
    if (!e.highlighting() && fillerAt(view, e.formRow(), e.formCol() - 1)) {
        if (e.curCol > 2) {
            e.curCol -= 1;
        } else if (e.viewCol > 0) {
            // The character of the filler in screen column 1 lies left of
            // the view: bring it in and stand on it, rather than stepping
            // onto the filler and being corrected back.
            e.viewCol -= 1;
            e.curCol = 1;
            redrawView(view);
            return;
        }
    }
    e.curCol -= 1;
    correctWidePosition(view);
}

void rightStep(EditorView view) {
    EditorState& e = view.editor;
    const int width = view.doc.width;
    const int k = e.formCol();
    if (e.curCol == ScreenCols) {
        if (k < width) scrollRight(view);
        return;
    }
    if (!e.tabMoveActive && !e.highlighting() && fillerAt(view, e.formRow(), k + 1)) {
        if (k == width - 1) return;
        if (e.curCol < ScreenCols - 1) {
            e.curCol += 2;
        } else {
            e.curCol = ScreenCols;
            scrollRight(view);
            return;
        }
    } else {
        e.curCol += 1;
    }
    correctWidePosition(view);
}

void upStep(EditorView view) {
    EditorState& e = view.editor;
    if (e.formRow() == 1) return;
    if (e.curRow == 1) {
        e.viewRow -= 1;
        scrollViewDown(view);
        return;
    }
    e.curRow -= 1;
    correctWidePosition(view);
}

void downStep(EditorView view) {
    EditorState& e = view.editor;
    if (e.formRow() == FormRows) return;
    if (e.curRow == ScreenWorkRows) {
        e.viewRow += 1;
        scrollViewUp(view);
        return;
    }
    e.curRow += 1;
    correctWidePosition(view);
}

}  // namespace

void stepCursor(EditorView view, Direction d) {
    switch (d) {
        case Direction::Left:
            leftStep(view);
            break;
        case Direction::Right:
            rightStep(view);
            break;
        case Direction::Up:
            upStep(view);
            break;
        case Direction::Down:
            downStep(view);
            break;
    }
    placeCursor(view);
}

std::optional<Direction> arrowDirection(int code) {
    switch (code) {
        case Scan::Up:
            return Direction::Up;
        case Scan::Down:
            return Direction::Down;
        case Scan::Left:
            return Direction::Left;
        case Scan::Right:
            return Direction::Right;
        default:
            return std::nullopt;
    }
}

void correctWidePosition(EditorView view) {
    EditorState& e = view.editor;
    // Not while an area is highlighted (the cursor then marks cells, not
    // characters) nor during a tab move.
    if (e.tabMoveActive || e.highlighting()) return;
    if (!fillerAt(view, e.formRow(), e.formCol())) return;
    e.curCol += e.curCol > 1 ? -1 : 1;
    placeCursor(view);
}

void tabRight(EditorView view) {
    EditorState& e = view.editor;
    view.screen.setCursorVisible(false);
    e.tabMoveActive = true;
    e.stepCount = 8;
    for (e.stepIndex = 1; e.stepIndex <= e.stepCount; ++e.stepIndex)
        stepCursor(view, Direction::Right);
    e.stepIndex = e.stepCount = 1;
    e.tabMoveActive = false;
    correctWidePosition(view);
    showPosition(view);
}

void tabLeft(EditorView view) {
    EditorState& e = view.editor;
    view.screen.setCursorVisible(false);
    e.stepCount = 8;
    for (e.stepIndex = 1; e.stepIndex <= e.stepCount; ++e.stepIndex)
        stepCursor(view, Direction::Left);
    e.stepIndex = e.stepCount = 1;
    view.screen.setCursorVisible(true);
    showPosition(view);
}

void newLine(EditorView view) {
    EditorState& e = view.editor;
    if (e.curRow == ScreenWorkRows) {
        if (e.formRow() < FormRows) {
            e.viewRow += 1;
            scrollViewUp(view);
        }
    } else {
        e.curRow += 1;
    }
    e.curCol = 1;
    placeCursor(view);
    showPosition(view);
}

}  // namespace kestra
