// Area operations on the form: the highlight of a rectangle, MOVE, COPY
// and ERASE of a block, and FILL AREA.
//
// A highlighted cell is marked in the style grid itself: its style code is
// raised (raisedStyle in form/cells.h) until it is released.
//
// How the editor uses it: on entry it highlights the one-cell rectangle
// at the cursor (highlightCell) and paints its row. After every arrow key
// it calls followCursor with the cursor cell: the result says whether the
// cursor must step back (it cannot leave the rectangle upward or leftward)
// and which rows or columns to repaint. End and Esc call releaseRect. ERASE
// then calls eraseBlock; MOVE and COPY call moveBlock on each Insert with
// the cursor cell as the target's top-left; Too Far shows the message with
// tooFarWord and leaves everything as it was. FILL AREA calls fillArea
// after End. After a block was moved, copied or erased the whole view is
// repainted.
#pragma once

#include <cstdint>

#include "models/form/cells.h"
#include "models/form/form_document.h"

namespace kestra {

// One cell: raise or release its style as described above.
void highlightCell(FormDocument& doc, int row, int col);
void releaseCell(FormDocument& doc, int row, int col);
// Every cell of a rectangle.
void highlightRect(FormDocument& doc, const CellRect& rect);
// Releasing the rectangle ends the area operation's highlighting (End or
// Esc), which counts as a change of the form: it marks the form modified.
void releaseRect(FormDocument& doc, const CellRect& rect);

// What the editor does after followCursor.
struct FollowResult {
    enum class Step { None, BackDown, BackRight };
    // A range of form rows or columns, first to last; empty when last < first.
    struct Span {
        int first = 0, last = -1;
        bool empty() const { return last < first; }
        bool operator==(const Span&) const = default;
    };
    Step cursorStep = Step::None;  // the cursor goes one row down / one column right again
    Span repaintRows;              // form rows whose highlight changed
    Span repaintColumns;           // form columns whose highlight changed
};

// The rectangle follows the cursor cell after an arrow key while
// highlighting; its top-left (the anchor) never changes. It grows to the
// cursor's row or column (highlighting what it gains) or shrinks to it
// (releasing what it loses); the first case that applies is taken: rows
// before columns. After a one-cell step that is one row or column; after
// a longer jump (Enter, a scroll past a double-width character) every row
// or column passed, so the cells inside the rectangle are always the
// raised ones.
FollowResult followCursor(FormDocument& doc, CellRect& rect, CellPos cursor);

enum class BlockOperation { Move, Copy, Erase };

enum class BlockOutcome {
    Done,         // the block was moved, copied or erased
    SamePlace,    // Move or Copy onto itself: nothing to do
    TooFarDown,   // the target would reach row 64 or beyond
    TooFarRight,  // the target would go beyond the form width
};

// The word of the Too Far message: "Down " or "Right" ("" otherwise).
const char* tooFarWord(BlockOutcome outcome);

// Moves, copies or erases the block `rect` to the block whose top-left is
// `target` (Erase ignores it: it works on the block in place). The cells
// are visited in an order that reads every source cell before it can be
// overwritten, so overlapping blocks come out as if copied through a
// buffer. Move and Erase clear each source cell after it was read. Every
// target row's length grows to the target's right column. While a form is
// filled in only pairs whose cells are both Blank, FilledIn or TabStop are
// touched, and field kinds stay; in master editing the kind goes with the
// cell. On Done and SamePlace `rect` becomes the target block. Too Far
// changes nothing.
BlockOutcome moveBlock(FormDocument& doc, BlockOperation operation, CellRect& rect, CellPos target,
                       FormUse use);
BlockOutcome eraseBlock(FormDocument& doc, CellRect& rect, FormUse use);

// FILL AREA: every cell of `rect` that holds a blank gets `code` in
// `styleCode` (a raised code taken back down), with kind FilledIn while
// filling in and MasterText otherwise; other cells and the row lengths are
// left alone.
void fillArea(FormDocument& doc, const CellRect& rect, uint16_t code, uint16_t styleCode,
              FormUse use);

}  // namespace kestra
