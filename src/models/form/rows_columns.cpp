// Row and column insertion and deletion. The grids are stored column by
// column, so every loop runs down a column on the inside.
#include "models/form/rows_columns.h"

#include "models/form/cells.h"

namespace kestra {

namespace {

void clearColumnRows(FormDocument& doc, int col, int top, int bottom) {
    for (int row = top; row <= bottom; ++row) clearCell(doc, row, col);
}

}  // namespace

void insertRow(FormDocument& doc, int row) {
    for (int col = 1; col <= doc.width; ++col) {
        for (int r = FormRows - 1; r >= row; --r) copyCell(doc, r + 1, col, r, col);
        clearCell(doc, row, col);
    }
    doc.markModified();
}

void deleteRow(FormDocument& doc, int row) {
    for (int col = 1; col <= doc.width; ++col) {
        for (int r = row; r < FormRows; ++r) copyCell(doc, r, col, r + 1, col);
        clearCell(doc, FormRows, col);
    }
    doc.markModified();
}

void insertColumn(FormDocument& doc, int col) {
    for (int c = doc.width; c > col; --c)
        for (int row = 1; row <= FormRows; ++row) copyCell(doc, row, c, row, c - 1);
    clearColumnRows(doc, col, 1, FormRows);
    doc.markModified();
}

void deleteColumn(FormDocument& doc, int col) {
    for (int c = col; c < doc.width; ++c)
        for (int row = 1; row <= FormRows; ++row) copyCell(doc, row, c, row, c + 1);
    clearColumnRows(doc, doc.width, 1, FormRows);
    doc.markModified();
}

}  // namespace kestra
