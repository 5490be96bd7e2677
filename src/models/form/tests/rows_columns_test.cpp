// Row and column insertion and deletion: what moves, what is lost at the
// last row or column, what is cleared, and what is left alone.
#include "models/form/rows_columns.h"

#include <gtest/gtest.h>

#include <functional>

#include "models/form/cells.h"

namespace kestra {
namespace {

// A form whose every cell names its own row and column, so that any cell
// shows where it came from: character = 'A' + row mod 26, style = column
// mod 32, kind MasterText on odd columns and TabStop on even ones.
FormDocument labelled(int widthChoice) {
    FormDocument doc;
    doc.setWidth(widthChoice);
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= FormMaxColumns; ++col) {
            doc.ch(row, col) = static_cast<uint16_t>('A' + row % 26);
            doc.style(row, col) = static_cast<uint16_t>(col % 32);
            doc.kind(row, col) = col % 2 ? FieldKind::MasterText : FieldKind::TabStop;
        }
    doc.recomputeRowLengths();
    return doc;
}

// Where a cell's content comes from when the command clears it.
constexpr CellPos Cleared{0, 0};

// The cell (row, col) of `doc` holds what (fromRow, fromCol) of `before`
// held, or a cleared cell when fromRow is 0.
::testing::AssertionResult holds(const FormDocument& doc, const FormDocument& before, int row,
                                 int col, int fromRow, int fromCol) {
    const bool cleared = fromRow == 0;
    const uint16_t ch = cleared ? BlankChar : before.ch(fromRow, fromCol);
    const uint16_t style = cleared ? NormalStyle : before.style(fromRow, fromCol);
    const FieldKind kind = cleared ? FieldKind::Blank : before.kind(fromRow, fromCol);
    if (doc.ch(row, col) == ch && doc.style(row, col) == style && doc.kind(row, col) == kind)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "cell " << row << "," << col;
}

// Each command on a labelled form: for every cell, the cell it must now
// hold.
TEST(RowsAndColumns, WhatEachCommandMovesClearsAndLoses) {
    struct Case {
        const char* what;
        int widthChoice;
        std::function<void(FormDocument&)> run;
        std::function<CellPos(int row, int col, int width)> from;
    };
    const Case cases[] = {
        {"insert row 10: row 63 is lost", 1, [](FormDocument& d) { insertRow(d, 10); },
         [](int r, int c, int) {
             return r < 10 ? CellPos{r, c} : r == 10 ? Cleared : CellPos{r - 1, c};
         }},
        {"insert on row 63 only clears it", 1, [](FormDocument& d) { insertRow(d, 63); },
         [](int r, int c, int) {
             return r == 63 ? Cleared : CellPos{r, c};
         }},
        {"delete row 1", 2, [](FormDocument& d) { deleteRow(d, 1); },
         [](int r, int c, int) {
             return r == 63 ? Cleared : CellPos{r + 1, c};
         }},
        {"delete row 63 blanks it", 1, [](FormDocument& d) { deleteRow(d, 63); },
         [](int r, int c, int) {
             return r == 63 ? Cleared : CellPos{r, c};
         }},
        {"delete column 1 of 80", 1, [](FormDocument& d) { deleteColumn(d, 1); },
         [](int r, int c, int w) {
             return c == w ? Cleared : CellPos{r, c + 1};
         }},
        {"delete the last column of 136", 4, [](FormDocument& d) { deleteColumn(d, 136); },
         [](int r, int c, int w) {
             return c == w ? Cleared : CellPos{r, c};
         }},
        {"insert column 5 of 110: the last is lost", 2, [](FormDocument& d) { insertColumn(d, 5); },
         [](int r, int c, int) {
             return c < 5 ? CellPos{r, c} : c == 5 ? Cleared : CellPos{r, c - 1};
         }},
        {"insert at the last column only clears it", 1,
         [](FormDocument& d) { insertColumn(d, 80); },
         [](int r, int c, int w) {
             return c == w ? Cleared : CellPos{r, c};
         }},
    };
    for (const Case& c : cases) {
        const FormDocument before = labelled(c.widthChoice);
        FormDocument doc = before;
        doc.markUnmodified();
        c.run(doc);
        EXPECT_TRUE(doc.modified()) << c.what;
        const int width = doc.width;
        bool ok = true;
        for (int row = 1; row <= FormRows && ok; ++row)
            for (int col = 1; col <= FormMaxColumns && ok; ++col) {
                // Beyond the width nothing changes.
                const CellPos from = col > width ? CellPos{row, col} : c.from(row, col, width);
                const ::testing::AssertionResult r =
                    holds(doc, before, row, col, from.row, from.col);
                ok = r;
                EXPECT_TRUE(r) << c.what;
            }
        // The row-length table stays as it was.
        for (int row = 1; row <= FormRows; ++row)
            EXPECT_EQ(doc.rowLength[row], before.rowLength[row]) << c.what << " row " << row;
    }
}

TEST(RowsAndColumns, ShiftInsertOnRowTenWithTextOnRowSixtyThree) {
    FormDocument doc;
    doc.ch(63, 1) = 'E';
    doc.kind(63, 1) = FieldKind::MasterText;
    doc.ch(10, 3) = 'T';
    doc.style(10, 3) = 20;
    doc.kind(10, 3) = FieldKind::MasterText;
    doc.ch(62, 2) = 'S';
    insertRow(doc, 10);
    EXPECT_EQ(doc.ch(63, 1), BlankChar);  // the text of row 63 is gone
    EXPECT_EQ(doc.ch(63, 2), 'S');        // row 62 moved down
    EXPECT_EQ(doc.ch(11, 3), 'T');
    EXPECT_EQ(doc.style(11, 3), 20);
    EXPECT_EQ(doc.kind(11, 3), FieldKind::MasterText);
    for (int col = 1; col <= 80; ++col) {
        EXPECT_EQ(doc.ch(10, col), BlankChar);
        EXPECT_EQ(doc.style(10, col), NormalStyle);
        EXPECT_EQ(doc.kind(10, col), FieldKind::Blank);
    }
}

}  // namespace
}  // namespace kestra
