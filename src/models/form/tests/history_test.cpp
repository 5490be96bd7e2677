// The edit history: random runs of edits (typing, insert and delete in a
// row, erasing, block moves, row and column commands, fills, tab stops,
// width changes) on random forms, undone and redone against a reference
// that keeps a whole copy of the form after every step.
#include "models/form/history.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "models/form/block_ops.h"
#include "models/form/editing.h"
#include "models/form/line_step.h"
#include "models/form/rows_columns.h"

namespace kestra {
namespace {

// The parts of the form the history keeps.
::testing::AssertionResult sameForm(const FormDocument& a, const FormDocument& b) {
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= FormMaxColumns; ++col)
            if (a.ch(row, col) != b.ch(row, col) || a.style(row, col) != b.style(row, col) ||
                a.kind(row, col) != b.kind(row, col))
                return ::testing::AssertionFailure() << "cell " << row << "," << col;
    if (a.rowLength != b.rowLength) return ::testing::AssertionFailure() << "row lengths";
    if (a.width != b.width) return ::testing::AssertionFailure() << "width";
    return ::testing::AssertionSuccess();
}

struct Editor {
    std::mt19937 rnd;
    explicit Editor(unsigned seed) : rnd(seed) {}
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rnd); }

    void randomForm(FormDocument& d) {
        d.setWidth(pick(1, 4));
        for (int n = pick(0, 400); n > 0; --n) {
            const int row = pick(1, FormRows), col = pick(1, d.width);
            d.ch(row, col) = static_cast<uint16_t>(pick(33, 254));
            d.style(row, col) = static_cast<uint16_t>(pick(1, 31));
            d.kind(row, col) = static_cast<FieldKind>(pick(0, 5));
        }
        d.recomputeRowLengths();
    }

    // One edit of a random kind; returns the cell it began at.
    CellPos edit(FormDocument& d) {
        const int row = pick(1, FormRows), col = pick(1, d.width);
        const FormUse use = pick(0, 1) ? FormUse::Master : FormUse::FillingIn;
        CurrentStyle style;
        style.setCode(static_cast<uint16_t>(pick(0, 1) ? NormalStyle : 4));
        switch (pick(0, 12)) {
            case 0:
            case 1: {  // a run of typing along a row
                for (int c = col, n = pick(1, 12); n > 0 && c <= d.width; --n, ++c) {
                    const StyledChar t =
                        typedChar(static_cast<uint16_t>(pick(32, 126)), false, style);
                    storeTypedCell(d, {row, c}, t.ch, t.style, use, false);
                }
                break;
            }
            case 2:
                openGap(d, row, col);
                break;
            case 3:
                deleteCell(d, row, col);
                break;
            case 4:
                eraseToEnd(d, use, row, col, pick(0, 1) ? row : FormRows);
                break;
            case 5:
                centreRow(d, row);
                break;
            case 6: {
                CellRect rect{row, col, std::min(FormRows, row + pick(0, 20)),
                              std::min(d.width, col + pick(0, 40))};
                moveBlock(d, pick(0, 1) ? BlockOperation::Move : BlockOperation::Copy, rect,
                          {pick(1, FormRows), pick(1, d.width)}, use);
                break;
            }
            case 7:
                insertRow(d, row);
                break;
            case 8:
                deleteColumn(d, col);
                break;
            case 9: {
                const CellRect rect{row, col, std::min(FormRows, row + pick(0, 5)),
                                    std::min(d.width, col + pick(0, 10))};
                fillArea(d, rect, 176, NormalStyle, use);
                break;
            }
            case 10:
                toggleTabStop(d, row, col, false);
                removeTabHighlight(d);
                break;
            case 11:
                d.setWidth(pick(1, 4));
                break;
            case 12:  // most of the form at once
                fillArea(d, CellRect{1, 1, FormRows, d.width},
                         static_cast<uint16_t>(pick(176, 178)), NormalStyle, use);
                insertColumn(d, 1);
                break;
        }
        return {row, col};
    }
};

TEST(FormHistory, UndoAllGivesTheOriginalAndRedoAllTheEnd) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Editor e(seed);
        FormDocument doc;
        e.randomForm(doc);
        const FormDocument original = doc;
        FormHistory history;
        history.reset(doc);
        std::vector<CellPos> began;
        for (int n = e.pick(1, 60); n > 0; --n) {
            const CellPos at = e.edit(doc);
            if (history.commit(doc, at)) began.push_back(at);
        }
        const FormDocument final = doc;
        ASSERT_EQ(history.steps(), began.size());
        for (size_t i = began.size(); i > 0; --i) {
            const std::optional<CellPos> at = history.undo(doc);
            ASSERT_TRUE(at.has_value());
            EXPECT_EQ(*at, began[i - 1]);  // the cursor goes where the step began
        }
        EXPECT_FALSE(history.undo(doc).has_value());
        ASSERT_TRUE(sameForm(doc, original));
        EXPECT_TRUE(history.atSavedState());
        while (history.redo(doc)) {
        }
        ASSERT_TRUE(sameForm(doc, final));
        EXPECT_EQ(history.atSavedState(), began.empty());
    }
}

