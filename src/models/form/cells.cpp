// The cell writes every editing operation shares.
#include "models/form/cells.h"

namespace kestra {

namespace {

// A style that would be invisible when raised, and what stands for it
// while raised.
constexpr uint16_t InvisibleWhenRaised = 6;
constexpr uint16_t RaisedStandIn = 0;

}  // namespace

uint16_t raisedStyle(uint16_t code) {
    // Code 2 becomes 98, while 6 and 0 both become 96. The sum must be applied once per highlight,
    // since releasing takes off a single raise.
    return (code == InvisibleWhenRaised ? RaisedStandIn : code) + HighlightRaise;
}

uint16_t releasedStyle(uint16_t code) {
    // Expects a raised code: a smaller one would wrap round in the unsigned result. storableStyle
    // makes that test before it calls here.
    const uint16_t released = code - HighlightRaise;
    return released == RaisedStandIn ? InvisibleWhenRaised : released;
}

uint16_t storableStyle(uint16_t code) {
    return code >= HighlightRaise ? releasedStyle(code) : code;
}

FieldKind storedKindFor(FormUse use, uint16_t stored, uint16_t style, FieldKind old) {
    const bool master = use == FormUse::Master;
    // This underscore came from an underlined blank, so it is text. It must be tested before the
    // field position cases below, which would otherwise claim it.
    if (master && stored == UnderscoreChar && style != LineStyle) return FieldKind::MasterText;
    // Returning the old kind rather than FieldPosition keeps the tab stop of a FieldTabStop cell.
    if (stored == UnderscoreChar && isFieldPosition(old)) return old;
    if (master && stored == BlankChar && old == FieldKind::TabStop) return old;
    if (master && stored == BlankChar) return FieldKind::Blank;
    if (!master && (isFieldPosition(old) || old == FieldKind::TabStop)) return old;
    if (stored == BlankChar) return FieldKind::Blank;
    if (!master && stored == UnderscoreChar) return FieldKind::FilledIn;
    if (master && stored == UnderscoreChar) return FieldKind::FieldPosition;
    return master ? FieldKind::MasterText : FieldKind::FilledIn;
}

void storeTypedCell(FormDocument& doc, CellPos cell, uint16_t stored, uint16_t style, FormUse use,
                    bool doubleWidthFamily) {
    doc.style(cell.row, cell.col) = style;
    // The old kind decides the new one, so it is read here before the assignment replaces it.
    doc.kind(cell.row, cell.col) = storedKindFor(use, stored, style, doc.kind(cell.row, cell.col));
    doc.ch(cell.row, cell.col) = stored;
    doc.noteTyped(cell.row, cell.col, doubleWidthFamily);
    doc.markModified();
}

// Touches neither the row length nor the modified mark; deleteCell and eraseToEnd set the mark
// themselves.
void clearCell(FormDocument& doc, int row, int col) {
    doc.ch(row, col) = BlankChar;
    doc.style(row, col) = NormalStyle;
    doc.kind(row, col) = FieldKind::Blank;
}

// The source keeps its contents, so a caller that means to move must clear or overwrite it
// afterwards.
void copyCell(FormDocument& doc, int toRow, int toCol, int fromRow, int fromCol) {
    doc.ch(toRow, toCol) = doc.ch(fromRow, fromCol);
    doc.style(toRow, toCol) = doc.style(fromRow, fromCol);
    doc.kind(toRow, toCol) = doc.kind(fromRow, fromCol);
}

}  // namespace kestra
