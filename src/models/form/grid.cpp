// The grid tool's markers and the table drawn from them.
#include "models/form/grid.h"

#include <algorithm>
#include <optional>

namespace kestra {

namespace {

// A marker blanked by the space bar keeps no colour of its own.
constexpr uint16_t BlankedMarkerStyle = 0;

// The role of a cell of the table; nothing where no rule passes. The first
// matching case wins.
std::optional<BoxRole> roleOf(const GridMarkers& m, int row, int col) {
    const CellRect& t = m.table;
    const bool rowMarked = m.rows[row], colMarked = m.columns[col];
    if (row == t.top) {
        if (col == t.left) return BoxRole::TopLeft;
        if (!colMarked) return BoxRole::Horizontal;
        return col == t.right ? BoxRole::TopRight : BoxRole::TopTee;
    }
    if (row == t.bottom) {
        if (col == t.left) return BoxRole::BottomLeft;
        if (!colMarked) return BoxRole::Horizontal;
        return col == t.right ? BoxRole::BottomRight : BoxRole::BottomTee;
    }
    if (col == t.left) return rowMarked ? BoxRole::LeftTee : BoxRole::Vertical;
    if (col == t.right) return rowMarked ? BoxRole::RightTee : BoxRole::Vertical;
    if (rowMarked && colMarked) return BoxRole::Cross;
    if (rowMarked) return BoxRole::Horizontal;
    if (colMarked) return BoxRole::Vertical;
    return std::nullopt;
}

}  // namespace

bool isGridMarker(const FormDocument& doc, int row, int col) {
    return doc.kind(row, col) == FieldKind::GridMarker;
}

void placeGridMarker(FormDocument& doc, CellPos cell) {
    doc.ch(cell.row, cell.col) = GridMarkerChar;
    doc.style(cell.row, cell.col) = GridMarkerStyle;
    doc.kind(cell.row, cell.col) = FieldKind::GridMarker;
    doc.noteTyped(cell.row, cell.col, false);
    doc.markModified();
}

void blankGridMarker(FormDocument& doc, CellPos cell) {
    doc.ch(cell.row, cell.col) = BlankChar;
    doc.style(cell.row, cell.col) = BlankedMarkerStyle;
    doc.kind(cell.row, cell.col) = FieldKind::Blank;
    doc.markModified();
}

int removeGridMarkers(FormDocument& doc) {
    int removed = 0;
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= doc.width; ++col)
            if (isGridMarker(doc, row, col)) {
                clearCell(doc, row, col);
                ++removed;
            }
    if (removed > 0) doc.markModified();
    return removed;
}

GridMarkers drawGrid(FormDocument& doc, CellPos anchor, const BoxCharSet& boxes) {
    GridMarkers m;
    m.table = {anchor.row, anchor.col, anchor.row, anchor.col};
    // Along the anchor row: its markers set the column markers; the last
    // one is the right column. The anchor's own marker is taken here, so
    // the scan down the anchor column no longer sees it and the top row
    // stays unmarked.
    const int rowEnd = std::min(doc.rowLength[anchor.row], doc.width);
    for (int col = anchor.col; col <= rowEnd; ++col)
        if (isGridMarker(doc, anchor.row, col)) {
            m.columns[col] = true;
            m.table.right = col;
            doc.kind(anchor.row, col) = FieldKind::MasterText;
        }
    for (int row = anchor.row; row <= FormRows; ++row)
        if (isGridMarker(doc, row, anchor.col)) {
            m.rows[row] = true;
            m.table.bottom = row;
            doc.kind(row, anchor.col) = FieldKind::MasterText;
        }
    for (int row = anchor.row + 1; row <= m.table.bottom; ++row)
        doc.rowLength[row] = std::max(doc.rowLength[row], m.table.right);

    for (int row = m.table.top; row <= m.table.bottom; ++row)
        for (int col = m.table.left; col <= m.table.right; ++col)
            if (const std::optional<BoxRole> role = roleOf(m, row, col)) {
                doc.ch(row, col) = boxes[*role];
                doc.style(row, col) = LineStyle;
                doc.kind(row, col) = FieldKind::MasterText;
            }
    doc.markModified();
    return m;
}

}  // namespace kestra
