// The painter of the editor pages.
#include "screens/editor/painter.h"

#include <algorithm>

namespace kestra {

namespace {

// The part of `rect` inside the view, or false when nothing of it is.
bool clipToView(EditorView view, CellRect& rect) {
    // Both corners of a CellRect are inclusive and clipping works in place, so a rectangle outside
    // the view ends up with an edge past its opposite one. With viewRow 10 the view holds rows 11
    // to 33: rows 5..12 become 11..12, while rows 40..41 become 40..33 and give false.
    const CellRect shown = viewRect(view);
    rect.top = std::max(rect.top, shown.top);
    rect.left = std::max(rect.left, shown.left);
    rect.bottom = std::min(rect.bottom, shown.bottom);
    rect.right = std::min(rect.right, shown.right);
    return rect.top <= rect.bottom && rect.left <= rect.right;
}

}  // namespace

CellRect viewRect(EditorView view) {
    const EditorState& e = view.editor;
    return {e.viewRow + 1, e.viewCol + 1, e.viewRow + ScreenWorkRows, e.viewCol + ScreenCols};
}

CellRect viewRow(EditorView view, int screenRow) {
    const EditorState& e = view.editor;
    // `screenRow` counts from 1 and is not checked: with viewRow 10, screen row 1 is form row 11.
    const int row = e.viewRow + screenRow;
    return {row, e.viewCol + 1, row, e.viewCol + ScreenCols};
}

void paintCellsOn(EditorView view, int page, CellRect rect) {
    if (!clipToView(view, rect)) return;
    const FormDocument& d = view.doc;
    const EditorState& e = view.editor;
    // Clipping must come first: it keeps the screen row within 1..23, so the status rows 24 and 25
    // are not overwritten.
    for (int row = rect.top; row <= rect.bottom; ++row)
        for (int col = rect.left; col <= rect.right; ++col)
            view.screen.putCell(page, row - e.viewRow, col - e.viewCol,
                                static_cast<uint8_t>(d.ch(row, col)),
                                static_cast<uint8_t>(d.style(row, col)));
}

void paintCells(EditorView view, CellRect rect) {
    paintCellsOn(view, ScreenPage::Shadow, rect);
    paintCellsOn(view, ScreenPage::Editor, rect);
}

void placeCursor(EditorView view) {
    view.screen.moveCursor(view.editor.curRow, view.editor.curCol);
}

}  // namespace kestra
