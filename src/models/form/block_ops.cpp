// Highlight, move, copy, erase and fill of a block of cells.
#include "models/form/block_ops.h"

#include <algorithm>

namespace kestra {

namespace {

// Kinds that may be moved while a form is filled in.
bool movableWhileFillingIn(FieldKind k) {
    // moveBlock asks this of both the source and the destination cell, and leaves the pair alone
    // unless both pass.
    return k == FieldKind::Blank || k == FieldKind::FilledIn || k == FieldKind::TabStop;
}

void highlightRow(FormDocument& doc, int row, int left, int right) {
    for (int col = left; col <= right; ++col) highlightCell(doc, row, col);
}
void releaseRow(FormDocument& doc, int row, int left, int right) {
    for (int col = left; col <= right; ++col) releaseCell(doc, row, col);
}
void highlightColumn(FormDocument& doc, int col, int top, int bottom) {
    for (int row = top; row <= bottom; ++row) highlightCell(doc, row, col);
}
void releaseColumn(FormDocument& doc, int col, int top, int bottom) {
    for (int row = top; row <= bottom; ++row) releaseCell(doc, row, col);
}

// A visiting order over [first, last]: forwards or backwards.
struct Span {
    int from, to, step;
    // `to` lies one step beyond the last cell visited, so a loop can test with != in either
    // direction: over(3, 5, true) gives {5, 2, -1} and visits 5, 4, 3.
    static Span over(int first, int last, bool backwards) {
        return backwards ? Span{last, first - 1, -1} : Span{first, last + 1, 1};
    }
};

}  // namespace

void highlightCell(FormDocument& doc, int row, int col) {
    doc.style(row, col) = raisedStyle(doc.style(row, col));
}

void releaseCell(FormDocument& doc, int row, int col) {
    doc.style(row, col) = releasedStyle(doc.style(row, col));
}

void highlightRect(FormDocument& doc, const CellRect& rect) {
    for (int row = rect.top; row <= rect.bottom; ++row)
        highlightRow(doc, row, rect.left, rect.right);
}

void releaseRect(FormDocument& doc, const CellRect& rect) {
    doc.markModified();
    for (int row = rect.top; row <= rect.bottom; ++row) releaseRow(doc, row, rect.left, rect.right);
}

// At most one edge moves in a call, and rows are tested before columns: a column difference counts
// only once the cursor's row equals rect.bottom. The top and left edges stay fixed; a cursor above
// or left of them changes no cell and is answered with a step back.
FollowResult followCursor(FormDocument& doc, CellRect& rect, CellPos cursor) {
    // A step usually moves the cursor by one cell, but Enter takes it to
    // column 1 of the next row and a scroll past a double-width character
    // takes it two columns on: the rectangle then grows or shrinks by every
    // row or column it passed, so that exactly its cells stay raised.
    FollowResult r;
    const int row = cursor.row, col = cursor.col;
    if (row < rect.top) {
        r.cursorStep = FollowResult::Step::BackDown;
    } else if (row > rect.bottom) {
        // With bottom 5 and the cursor on row 8, rows 6 to 8 are raised and reported for
        // repainting. rect.bottom changes last, because the loop and the repaint range both need
        // its old value.
        for (int added = rect.bottom + 1; added <= row; ++added)
            highlightRow(doc, added, rect.left, rect.right);
        r.repaintRows = {rect.bottom + 1, row};
        rect.bottom = row;
    } else if (row < rect.bottom) {
        for (int removed = row + 1; removed <= rect.bottom; ++removed)
            releaseRow(doc, removed, rect.left, rect.right);
        // The rows given up still need repainting: from bottom 8 to row 6, these are rows 7 and 8.
        r.repaintRows = {row + 1, rect.bottom};
        rect.bottom = row;
    } else if (col < rect.left) {
        r.cursorStep = FollowResult::Step::BackRight;
    } else if (col > rect.right) {
        for (int added = rect.right + 1; added <= col; ++added)
            highlightColumn(doc, added, rect.top, rect.bottom);
        r.repaintColumns = {rect.right + 1, col};
        rect.right = col;
    } else if (col < rect.right) {
        for (int removed = col + 1; removed <= rect.right; ++removed)
            releaseColumn(doc, removed, rect.top, rect.bottom);
        r.repaintColumns = {col + 1, rect.right};
        rect.right = col;
    }
    return r;
}

const char* tooFarWord(BlockOutcome outcome) {
    switch (outcome) {
        // Padded to the five characters of "Right", so that both words have the same width.
        case BlockOutcome::TooFarDown:
            return "Down ";
        case BlockOutcome::TooFarRight:
            return "Right";
        default:
            return "";
    }
}

BlockOutcome moveBlock(FormDocument& doc, BlockOperation operation, CellRect& rect, CellPos target,
                       FormUse use) {
    // Erasing is a move onto itself: with a zero offset each cell is copied to its own place and
    // then cleared by the clearSource step.
    if (operation == BlockOperation::Erase) target = {rect.top, rect.left};
    const int dr = target.row - rect.top, dc = target.col - rect.left;
    const CellRect moved{rect.top + dr, rect.left + dc, rect.bottom + dr, rect.right + dc};
    // Both limits are tested before anything is written, so a block that does not fit leaves the
    // form and `rect` unchanged.
    if (moved.bottom > FormRows) return BlockOutcome::TooFarDown;
    if (moved.right > doc.width) return BlockOutcome::TooFarRight;

    // Rows only grow here: a right edge of 40 lengthens a row of 25 to 40 and leaves one of 60
    // alone. This happens before the SamePlace return, so that outcome can lengthen rows as well.
    for (int row = moved.top; row <= moved.bottom; ++row)
        doc.rowLength[row] = std::max(doc.rowLength[row], moved.right);
    if (operation != BlockOperation::Erase && dr == 0 && dc == 0) return BlockOutcome::SamePlace;

    // A source cell is read before anything is written over it: work away
    // from the direction of the move.
    const Span rows = Span::over(rect.top, rect.bottom, dr > 0);
    // Column order matters for overlap only when the block stays on its rows; otherwise the row
    // order already protects the source. Moving rows 2 to 4 down by one visits 4, 3, 2, so row 4
    // reaches row 5 before row 3 is written over it.
    const Span cols = Span::over(rect.left, rect.right, dc > 0 || (dr == 0 && dc == 0));
    const bool master = use == FormUse::Master;
    const bool clearSource = operation != BlockOperation::Copy;
    for (int row = rows.from; row != rows.to; row += rows.step) {
        for (int col = cols.from; col != cols.to; col += cols.step) {
            const int toRow = row + dr, toCol = col + dc;
            // A skipped pair keeps its source too, so text that cannot be placed is not lost.
            // During filling in, the kinds of cells stay put and just characters and styles
            // travel; a master moves the kinds along.
            if (!master && (!movableWhileFillingIn(doc.kind(row, col)) ||
                            !movableWhileFillingIn(doc.kind(toRow, toCol))))
                continue;
            doc.ch(toRow, toCol) = doc.ch(row, col);
            doc.style(toRow, toCol) = doc.style(row, col);
            if (master) doc.kind(toRow, toCol) = doc.kind(row, col);
            // Clearing must follow the copy of the same cell. In an overlapping move, a cell
            // cleared here may be filled again later by another source cell.
            if (clearSource) {
                doc.ch(row, col) = BlankChar;
                doc.style(row, col) = NormalStyle;
                if (master) doc.kind(row, col) = FieldKind::Blank;
            }
        }
    }
    doc.markModified();
    // The caller's rectangle follows the block, for a copy as well; the early returns leave it
    // where it was.
    rect = moved;
    return BlockOutcome::Done;
}

BlockOutcome eraseBlock(FormDocument& doc, CellRect& rect, FormUse use) {
    return moveBlock(doc, BlockOperation::Erase, rect, {rect.top, rect.left}, use);
}

// Only cells holding BlankChar are filled, so text already in the area keeps its character, style
// and kind.
void fillArea(FormDocument& doc, const CellRect& rect, uint16_t code, uint16_t styleCode,
              FormUse use) {
    // The kind records who wrote the cell. Cells filled during filling in become FilledIn, which
    // movableWhileFillingIn accepts, so they can be moved again in that mode; MasterText cannot.
    const FieldKind kind = use == FormUse::FillingIn ? FieldKind::FilledIn : FieldKind::MasterText;
    const uint16_t style = storableStyle(styleCode);
    for (int row = rect.top; row <= rect.bottom; ++row)
        for (int col = rect.left; col <= rect.right; ++col)
            if (doc.ch(row, col) == BlankChar) {
                doc.ch(row, col) = code;
                doc.style(row, col) = style;
                doc.kind(row, col) = kind;
            }
    doc.markModified();
}

}  // namespace kestra
