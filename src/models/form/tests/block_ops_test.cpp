// Area operations: highlight and release, the rectangle following the
// cursor, move/copy/erase against a copy made through a buffer, Too Far,
// the fill-in protection, and FILL AREA.
#include "models/form/block_ops.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kestra {
namespace {

struct Cell {
    uint16_t ch, style;
    FieldKind kind;
    bool operator==(const Cell&) const = default;
};

Cell cellAt(const FormDocument& doc, int row, int col) {
    return {doc.ch(row, col), doc.style(row, col), doc.kind(row, col)};
}

void put(FormDocument& doc, int row, int col, Cell c) {
    doc.ch(row, col) = c.ch;
    doc.style(row, col) = c.style;
    doc.kind(row, col) = c.kind;
}

// Every cell of the grids, margins included, and the row lengths.
::testing::AssertionResult sameForm(const FormDocument& got, const FormDocument& want) {
    for (int col = 0; col <= FormMaxColumns + 2; ++col)
        for (int row = 0; row <= FormRows + 1; ++row)
            if (!(cellAt(got, row, col) == cellAt(want, row, col)))
                return ::testing::AssertionFailure() << "cell " << row << "," << col;
    for (int row = 1; row <= FormRows; ++row)
        if (got.rowLength[row] != want.rowLength[row])
            return ::testing::AssertionFailure() << "row length " << row;
    return ::testing::AssertionSuccess();
}

// The same operation the naive way: read the whole block into a buffer,
// clear the sources, then write the targets (an erase only clears).
FormDocument throughBuffer(const FormDocument& before, BlockOperation op, const CellRect& r,
                           CellPos target, FormUse use) {
    FormDocument doc = before;
    if (op == BlockOperation::Erase) target = {r.top, r.left};
    const int dr = target.row - r.top, dc = target.col - r.left;
    for (int row = r.top + dr; row <= r.bottom + dr; ++row)
        doc.rowLength[row] = std::max(doc.rowLength[row], r.right + dc);
    if (op != BlockOperation::Erase && dr == 0 && dc == 0) return doc;
    auto movable = [](FieldKind k) {
        return k == FieldKind::Blank || k == FieldKind::FilledIn || k == FieldKind::TabStop;
    };
    struct Pair {
        int row, col;
        Cell value;
    };
    std::vector<Pair> pairs;
    for (int row = r.top; row <= r.bottom; ++row)
        for (int col = r.left; col <= r.right; ++col) {
            const bool skip =
                use == FormUse::FillingIn &&
                (!movable(before.kind(row, col)) || !movable(before.kind(row + dr, col + dc)));
            if (!skip) pairs.push_back({row, col, cellAt(before, row, col)});
        }
    const bool master = use == FormUse::Master;
    if (op != BlockOperation::Copy)
        for (const Pair& p : pairs) {
            doc.ch(p.row, p.col) = BlankChar;
            doc.style(p.row, p.col) = NormalStyle;
            if (master) doc.kind(p.row, p.col) = FieldKind::Blank;
        }
    if (op == BlockOperation::Erase) return doc;  // its cells are their own targets
    for (const Pair& p : pairs) {
        doc.ch(p.row + dr, p.col + dc) = p.value.ch;
        doc.style(p.row + dr, p.col + dc) = p.value.style;
        if (master) doc.kind(p.row + dr, p.col + dc) = p.value.kind;
    }
    return doc;
}

FormDocument randomForm(std::mt19937& rng) {
    static const FieldKind kinds[] = {FieldKind::Blank,      FieldKind::FilledIn,
                                      FieldKind::MasterText, FieldKind::FieldPosition,
                                      FieldKind::TabStop,    FieldKind::FieldTabStop};
    FormDocument doc;
    doc.setWidth(1 + static_cast<int>(rng() % 4));
    for (int row = 1; row <= FormRows; ++row) {
        for (int col = 1; col <= FormMaxColumns; ++col)
            put(doc, row, col,
                {static_cast<uint16_t>(33 + rng() % 200), static_cast<uint16_t>(1 + rng() % 31),
                 kinds[rng() % 6]});
        doc.rowLength[row] = static_cast<int>(rng() % (doc.width + 1));
    }
    return doc;
}

int pick(std::mt19937& rng, int low, int high) {
    return low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1));
}

