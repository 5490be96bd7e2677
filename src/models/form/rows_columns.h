// Inserting and deleting a whole row or column of the form.
//
// Rows move within rows 1 to 63 and columns within 1 to the form width;
// what is pushed past row 63 or past the width is lost, and the row or
// column opened or freed is cleared (blank, Normal style, kind Blank).
// Cells move with their character, style and field kind. Cells beyond the
// width are not touched. The row-length table is not moved: it is
// recomputed before every save and print.
//
// How the editor uses them: Shift+Insert and Shift+Delete (not while a
// block is highlighted or placed, not while filling in) call insertRow and
// deleteRow with the cursor's form row; Ctrl+Shift+F9 and Ctrl+Shift+F10
// (the error tone while filling in) call insertColumn and deleteColumn
// with the cursor's form column. The whole view is then repainted; the
// cursor does not move.
#pragma once

#include "models/form/form_document.h"

namespace kestra {

// Rows `row` to 62 move one row down (row 63 is lost); `row` is cleared.
void insertRow(FormDocument& doc, int row);
// Rows `row` + 1 to 63 move one row up; row 63 is cleared.
void deleteRow(FormDocument& doc, int row);
// In every row, columns `col` to width - 1 move one column right (the
// last column is lost); column `col` is cleared.
void insertColumn(FormDocument& doc, int col);
// In every row, columns `col` + 1 to the width move one column left; the
// last column is cleared.
void deleteColumn(FormDocument& doc, int col);

}  // namespace kestra
