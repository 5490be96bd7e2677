// What every operation that writes form cells shares (typing, the tab
// stops, the drawing tools): the field kind a stored character gives its
// cell, a cell position and a rectangle of cells, the highlight of a cell,
// and the size of the view window.
//
// Coordinates are the form's own, 1-based (rows 1 to 63, columns 1 to the
// width). Nothing here moves a cursor or draws: the editor paints the cells
// these operations change.
#pragma once

#include <cstdint>

#include "models/form/form_document.h"
#include "models/form/form_mode.h"

namespace kestra {

// The view window the editor shows the form through: screen rows 1 to 23,
// columns 1 to 80.
inline constexpr int ViewWindowRows = 23;
inline constexpr int ViewWindowColumns = 80;

inline bool isFieldPosition(FieldKind k) {
    return k == FieldKind::FieldPosition || k == FieldKind::FieldTabStop;
}
inline bool isTabStop(FieldKind k) {
    return k == FieldKind::TabStop || k == FieldKind::FieldTabStop;
}

struct CellPos {
    int row = 1;
    int col = 1;
    bool operator==(const CellPos&) const = default;
};

// A rectangle of cells, both corners included.
struct CellRect {
    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;
    bool operator==(const CellRect&) const = default;
    static CellRect cell(int row, int col) { return {row, col, row, col}; }
};

// The highlight of the area tools raises a cell's style code by 96
// (background 6). A 6 is turned into 0 before the raise (6 + 96 would show
// brown on brown), and a 0 becomes 6 after the release, so a cell of style
// 0 comes out of a highlight as style 6.
inline constexpr uint16_t HighlightRaise = 96;
uint16_t raisedStyle(uint16_t code);
uint16_t releasedStyle(uint16_t code);
// A style code as the form keeps it: a raised code (one picked up from a
// highlighted cell) is taken back down, because style codes above 31 do
// not survive a save (the file adds the field kind's offset to the code).
uint16_t storableStyle(uint16_t code);

// The field kind a cell gets when the character `stored` with style `style`
// is stored into it over its old kind, as for a typed character: the first
// matching case wins. Underscores make field positions in master editing,
// blanks clear the kind (but keep a tab stop), and while filling in field
// positions and tab stops keep their kind.
FieldKind storedKindFor(FormUse use, uint16_t stored, uint16_t style, FieldKind old);

// Stores a character as a typed one: its style, the field kind above, the
// character, and the row length grown by noteTyped. Marks the document
// modified.
void storeTypedCell(FormDocument& doc, CellPos cell, uint16_t stored, uint16_t style, FormUse use,
                    bool doubleWidthFamily);

// A cleared cell: a blank in the Normal style, kind Blank.
void clearCell(FormDocument& doc, int row, int col);
// Copies character, style and field kind from one cell to another.
void copyCell(FormDocument& doc, int toRow, int toCol, int fromRow, int fromCol);

}  // namespace kestra
