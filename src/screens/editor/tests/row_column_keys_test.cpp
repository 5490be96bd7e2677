// The row and column commands and the jump keys through the editor:
// Shift+Insert / Shift+Delete, Ctrl+Shift+F9 / F10, the Shift jumps and
// slides, Home and End.
#include <string>

#include "tests/support/editor_fixture.h"

namespace kestra::test {
namespace {

class RowColumnKeysTest : public EditorTest {
  protected:
    // Each row r of the form holds "r<r>" from column 1 in style 4.
    void numberedRows(int width = 80, FormMode mode = FormMode::NewMaster) {
        newForm(width, mode);
        for (int r = 1; r <= FormRows; ++r) put(r, 1, "r" + std::to_string(r), 4);
    }
    ::testing::AssertionResult rowIsClear(int row) const {
        for (int col = 1; col <= doc.width; ++col)
            if (doc.ch(row, col) != BlankChar || doc.style(row, col) != NormalStyle ||
                doc.kind(row, col) != FieldKind::Blank)
                return ::testing::AssertionFailure() << "row " << row << " column " << col;
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult columnIsClear(int col) const {
        for (int row = 1; row <= FormRows; ++row)
            if (doc.ch(row, col) != BlankChar || doc.style(row, col) != NormalStyle ||
                doc.kind(row, col) != FieldKind::Blank)
                return ::testing::AssertionFailure() << "column " << col << " row " << row;
        return ::testing::AssertionSuccess();
    }
};

TEST_F(RowColumnKeysTest, ShiftInsertOnRow10PushesRow63OffTheForm) {
    numberedRows();
    put(63, 1, "last line");
    at(0, 0, 10, 5);
    resume("S-IC");
    EXPECT_TRUE(rowIsClear(10));
    for (int r = 11; r <= 63; ++r) EXPECT_EQ(formText(r, 1, 3), "r" + std::to_string(r - 1)) << r;
    EXPECT_EQ(formText(63, 1, 9), "r62      ");
    EXPECT_EQ(formText(9, 1, 2), "r9");
    EXPECT_EQ(doc.style(11, 1), 4);
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(ed.formRow(), 10);
    EXPECT_EQ(ed.formCol(), 5);
    EXPECT_TRUE(pagesShowForm());
}

TEST_F(RowColumnKeysTest, ShiftDeleteClosesUpTheRows) {
    numberedRows();
    at(0, 0, 10, 5);
    resume("S-DC");
    for (int r = 10; r <= 62; ++r) EXPECT_EQ(formText(r, 1, 3), "r" + std::to_string(r + 1)) << r;
    EXPECT_TRUE(rowIsClear(63));
    EXPECT_TRUE(pagesShowForm());

    // On row 63 only that row is cleared.
    numberedRows();
    at(40, 0, 23, 1);
    resume("S-DC");
    EXPECT_TRUE(rowIsClear(63));
    EXPECT_EQ(formText(62, 1, 3), "r62");
}

TEST_F(RowColumnKeysTest, ColumnCommands) {
    // Ctrl+Shift+F10 on column 1: every row one column left, the last
    // column cleared.
    numberedRows();
    for (int r = 1; r <= FormRows; ++r) put(r, 80, "z");
    at(0, 0, 7, 1);
    resume("C-S-F10");
    EXPECT_EQ(formText(5, 1, 2), "5 ");
    EXPECT_EQ(formText(5, 79, 2), "z ");
    EXPECT_TRUE(columnIsClear(80));
    EXPECT_TRUE(doc.modified());
    EXPECT_TRUE(pagesShowForm());

    // Ctrl+Shift+F9 on the last column: only that column is cleared.
    numberedRows(132);
    for (int r = 1; r <= FormRows; ++r) put(r, 131, "yz");
    at(0, 52, 7, 80);
    resume("C-S-F9");
    EXPECT_TRUE(columnIsClear(132));
    EXPECT_EQ(doc.ch(20, 131), 'y');
    EXPECT_EQ(formText(20, 1, 3), "r20");

    // Ctrl+Shift+F9 in the middle pushes the rest right.
    numberedRows();
    at(0, 0, 7, 2);
    resume("C-S-F9");
    EXPECT_EQ(formText(12, 1, 4), "r 12");
    EXPECT_TRUE(columnIsClear(2));
}

// Without Shift the column keys do nothing; while a form is filled in the
// row commands are ignored and the column commands sound the error tone.
TEST_F(RowColumnKeysTest, WhatTheCommandsRefuse) {
    numberedRows();
    at(0, 0, 7, 1);
    resume("C-F9 C-F10");
    EXPECT_EQ(formText(7, 1, 2), "r7");
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(tp.takeTones(), "");

    numberedRows(80, FormMode::FillIn);
    at(0, 0, 7, 1);
    resume("S-IC S-DC");
    EXPECT_EQ(tp.takeTones(), "");
    resume("C-S-F9 C-S-F10");
    EXPECT_EQ(tp.takeTones(), "error error");
    for (int r = 6; r <= 8; ++r) EXPECT_EQ(formText(r, 1, 2), "r" + std::to_string(r));
    EXPECT_FALSE(doc.modified());
    // Insert mode cannot be on while filling in: Shift+Ins did not turn it on.
    EXPECT_FALSE(ed.insertMode);
}

TEST_F(RowColumnKeysTest, ShiftArrowsSlideTheViewUnderTheCursor) {
    struct Case {
        const char* name;
        int width, viewRow, viewCol;
        const char* keys;
        int wantViewRow, wantViewCol;
    };
    const Case cases[] = {
        {"up at the top", 80, 0, 0, "S-Up", 0, 0},
        {"up", 80, 5, 0, "S-Up", 4, 0},
        {"down", 80, 5, 0, "S-Down S-Down", 7, 0},
        {"down at the bottom", 80, 40, 0, "S-Down", 40, 0},
        {"left at the edge", 132, 0, 0, "S-Left", 0, 0},
        {"right", 132, 0, 51, "S-Right S-Right", 0, 52},
        {"left", 132, 0, 52, "S-Left", 0, 51},
    };
    for (const Case& c : cases) {
        numberedRows(c.width);
        at(c.viewRow, c.viewCol, 12, 40);
        resume(c.keys);
        EXPECT_EQ(ed.viewRow, c.wantViewRow) << c.name;
        EXPECT_EQ(ed.viewCol, c.wantViewCol) << c.name;
        EXPECT_EQ(ed.curRow, 12) << c.name;
        EXPECT_EQ(ed.curCol, 40) << c.name;
        EXPECT_TRUE(pagesShowForm()) << c.name;
        EXPECT_EQ(tp.text(25, 71, 10, 1), formPosition(ed.formRow(), ed.formCol())) << c.name;
    }
}

// A slide that brings a double-width character's right half under the
// cursor puts the cursor on the character.
TEST_F(RowColumnKeysTest, SlideOntoADoubleWidthFillerIsCorrected) {
    newForm(132);
    put(4, 11, "W\xF9", 6);
    at(0, 0, 4, 11);
    resume("S-Right");
    EXPECT_EQ(ed.viewCol, 1);
    EXPECT_EQ(ed.curCol, 10);
    EXPECT_EQ(ed.formCol(), 11);
}

TEST_F(RowColumnKeysTest, ShiftJumps) {
    struct Case {
        const char* name;
        int lastRow;  // the last row holding text, 0 for none
        int viewRow, curRow, curCol;
        const char* keys;
        int wantViewRow, wantRow;  // cursor on screen column 1
    };
    const Case cases[] = {
        {"Home", 30, 10, 12, 40, "S-Home", 10, 1},
        {"End", 30, 10, 12, 40, "S-End", 10, 23},
        {"PgUp", 30, 10, 12, 40, "S-PPage", 0, 1},
        {"PgDn on an empty form", 0, 10, 12, 40, "S-NPage", 0, 1},
        {"PgDn with text to row 30", 30, 0, 12, 40, "S-NPage", 8, 23},
        {"PgDn with text on row 63", 63, 0, 12, 40, "S-NPage", 40, 23},
        {"PgDn with text to row 5", 5, 30, 12, 40, "S-NPage", 0, 6},
    };
    for (const Case& c : cases) {
        newForm();
        for (int r = 1; r <= c.lastRow; ++r) put(r, 3, "t");
        at(c.viewRow, 0, c.curRow, c.curCol);
        resume(c.keys);
        EXPECT_EQ(ed.viewRow, c.wantViewRow) << c.name;
        EXPECT_EQ(ed.curRow, c.wantRow) << c.name;
        EXPECT_EQ(ed.curCol, 1) << c.name;
        EXPECT_TRUE(pagesShowForm()) << c.name;
        EXPECT_EQ(tp.text(25, 71, 10, 1), formPosition(ed.formRow(), 1)) << c.name;
    }
}

TEST_F(RowColumnKeysTest, HomeAndEnd) {
    struct Case {
        const char* name;
        int width, length;  // the row's text reaches column `length`
        int viewCol, curCol;
        const char* key;
        int wantViewCol, wantCol;
    };
    const Case cases[] = {
        {"End on an empty row scrolled right", 132, 0, 52, 30, "End", 0, 1},
        {"End beyond the view", 132, 120, 0, 5, "End", 52, 69},
        {"End inside the view", 132, 60, 0, 5, "End", 0, 61},
        {"End left of a scrolled view", 132, 20, 40, 5, "End", 0, 21},
        {"End at the width of a narrow form", 80, 80, 0, 5, "End", 0, 80},
        {"Home scrolled right", 132, 120, 52, 30, "Home", 0, 1},
        {"Home on a narrow form", 80, 10, 0, 30, "Home", 0, 1},
    };
    for (const Case& c : cases) {
        newForm(c.width);
        if (c.length > 0) put(6, c.length, "e");
        at(0, c.viewCol, 6, c.curCol);
        resume(c.key);
        EXPECT_EQ(ed.viewCol, c.wantViewCol) << c.name;
        EXPECT_EQ(ed.curCol, c.wantCol) << c.name;
        EXPECT_EQ(ed.curRow, 6) << c.name;
        EXPECT_TRUE(pagesShowForm()) << c.name;
        EXPECT_EQ(tp.text(25, 71, 10, 1), formPosition(6, ed.formCol())) << c.name;
    }
}

// End on a row whose double-width character fills the last two columns of
// an 80-column form: the cursor cannot stand after it, and not on its
// filler either, so it goes onto the character.
TEST_F(RowColumnKeysTest, EndOnADoubleWidthCharacterAtTheWidth) {
    newForm();
    put(3, 79, "W\xF9", 6);
    at(0, 0, 3, 1);
    resume("End");
    EXPECT_EQ(ed.curCol, 79);
}

}  // namespace
}  // namespace kestra::test
