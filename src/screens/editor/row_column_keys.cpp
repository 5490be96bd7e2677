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
void jumpRedraw(EditorView ec) {
    ec.editor.jumpActive = true;
    redrawView(ec);
    ec.editor.jumpActive = false;
}

// The whole form changed under the view (the row and column operations
// mark it modified): redrawn.
void formReshaped(EditorView ec) {
    redrawView(ec);
}

// A row command is refused silently during an area operation and while a
// form is filled in.
bool rowCommandsAllowed(EditorView ec) {
    return !ec.editor.areaActive() && ec.master();
}

// Slides the view by one row (dRow) or column (dCol) within the form, the
// cursor keeping its screen position.
void slideView(EditorView ec, int dRow, int dCol) {
    EditorState& e = ec.editor;
    const int lastViewCol = ec.doc.width - ScreenCols;
    const int viewRow = std::clamp(e.viewRow + dRow, 0, LastViewRow);
    const int viewCol = std::clamp(e.viewCol + dCol, 0, lastViewCol);
    if (viewRow != e.viewRow) {
        e.viewRow = viewRow;
        if (dRow > 0)
            scrollViewUp(ec);
        else
            scrollViewDown(ec);
    } else if (viewCol != e.viewCol) {
        e.viewCol = viewCol;
        jumpRedraw(ec);
    }
}

}  // namespace

bool shiftArrow(EditorView ec, const DosKey& press) {
    EditorState& e = ec.editor;
    const int code = press.key.code;
    if (press.shift.shiftHeld == 0 || !press.key.extended()) return false;
    const bool slide =
        code == Scan::Up || code == Scan::Down || code == Scan::Left || code == Scan::Right;
    if (!slide && code != Scan::Ins && code != Scan::Del) return false;

    insertOff(ec);
    ec.screen.setCursorVisible(false);
    const int row = e.curRow, col = e.curCol;
    if (slide) {
        slideView(ec,
                  code == Scan::Up     ? -1
                  : code == Scan::Down ? 1
                                       : 0,
                  code == Scan::Left    ? -1
                  : code == Scan::Right ? 1
                                        : 0);
        e.curRow = row;
        e.curCol = col;
        placeCursor(ec);
        correctWidePosition(ec);
        ec.screen.setCursorVisible(true);
        return true;
    }
    if (!rowCommandsAllowed(ec)) return true;
    if (code == Scan::Ins)
        insertRow(ec.doc, e.formRow());
    else
        deleteRow(ec.doc, e.formRow());
    formReshaped(ec);
    return true;
}

bool shiftJump(EditorView ec, const DosKey& press) {
    EditorState& e = ec.editor;
    const int code = press.key.code;
    if (press.shift.shiftHeld == 0 || !press.key.extended()) return false;
    if (code != Scan::Home && code != Scan::End && code != Scan::PgUp && code != Scan::PgDn)
        return false;

    insertOff(ec);
    ec.screen.setCursorVisible(false);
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
                jumpRedraw(ec);
            }
            break;
        default: {  // PgDn: the first row below the form's content
            ec.doc.recomputeRowLengths();
            int last = FormRows;
            while (last > 0 && ec.doc.rowLength[last] == 0) --last;
            if (last < ScreenWorkRows) {
                e.viewRow = 0;
                e.curRow = last + 1;
            } else {
                // Content on the last row: the cursor stays on it.
                e.viewRow = std::min(last, FormRows - 1) - (ScreenWorkRows - 1);
                e.curRow = ScreenWorkRows;
            }
            jumpRedraw(ec);
            break;
        }
    }
    placeCursor(ec);
    showPosition(ec);
    return true;
}

bool columnCommand(EditorView ec, const DosKey& press) {
    const ShiftState& shift = press.shift;
    if (shift.ctrlHeld == 0 || shift.shiftHeld == 0) return false;
    if (!ec.master()) {
        ec.screen.errorTone();
        return true;
    }
    insertOff(ec);
    ec.screen.setCursorVisible(false);
    if (press.key.code == Scan::CtrlF9)
        insertColumn(ec.doc, ec.editor.formCol());
    else
        deleteColumn(ec.doc, ec.editor.formCol());
    formReshaped(ec);
    return true;
}

void homeKey(EditorView ec) {
    EditorState& e = ec.editor;
    if (ec.doc.width > ScreenCols && e.viewCol > 0) {
        e.viewCol = 0;
        redrawView(ec);
    }
    e.curCol = 1;
    placeCursor(ec);
    showPosition(ec);
}

void endKey(EditorView ec) {
    EditorState& e = ec.editor;
    ec.doc.recomputeRowLength(e.formRow());
    const int length = ec.doc.rowLength[e.formRow()];
    if (ec.doc.width > ScreenCols && length > e.viewCol + ScreenCols - 1) {
        e.viewCol = ec.doc.width - ScreenCols;
        redrawView(ec);
    } else if (e.viewCol > 0 && length < e.viewCol) {
        e.viewCol = 0;
        redrawView(ec);
    }
    e.curCol = std::min(length - e.viewCol + 1, ScreenCols);
    placeCursor(ec);
    correctWidePosition(ec);
    showPosition(ec);
}

}  // namespace kestra