// For every direction of the move (rows and columns each before, same or
// after), every operation and both uses: random blocks in random forms,
// most of them near their target so that they overlap, some of them too
// far.
TEST(MoveBlock, EqualsACopyThroughABufferInEveryDirection) {
    std::mt19937 rng(20240611);
    const BlockOperation ops[] = {BlockOperation::Move, BlockOperation::Copy,
                                  BlockOperation::Erase};
    for (int rowSign = -1; rowSign <= 1; ++rowSign)
        for (int colSign = -1; colSign <= 1; ++colSign)
            for (BlockOperation op : ops)
                for (FormUse use : {FormUse::Master, FormUse::FillingIn})
                    for (int i = 0; i < 12; ++i) {
                        const FormDocument before = randomForm(rng);
                        CellRect rect;
                        rect.top = pick(rng, 1, FormRows);
                        rect.bottom = pick(rng, rect.top, std::min(FormRows, rect.top + 20));
                        rect.left = pick(rng, 1, before.width);
                        rect.right = pick(rng, rect.left, std::min(before.width, rect.left + 30));
                        const int reach = i % 3 == 0 ? 60 : 4;  // far, or overlapping
                        const int dr = rowSign * pick(rng, 1, reach);
                        const int dc = colSign * pick(rng, 1, reach);
                        const CellPos target{std::clamp(rect.top + dr, 1, FormRows),
                                             std::clamp(rect.left + dc, 1, before.width)};
                        SCOPED_TRACE(::testing::Message()
                                     << "op " << static_cast<int>(op) << " use "
                                     << static_cast<int>(use) << " rect " << rect.top << ","
                                     << rect.left << "-" << rect.bottom << "," << rect.right
                                     << " to " << target.row << "," << target.col);

                        FormDocument doc = before;
                        CellRect r = rect;
                        const BlockOutcome got = moveBlock(doc, op, r, target, use);
                        const CellPos to =
                            op == BlockOperation::Erase ? CellPos{rect.top, rect.left} : target;
                        const int bottom = rect.bottom + to.row - rect.top;
                        const int right = rect.right + to.col - rect.left;
                        if (bottom > FormRows || right > before.width) {
                            EXPECT_EQ(got, bottom > FormRows ? BlockOutcome::TooFarDown
                                                             : BlockOutcome::TooFarRight);
                            EXPECT_TRUE(sameForm(doc, before));
                            EXPECT_EQ(r, rect);
                            continue;
                        }
                        const bool samePlace =
                            op != BlockOperation::Erase && to == CellPos{rect.top, rect.left};
                        EXPECT_EQ(got, samePlace ? BlockOutcome::SamePlace : BlockOutcome::Done);
                        EXPECT_TRUE(sameForm(doc, throughBuffer(before, op, rect, target, use)));
                        EXPECT_EQ(r, (CellRect{to.row, to.col, bottom, right}));
                    }
}

TEST(MoveBlock, OverlappingMoveLeavesTheUncoveredCellsCleared) {
    FormDocument doc;
    for (int row = 5; row <= 7; ++row)
        for (int col = 10; col <= 12; ++col)
            put(doc, row, col,
                {static_cast<uint16_t>('A' + (row - 5) * 3 + (col - 10)), 4,
                 FieldKind::MasterText});
    CellRect rect{5, 10, 7, 12};
    ASSERT_EQ(moveBlock(doc, BlockOperation::Move, rect, {6, 11}, FormUse::Master),
              BlockOutcome::Done);
    EXPECT_EQ(rect, (CellRect{6, 11, 8, 13}));
    for (int row = 5; row <= 8; ++row)
        for (int col = 10; col <= 13; ++col) {
            const bool inTarget = row >= 6 && col >= 11;
            const Cell want = inTarget
                                  ? Cell{static_cast<uint16_t>('A' + (row - 6) * 3 + (col - 11)), 4,
                                         FieldKind::MasterText}
                                  : Cell{BlankChar, NormalStyle, FieldKind::Blank};
            EXPECT_EQ(cellAt(doc, row, col), want) << row << "," << col;
        }
    for (int row = 6; row <= 8; ++row) EXPECT_EQ(doc.rowLength[row], 13);
}

