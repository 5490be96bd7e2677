// The painter of the editor pages.
#include "screens/editor/painter.h"

#include <algorithm>

namespace kestra {

namespace {

// The part of `rect` inside the view, or false when nothing of it is.
bool clipToView(EditorView ec, CellRect& rect) {
    const CellRect view = viewRect(ec);
    rect.top = std::max(rect.top, view.top);
    rect.left = std::max(rect.left, view.left);
    rect.bottom = std::min(rect.bottom, view.bottom);
    rect.right = std::min(rect.right, view.right);
    return rect.top <= rect.bottom && rect.left <= rect.right;
}

}  // namespace

CellRect viewRect(EditorView ec) {
    const EditorState& e = ec.editor;
    return {e.viewRow + 1, e.viewCol + 1, e.viewRow + ScreenWorkRows, e.viewCol + ScreenCols};
}

CellRect viewRow(EditorView ec, int screenRow) {
    const EditorState& e = ec.editor;
    const int row = e.viewRow + screenRow;
    return {row, e.viewCol + 1, row, e.viewCol + ScreenCols};
}

void paintCellsOn(EditorView ec, int page, CellRect rect) {
    if (!clipToView(ec, rect)) return;
    const FormDocument& d = ec.doc;
    const EditorState& e = ec.editor;
    for (int row = rect.top; row <= rect.bottom; ++row)
        for (int col = rect.left; col <= rect.right; ++col)
            ec.screen.putCell(page, row - e.viewRow, col - e.viewCol,
                              static_cast<uint8_t>(d.ch(row, col)),
                              static_cast<uint8_t>(d.style(row, col)));
}

void paintCells(EditorView ec, CellRect rect) {
    paintCellsOn(ec, ScreenPage::Shadow, rect);
    paintCellsOn(ec, ScreenPage::Editor, rect);
}

void placeCursor(EditorView ec) {
    ec.screen.moveCursor(ec.editor.curRow, ec.editor.curCol);
}

}  // namespace kestra
