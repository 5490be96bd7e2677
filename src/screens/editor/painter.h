// The one way the form reaches the editor pages.
//
// The work area (rows 1..23) of the editor page (1) and of its shadow page
// (2) shows the form through the view: screen cell (i, j) holds form cell
// (viewRow + i, viewCol + j), its character with its style code as the
// attribute. Every change of the form is made in the document first; the
// painter then writes the changed cells that lie inside the view, onto the
// shadow page and then the editor page, so the two pages always agree.
#pragma once

#include "models/form/cells.h"
#include "screens/editor/editor_view.h"

namespace kestra {

// Paints the cells of `rect` that lie in the view: page 2, then page 1.
void paintCells(EditorView view, CellRect rect);
// The same on one page only (a full redraw builds the hidden page first).
void paintCellsOn(EditorView view, int page, CellRect rect);

// The form rectangle the view shows: rows viewRow + 1 .. viewRow + 23,
// columns viewCol + 1 .. viewCol + 80.
CellRect viewRect(EditorView view);
// The form row shown on screen row `screenRow` of the view, all 80 columns.
CellRect viewRow(EditorView view, int screenRow);

// Puts the screen cursor on the editor's cursor cell.
void placeCursor(EditorView view);

}  // namespace kestra