TEST(MoveBlock, OneCellMoveAndCopiesFromThePreviousCopy) {
    FormDocument doc;
    put(doc, 3, 3, {'Q', 20, FieldKind::MasterText});
    CellRect one{3, 3, 3, 3};
    moveBlock(doc, BlockOperation::Move, one, {3, 4}, FormUse::Master);
    EXPECT_EQ(cellAt(doc, 3, 3), (Cell{BlankChar, NormalStyle, FieldKind::Blank}));
    EXPECT_EQ(cellAt(doc, 3, 4), (Cell{'Q', 20, FieldKind::MasterText}));

    // Three Inserts: each copy is taken from where the block now stands.
    FormDocument copies;
    put(copies, 1, 1, {'x', 2, FieldKind::MasterText});
    put(copies, 1, 2, {'y', 2, FieldKind::MasterText});
    CellRect block{1, 1, 1, 2};
    for (CellPos at : {CellPos{1, 3}, CellPos{2, 1}, CellPos{2, 4}})
        ASSERT_EQ(moveBlock(copies, BlockOperation::Copy, block, at, FormUse::Master),
                  BlockOutcome::Done);
    EXPECT_EQ(block, (CellRect{2, 4, 2, 5}));
    for (CellPos at : {CellPos{1, 1}, CellPos{1, 3}, CellPos{2, 1}, CellPos{2, 4}}) {
        EXPECT_EQ(copies.ch(at.row, at.col), 'x');
        EXPECT_EQ(copies.ch(at.row, at.col + 1), 'y');
    }
    // The same place again is nothing to do.
    EXPECT_EQ(moveBlock(copies, BlockOperation::Copy, block, {2, 4}, FormUse::Master),
              BlockOutcome::SamePlace);
}

TEST(MoveBlock, TooFarDownTakesPrecedenceOverRight) {
    struct Case {
        CellPos target;
        BlockOutcome want;
        const char* word;
    };
    const Case cases[] = {
        {{62, 10}, BlockOutcome::TooFarDown, "Down "},   // rows 62..64
        {{10, 79}, BlockOutcome::TooFarRight, "Right"},  // columns 79..81 of 80
        {{62, 79}, BlockOutcome::TooFarDown, "Down "},
        {{61, 78}, BlockOutcome::Done, ""},
    };
    for (const Case& c : cases) {
        FormDocument doc;
        put(doc, 1, 1, {'M', 2, FieldKind::MasterText});
        const FormDocument before = doc;
        CellRect rect{1, 1, 3, 3};
        const BlockOutcome got =
            moveBlock(doc, BlockOperation::Move, rect, c.target, FormUse::Master);
        EXPECT_EQ(got, c.want);
        EXPECT_STREQ(tooFarWord(got), c.word);
        if (got != BlockOutcome::Done) {
            EXPECT_TRUE(sameForm(doc, before));
            EXPECT_EQ(rect, (CellRect{1, 1, 3, 3}));
            EXPECT_FALSE(doc.modified());
        }
    }
}

TEST(MoveBlock, FillingInLeavesTheMasterInPlace) {
    FormDocument doc;
    put(doc, 2, 1, {'t', 2, FieldKind::FilledIn});
    put(doc, 2, 2, {'u', 2, FieldKind::FilledIn});
    put(doc, 2, 3, {'v', 2, FieldKind::FilledIn});
    put(doc, 2, 5, {'M', 2, FieldKind::MasterText});     // lies under the target
    put(doc, 2, 6, {'_', 3, FieldKind::FieldPosition});  // a field, also under it
    put(doc, 2, 4, {' ', 2, FieldKind::TabStop});
    CellRect rect{2, 1, 2, 3};
    moveBlock(doc, BlockOperation::Move, rect, {2, 4}, FormUse::FillingIn);
    // t goes onto the tab stop, which stays a tab stop; u and v may not
    // replace master text or a field, so they stay where they were.
    EXPECT_EQ(cellAt(doc, 2, 4), (Cell{'t', 2, FieldKind::TabStop}));
    EXPECT_EQ(cellAt(doc, 2, 1), (Cell{BlankChar, NormalStyle, FieldKind::FilledIn}));
    EXPECT_EQ(cellAt(doc, 2, 2), (Cell{'u', 2, FieldKind::FilledIn}));
    EXPECT_EQ(cellAt(doc, 2, 3), (Cell{'v', 2, FieldKind::FilledIn}));
    EXPECT_EQ(cellAt(doc, 2, 5), (Cell{'M', 2, FieldKind::MasterText}));
    EXPECT_EQ(cellAt(doc, 2, 6), (Cell{'_', 3, FieldKind::FieldPosition}));
}

