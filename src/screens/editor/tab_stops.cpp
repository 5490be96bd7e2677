// The tab-setting screen's keys and the tab-stop navigation of filling in.
#include "screens/editor/tab_stops.h"

#include "screens/editor/painter.h"
#include "screens/editor/prompts.h"
#include "screens/editor/view.h"

namespace kestra {

namespace {

void goToStop(EditorView view, CellPos stop) {
    EditorState& e = view.editor;
    const int width = view.doc.width;
    const int oldRow = e.viewRow, oldCol = e.viewCol;
    if (stop.col > e.viewCol + ScreenCols) e.viewCol = width - ScreenCols;
    if (stop.col <= e.viewCol) e.viewCol = 0;
    if (stop.row > e.viewRow + ScreenWorkRows)
        e.viewRow =
            stop.row < FormRows ? stop.row - (ScreenWorkRows - 1) : stop.row - ScreenWorkRows;
    if (stop.row <= e.viewRow) e.viewRow = stop.row - 1;
    if (e.viewRow != oldRow || e.viewCol != oldCol) {
        e.quietRedraw = true;
        redrawView(view);
    }
    e.curRow = stop.row - e.viewRow;
    e.curCol = stop.col - e.viewCol;
    showPosition(view);
}

}  // namespace

ScreenPos toggleTabStopAtCursor(EditorView view, bool spaceBar) {
    EditorState& e = view.editor;
    FormDocument& d = view.doc;
    const int r = e.formRow(), k = e.formCol();
    toggleTabStop(d, r, k, spaceBar);
    paintCells(view, CellRect::cell(r, k));
    view.screen.setPages(ScreenPage::Editor, ScreenPage::Editor);
    // As after typing: the last column of the form keeps the cursor, and it
    // never runs onto the status area.
    const ScreenPos next = afterWrite(e.curRow, e.curCol);
    if (k == d.width) return {e.curRow, ScreenCols};
    if (next.row > ScreenWorkRows) return {ScreenWorkRows, ScreenCols};
    return next;
}

void clearAllTabStopsOnScreen(EditorView view) {
    view.screen.setCursorVisible(false);
    // Clearing stops is a change like any other: quitting must offer to
    // save it.
    clearAllTabStops(view.doc);
    redrawView(view);
    placeCursor(view);
    view.screen.setCursorVisible(true);
}

void goToNextTabStop(EditorView view, TabKey key) {
    const EditorState& e = view.editor;
    if (auto stop = nextTabStop(view.doc, {e.formRow(), e.formCol()}, key)) goToStop(view, *stop);
}

void goToPreviousTabStop(EditorView view) {
    const EditorState& e = view.editor;
    if (auto stop = previousTabStop(view.doc, {e.formRow(), e.formCol()})) goToStop(view, *stop);
}

}  // namespace kestra
