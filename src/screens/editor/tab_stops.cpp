// The tab-setting screen's keys and the tab-stop navigation of filling in.
#include "screens/editor/tab_stops.h"

#include "screens/editor/painter.h"
#include "screens/editor/prompts.h"
#include "screens/editor/view.h"

namespace kestra {

namespace {

void goToStop(EditorView ec, CellPos stop) {
    EditorState& e = ec.editor;
    const int width = ec.doc.width;
    const int oldRow = e.viewRow, oldCol = e.viewCol;
    if (stop.col > e.viewCol + ScreenCols) e.viewCol = width - ScreenCols;
    if (stop.col <= e.viewCol) e.viewCol = 0;
    if (stop.row > e.viewRow + ScreenWorkRows)
        e.viewRow =
            stop.row < FormRows ? stop.row - (ScreenWorkRows - 1) : stop.row - ScreenWorkRows;
    if (stop.row <= e.viewRow) e.viewRow = stop.row - 1;
    if (e.viewRow != oldRow || e.viewCol != oldCol) {
        e.quietRedraw = true;
        redrawView(ec);
    }
    e.curRow = stop.row - e.viewRow;
    e.curCol = stop.col - e.viewCol;
    showPosition(ec);
}

}  // namespace

ScreenPos toggleTabStopAtCursor(EditorView ec, bool spaceBar) {
    EditorState& e = ec.editor;
    FormDocument& d = ec.doc;
    const int r = e.formRow(), k = e.formCol();
    toggleTabStop(d, r, k, spaceBar);
    paintCells(ec, CellRect::cell(r, k));
    ec.screen.setPages(ScreenPage::Editor, ScreenPage::Editor);
    // As after typing: the last column of the form keeps the cursor, and it
    // never runs onto the status area.
    const ScreenPos next = afterWrite(e.curRow, e.curCol);
    if (k == d.width) return {e.curRow, ScreenCols};
    if (next.row > ScreenWorkRows) return {ScreenWorkRows, ScreenCols};
    return next;
}

void clearAllTabStopsOnScreen(EditorView ec) {
    ec.screen.setCursorVisible(false);
    // Clearing stops is a change like any other: quitting must offer to
    // save it.
    clearAllTabStops(ec.doc);
    redrawView(ec);
    placeCursor(ec);
    ec.screen.setCursorVisible(true);
}

void goToNextTabStop(EditorView ec, TabKey key) {
    const EditorState& e = ec.editor;
    if (auto stop = nextTabStop(ec.doc, {e.formRow(), e.formCol()}, key)) goToStop(ec, *stop);
}

void goToPreviousTabStop(EditorView ec) {
    const EditorState& e = ec.editor;
    if (auto stop = previousTabStop(ec.doc, {e.formRow(), e.formCol()})) goToStop(ec, *stop);
}

}  // namespace kestra