TEST(Highlight, RaiseAndReleaseWithTheSixZeroSwap) {
    struct Case {
        uint16_t style, raised, released;
    };
    const Case cases[] = {{2, 98, 2}, {6, 96, 6}, {0, 96, 6}, {31, 127, 31}, {14, 110, 14}};
    for (const Case& c : cases) {
        FormDocument doc;
        doc.style(4, 4) = c.style;
        highlightCell(doc, 4, 4);
        EXPECT_EQ(doc.style(4, 4), c.raised) << c.style;
        releaseCell(doc, 4, 4);
        EXPECT_EQ(doc.style(4, 4), c.released) << c.style;
    }
}

TEST(Highlight, EraseOfAHighlightedStyleSixCell) {
    FormDocument doc;
    put(doc, 5, 5, {'W', 6, FieldKind::MasterText});
    put(doc, 5, 6, {WideFiller, 6, FieldKind::MasterText});
    CellRect rect{5, 5, 5, 6};
    highlightRect(doc, rect);
    EXPECT_EQ(doc.style(5, 5), 96);
    releaseRect(doc, rect);  // End releases before the erase
    EXPECT_EQ(doc.style(5, 5), 6);
    EXPECT_EQ(eraseBlock(doc, rect, FormUse::Master), BlockOutcome::Done);
    EXPECT_EQ(cellAt(doc, 5, 5), (Cell{BlankChar, NormalStyle, FieldKind::Blank}));
    EXPECT_EQ(cellAt(doc, 5, 6), (Cell{BlankChar, NormalStyle, FieldKind::Blank}));
    EXPECT_EQ(rect, (CellRect{5, 5, 5, 6}));
    EXPECT_EQ(doc.rowLength[5], 6);
}

TEST(Highlight, TheRectangleFollowsTheCursor) {
    FormDocument doc;
    CellRect rect{10, 10, 10, 10};
    highlightCell(doc, 10, 10);
    using Step = FollowResult::Step;
    using Span = FollowResult::Span;

    // Up from the anchor row and Left from the anchor column bounce back.
    FollowResult r = followCursor(doc, rect, {9, 10});
    EXPECT_EQ(r.cursorStep, Step::BackDown);
    r = followCursor(doc, rect, {10, 9});
    EXPECT_EQ(r.cursorStep, Step::BackRight);
    EXPECT_EQ(rect, (CellRect{10, 10, 10, 10}));

    // Right twice, Down once: the new column and the new row are raised.
    followCursor(doc, rect, {10, 11});
    r = followCursor(doc, rect, {10, 12});
    EXPECT_EQ(r.repaintColumns, (Span{12, 12}));
    r = followCursor(doc, rect, {11, 12});
    EXPECT_EQ(r.repaintRows, (Span{11, 11}));
    EXPECT_EQ(rect, (CellRect{10, 10, 11, 12}));
    for (int row = 10; row <= 11; ++row)
        for (int col = 10; col <= 12; ++col) EXPECT_EQ(doc.style(row, col), 98) << row << col;

    // Left, then Up: the last column and the last row are released.
    r = followCursor(doc, rect, {11, 11});
    EXPECT_EQ(r.repaintColumns, (Span{12, 12}));
    EXPECT_EQ(doc.style(10, 12), NormalStyle);
    EXPECT_EQ(doc.style(11, 12), NormalStyle);
    r = followCursor(doc, rect, {10, 11});
    EXPECT_EQ(r.repaintRows, (Span{11, 11}));
    EXPECT_EQ(r.cursorStep, Step::None);
    EXPECT_EQ(rect, (CellRect{10, 10, 10, 11}));
    EXPECT_EQ(doc.style(11, 10), NormalStyle);
    EXPECT_EQ(doc.style(10, 11), 98);

    // Esc: the whole rectangle is released.
    releaseRect(doc, rect);
    for (int row = 9; row <= 12; ++row)
        for (int col = 9; col <= 13; ++col) EXPECT_EQ(doc.style(row, col), NormalStyle);
}

