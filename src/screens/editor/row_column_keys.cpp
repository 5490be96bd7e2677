// The row and column commands and the jump keys.
#include "screens/editor/row_column_keys.h"

#include <algorithm>

#include "models/form/rows_columns.h"
#include "screens/editor/cursor.h"
#include "screens/editor/painter.h"
#include "screens/editor/prompts.h"
#include "screens/editor/typing.h"
#include "screens/editor/view.h"

namespace kestra {

namespace {

// The view moved by a jump key: redrawn without the double-width
// corrections of a scroll and without the position, which the caller
// shows once the cursor is in place.
void jumpRedraw(EditorView view) {
    view.editor.jumpActive = true;
    redrawView(view);
    view.editor.jumpActive = false;
}

// The whole form changed under the view (the row and column operations
// mark it modified): redrawn.
void formReshaped(EditorView view) {
    redrawView(view);
}

// A row command is refused silently during an area operation and while a
// form is filled in.
bool rowCommandsAllowed(EditorView view) {
    return !view.editor.areaActive() && view.master();
}

// Slides the view by one row (dRow) or column (dCol) within the form, the
// cursor keeping its screen position.
void slideView(EditorView view, int dRow, int dCol) {
    EditorState& e = view.editor;
    const int lastViewCol = view.doc.width - ScreenCols;
    const int viewRow = std::clamp(e.viewRow + dRow, 0, LastViewRow);
    const int viewCol = std::clamp(e.viewCol + dCol, 0, lastViewCol);
    if (viewRow != e.viewRow) {
        e.viewRow = viewRow;
        if (dRow > 0)
            scrollViewUp(view);
        else
            scrollViewDown(view);
    } else if (viewCol != e.viewCol) {
        e.viewCol = viewCol;
        jumpRedraw(view);
    }
}

}  // namespace

bool shiftArrow(EditorView view, const DosKey& press) {
    EditorState& e = view.editor;
    const int code = press.key.code;
    if (press.shift.shiftHeld == 0 || !press.key.extended()) return false;
    const bool slide =
        code == Scan::Up || code == Scan::Down || code == Scan::Left || code == Scan::Right;
    if (!slide && code != Scan::Ins && code != Scan::Del) return false;

    insertOff(view);
    view.screen.setCursorVisible(false);
    const int row = e.curRow, col = e.curCol;
    if (slide) {
        slideView(view,
                  code == Scan::Up     ? -1
                  : code == Scan::Down ? 1
                                       : 0,
                  code == Scan::Left    ? -1
                  : code == Scan::Right ? 1
                                        : 0);
        e.curRow = row;
        e.curCol = col;
        placeCursor(view);
        correctWidePosition(view);
        view.screen.setCursorVisible(true);
        return true;
    }
    if (!rowCommandsAllowed(view)) return true;
    if (code == Scan::Ins)
        insertRow(view.doc, e.formRow());
    else
        deleteRow(view.doc, e.formRow());
    formReshaped(view);
    return true;
}

bool shiftJump(EditorView view, const DosKey& press) {
    EditorState& e = view.editor;
    const int code = press.key.code;
    if (press.shift.shiftHeld == 0 || !press.key.extended()) return false;
    if (code != Scan::Home && code != Scan::End && code != Scan::PgUp && code != Scan::PgDn)
        return false;

    insertOff(view);
    view.screen.setCursorVisible(false);
    e.curCol = 1;
    switch (code) {
        case Scan::Home:
            e.curRow = 1;
            break;
        case Scan::End:
            e.curRow = ScreenWorkRows;
            break;
        case Scan::PgUp:
            e.curRow = 1;
            if (e.viewRow != 0) {
                e.viewRow = 0;
                jumpRedraw(view);
            }
            break;
        default: {  // PgDn: the first row below the form's content
            view.doc.recomputeRowLengths();
            int last = FormRows;
            while (last > 0 && view.doc.rowLength[last] == 0) --last;
            if (last < ScreenWorkRows) {
                e.viewRow = 0;
                e.curRow = last + 1;
            } else {
                // Content on the last row: the cursor stays on it.
                e.viewRow = std::min(last, FormRows - 1) - (ScreenWorkRows - 1);
                e.curRow = ScreenWorkRows;
            }
            jumpRedraw(view);
            break;
        }
    }
    placeCursor(view);
    showPosition(view);
    return true;
}

bool columnCommand(EditorView view, const DosKey& press) {
    const ShiftState& shift = press.shift;
    if (shift.ctrlHeld == 0 || shift.shiftHeld == 0) return false;
    if (!view.master()) {
        view.screen.errorTone();
        return true;
    }
    insertOff(view);
    view.screen.setCursorVisible(false);
    if (press.key.code == Scan::CtrlF9)
        insertColumn(view.doc, view.editor.formCol());
    else
        deleteColumn(view.doc, view.editor.formCol());
    formReshaped(view);
    return true;
}

void homeKey(EditorView view) {
    EditorState& e = view.editor;
    if (view.doc.width > ScreenCols && e.viewCol > 0) {
        e.viewCol = 0;
        redrawView(view);
    }
    e.curCol = 1;
    placeCursor(view);
    showPosition(view);
}

void endKey(EditorView view) {
    EditorState& e = view.editor;
    view.doc.recomputeRowLength(e.formRow());
    const int length = view.doc.rowLength[e.formRow()];
    if (view.doc.width > ScreenCols && length > e.viewCol + ScreenCols - 1) {
        e.viewCol = view.doc.width - ScreenCols;
        redrawView(view);
    } else if (e.viewCol > 0 && length < e.viewCol) {
        e.viewCol = 0;
        redrawView(view);
    }
    e.curCol = std::min(length - e.viewCol + 1, ScreenCols);
    placeCursor(view);
    correctWidePosition(view);
    showPosition(view);
}

}  // namespace kestra