// Undo, redo and new edits mixed: the form always equals the reference's
// copy at the history's position, and a new edit after an undo drops the
// steps ahead of it.
TEST(FormHistory, MixedUndoRedoAndEditsFollowTheReference) {
    for (unsigned seed = 100; seed < 130; ++seed) {
        SCOPED_TRACE(seed);
        Editor e(seed);
        FormDocument doc;
        e.randomForm(doc);
        FormHistory history;
        history.reset(doc);
        std::vector<FormDocument> states{doc};  // states[i]: the form after i steps
        size_t at = 0;
        size_t saved = 0;
        for (int n = 0; n < 150; ++n) {
            const int action = e.pick(0, 9);
            if (action < 3) {
                const bool undone = history.undo(doc).has_value();
                EXPECT_EQ(undone, at > 0);
                if (undone) --at;
            } else if (action < 5) {
                const bool redone = history.redo(doc).has_value();
                EXPECT_EQ(redone, at + 1 < states.size());
                if (redone) ++at;
            } else if (action == 5) {
                history.markSaved();
                saved = at;
            } else {
                e.edit(doc);
                if (history.commit(doc, {1, 1})) {
                    states.resize(at + 1);
                    states.push_back(doc);
                    ++at;
                    if (saved >= at) saved = static_cast<size_t>(-1);  // that state is gone
                }
            }
            ASSERT_TRUE(sameForm(doc, states[at])) << "after action " << n;
            EXPECT_EQ(history.atSavedState(), saved == at) << "after action " << n;
        }
    }
}

TEST(FormHistory, NothingChangedKeepsNoStep) {
    FormDocument doc;
    FormHistory history;
    history.reset(doc);
    EXPECT_FALSE(history.commit(doc, {1, 1}));
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.redo(doc).has_value());
    doc.ch(3, 3) = 'x';
    doc.ch(3, 3) = ' ';  // changed and changed back
    EXPECT_FALSE(history.commit(doc, {3, 3}));
}

// Memory: a typed character costs a few bytes; a change of the whole form
// one copy of the grids; and the steps are bounded.
TEST(FormHistory, StepsHoldWhatChangedAndStayBounded) {
    FormDocument doc;
    doc.setWidth(4);
    FormHistory history;
    history.reset(doc);
    doc.ch(1, 1) = 'a';
    ASSERT_TRUE(history.commit(doc, {1, 1}));
    EXPECT_LT(history.bytesHeld(), 1024u);

    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= FormMaxColumns; ++col) doc.ch(row, col) = 'z';
    ASSERT_TRUE(history.commit(doc, {1, 1}));
    EXPECT_LT(history.bytesHeld(), 64u * 1024);

    for (size_t n = 0; n < FormHistory::MaxSteps + 50; ++n) {
        doc.ch(2, 2) = n % 2 ? 'p' : 'q';
        history.commit(doc, {2, 2});
    }
    EXPECT_EQ(history.steps(), FormHistory::MaxSteps);
    EXPECT_FALSE(history.atSavedState());  // the saved state was forgotten
    size_t undone = 0;
    while (history.undo(doc)) ++undone;
    EXPECT_EQ(undone, FormHistory::MaxSteps);
    EXPECT_FALSE(history.atSavedState());
}

// The form's one record of "modified": a fresh history clears it, the
// form's operations mark it (Backspace and leaving a tool even when they
// change no cell), undo and redo set it by where the form stands against the
// saved state.
TEST(FormModified, TheOperationsMarkItAndTheHistoryDecidesOnUndoAndRedo) {
    FormDocument d;
    d.markModified();
    FormHistory history;
    history.reset(d);
    EXPECT_FALSE(d.modified()) << "a form just opened";

    eraseLeft(d, FormUse::Master, 1, 1, 0, false);
    EXPECT_TRUE(d.modified()) << "a Backspace at the start of a row";
    history.reset(d);
    releaseRect(d, CellRect::cell(2, 2));
    EXPECT_TRUE(d.modified()) << "the end of an area operation";
    history.reset(d);
    endLineDrawing(d);
    EXPECT_TRUE(d.modified()) << "Esc out of the line tool";

    history.reset(d);
    d.ch(3, 3) = 'x';
    centreRow(d, 3);
    EXPECT_TRUE(d.modified());
    ASSERT_TRUE(history.commit(d, {3, 3}));
    ASSERT_TRUE(history.undo(d));
    EXPECT_FALSE(d.modified()) << "undone back to the form as opened";
    ASSERT_TRUE(history.redo(d));
    EXPECT_TRUE(d.modified());
    history.markSaved();
    d.markUnmodified();  // as a save leaves it
    ASSERT_TRUE(history.undo(d));
    EXPECT_TRUE(d.modified()) << "undone to before the save";
    ASSERT_TRUE(history.redo(d));
    EXPECT_FALSE(d.modified()) << "redone to the saved form";
}

}  // namespace
}  // namespace kestra