// Enter moves the cursor to column 1 of the next row without the
// rectangle following; the next arrow then takes it more than one row or
// column from the rectangle's edge. Every row and column passed is raised
// or released, so that releasing the rectangle leaves every style as it was.
TEST(Highlight, TheRectangleFollowsAJumpOfSeveralRowsOrColumns) {
    using Span = FollowResult::Span;
    FormDocument doc;
    CellRect rect{10, 10, 10, 10};
    highlightCell(doc, 10, 10);
    for (int col = 11; col <= 20; ++col) followCursor(doc, rect, {10, col});
    ASSERT_EQ(rect, (CellRect{10, 10, 10, 20}));

    // Enter to (11, 1), then Down: rows 11 and 12 join at once.
    FollowResult r = followCursor(doc, rect, {12, 1});
    EXPECT_EQ(r.repaintRows, (Span{11, 12}));
    EXPECT_EQ(rect, (CellRect{10, 10, 12, 20}));
    // Back to the anchor row in one go: both rows leave again.
    r = followCursor(doc, rect, {10, 1});
    EXPECT_EQ(r.repaintRows, (Span{11, 12}));
    EXPECT_EQ(rect, (CellRect{10, 10, 10, 20}));
    // At the anchor row a cursor left of the anchor column bounces; once
    // it stands inside the columns, every column right of it is released.
    EXPECT_EQ(followCursor(doc, rect, {10, 2}).cursorStep, FollowResult::Step::BackRight);
    r = followCursor(doc, rect, {10, 13});
    EXPECT_EQ(r.repaintColumns, (Span{14, 20}));
    EXPECT_EQ(rect, (CellRect{10, 10, 10, 13}));
    // A scroll past a double-width character: two columns join.
    r = followCursor(doc, rect, {10, 15});
    EXPECT_EQ(r.repaintColumns, (Span{14, 15}));

    for (int row = 9; row <= 13; ++row)
        for (int col = 9; col <= 21; ++col) {
            const bool inside = row == 10 && col >= 10 && col <= 15;
            EXPECT_EQ(doc.style(row, col), inside ? 98 : NormalStyle) << row << "," << col;
        }
    releaseRect(doc, rect);
    for (int row = 9; row <= 13; ++row)
        for (int col = 9; col <= 21; ++col) EXPECT_EQ(doc.style(row, col), NormalStyle);
}

TEST(FillArea, FillsOnlyTheBlanks) {
    struct Case {
        const char* what;
        uint16_t code, style;
        FormUse use;
        uint16_t wantStyle;
        FieldKind wantKind;
    };
    const Case cases[] = {
        {"shade, master", 176, 2, FormUse::Master, 2, FieldKind::MasterText},
        {"blank character takes the style", BlankChar, 20, FormUse::Master, 20,
         FieldKind::MasterText},
        {"filling in", 177, 14, FormUse::FillingIn, 14, FieldKind::FilledIn},
        // A character picked up from a highlighted cell carries the raise.
        {"picked up from a highlight", 177, 98, FormUse::Master, 2, FieldKind::MasterText},
        {"picked up from a highlighted 6", 177, 96, FormUse::Master, 6, FieldKind::MasterText},
    };
    for (const Case& c : cases) {
        FormDocument doc;
        put(doc, 3, 4, {'A', 4, FieldKind::MasterText});
        put(doc, 4, 6, {'B', 12, FieldKind::FilledIn});
        put(doc, 4, 5, {BlankChar, 2, FieldKind::TabStop});  // a blank of any kind is filled
        fillArea(doc, {3, 3, 5, 7}, c.code, c.style, c.use);
        for (int row = 3; row <= 5; ++row)
            for (int col = 3; col <= 7; ++col) {
                if ((row == 3 && col == 4) || (row == 4 && col == 6)) continue;
                EXPECT_EQ(cellAt(doc, row, col), (Cell{c.code, c.wantStyle, c.wantKind}))
                    << c.what << " " << row << "," << col;
            }
        EXPECT_EQ(cellAt(doc, 3, 4), (Cell{'A', 4, FieldKind::MasterText})) << c.what;
        EXPECT_EQ(cellAt(doc, 4, 6), (Cell{'B', 12, FieldKind::FilledIn})) << c.what;
        EXPECT_EQ(doc.ch(2, 3), BlankChar);
        EXPECT_EQ(doc.ch(3, 8), BlankChar);
        EXPECT_EQ(doc.rowLength[5], 0) << c.what;
    }
}

}  // namespace
}  // namespace kestra
