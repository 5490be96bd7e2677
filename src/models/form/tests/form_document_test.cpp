// The form document: reset, row lengths, width and identity.
#include "models/form/form_document.h"

#include <gtest/gtest.h>

namespace kestra {
namespace {

// Dirties one cell in all three grids, a margin cell of the field map and a row length, so that
// reset has something to clear in each of them.
TEST(FormDocument, ResetBlanksTheFormAndKeepsTheMarginZero) {
    FormDocument doc;
    doc.ch(5, 7) = 'X';
    doc.style(5, 7) = 20;
    doc.kind(5, 7) = FieldKind::TabStop;
    doc.kind(0, 0) = FieldKind::MasterText;  // margins of the field map are cleared too
    doc.rowLength[5] = 7;
    doc.reset();
    for (int row = 1; row <= FormRows; ++row) {
        EXPECT_EQ(doc.rowLength[row], 0);
        for (int col = 1; col <= FormMaxColumns; ++col) {
            ASSERT_EQ(doc.ch(row, col), BlankChar) << row << "," << col;
            ASSERT_EQ(doc.style(row, col), NormalStyle) << row << "," << col;
            ASSERT_EQ(doc.kind(row, col), FieldKind::Blank) << row << "," << col;
        }
    }
    EXPECT_EQ(doc.kind(0, 0), FieldKind::Blank);
    // One beyond the last column and the last row reads as a non-Condensed
    // style and no character.
    for (int row = 0; row <= FormRows + 1; ++row) {
        // Rows 0 and FormRows + 1 are included, so the margin can be read at its corners too.
        EXPECT_EQ(doc.style(row, FormMaxColumns + 1), 0);
        EXPECT_EQ(doc.ch(row, FormMaxColumns + 1), 0);
        EXPECT_EQ(doc.ch(row, 0), 0);
    }
    EXPECT_EQ(doc.ch(FormRows + 1, 10), 0);
}

// Writes the last cell of the character grid and the first of the style grid. The same positions
// in the other grid, and the neighbours above and to the left, must keep their reset values, which
// would show an index that runs into another cell or grid.
TEST(FormDocument, GridsAreIndependent) {
    FormDocument doc;
    doc.ch(63, 136) = 'Z';
    doc.style(1, 1) = 31;
    EXPECT_EQ(doc.style(63, 136), NormalStyle);
    EXPECT_EQ(doc.ch(1, 1), BlankChar);
    EXPECT_EQ(doc.ch(62, 136), BlankChar);
    EXPECT_EQ(doc.ch(63, 135), BlankChar);
}

// One cell placed in an otherwise empty row 7, with the length each of the two scans must give;
// col 0 places nothing. The scans differ for a blank that carries a tab stop or grid marker: a
// TabStop at column 40 gives 40 from recomputeRowLengths but 0 from recomputeRowLength, which goes
// by characters alone.
struct RowCase {
    const char* what;
    int width;
    int col;
    uint16_t ch;
    FieldKind kind;
    int expectAll;  // after recomputeRowLengths
    int expectOne;  // after recomputeRowLength
};

TEST(FormDocument, RowLengthScans) {
    const RowCase cases[] = {
        {"empty row", 80, 0, 0, FieldKind::Blank, 0, 0},
        {"tab stop on a blank", 80, 40, BlankChar, FieldKind::TabStop, 40, 0},
        {"field tab stop on a blank", 80, 12, BlankChar, FieldKind::FieldTabStop, 12, 0},
        {"grid marker kind on a blank", 80, 9, BlankChar, FieldKind::GridMarker, 9, 0},
        {"master text kind on a blank", 80, 9, BlankChar, FieldKind::MasterText, 0, 0},
        {"trailing bold blank", 80, 30, BoldBlank, FieldKind::Blank, 30, 30},
        {"wide filler", 80, 31, WideFiller, FieldKind::Blank, 31, 31},
        {"character beyond the width", 80, 100, 'A', FieldKind::MasterText, 0, 0},
        {"character at the width", 110, 110, 'A', FieldKind::MasterText, 110, 110},
        {"last column of a 136 form", 136, 136, 'A', FieldKind::Blank, 136, 136},
    };
    for (const RowCase& c : cases) {
        FormDocument doc;
        // setWidth takes a choice from 1 to 4, not a column count, so the width is translated
        // first: 80 becomes 1, 136 becomes 4.
        doc.setWidth(FormDocument::widthChoiceFor(c.width));
        if (c.col) {
            doc.ch(7, c.col) = c.ch;
            doc.kind(7, c.col) = c.kind;
        }
        doc.recomputeRowLengths();
        EXPECT_EQ(doc.rowLength[7], c.expectAll) << c.what;
        // A wrong length is put in first, so that the single-row scan has to write its result even
        // when that is 0.
        doc.rowLength[7] = 99;
        doc.recomputeRowLength(7);
        EXPECT_EQ(doc.rowLength[7], c.expectOne) << c.what;
    }
}

// The x's fill columns 100 to 120, partly beyond the 110 columns of choice 2. The row length is
// cut at the current width: 0 at 80 columns, 110 at 110, and 120 at 132, where the last x is the
// end. The cells survive each change of width.
TEST(FormDocument, NarrowedWidthHidesButKeepsCharacters) {
    FormDocument doc;
    doc.setWidth(2);
    for (int col = 100; col <= 120; ++col) doc.ch(3, col) = 'x';
    doc.setWidth(1);
    doc.recomputeRowLengths();
    EXPECT_EQ(doc.rowLength[3], 0);
    EXPECT_EQ(doc.ch(3, 110), 'x');
    doc.setWidth(2);
    doc.recomputeRowLengths();
    EXPECT_EQ(doc.rowLength[3], 110);
    doc.setWidth(3);
    doc.recomputeRowLengths();
    EXPECT_EQ(doc.rowLength[3], 120);
}

// The scan starts afresh and does not build on the stored length, so a row can get shorter again.
TEST(FormDocument, TabStopClearedShortensRow) {
    FormDocument doc;
    doc.kind(4, 40) = FieldKind::TabStop;
    doc.recomputeRowLengths();
    EXPECT_EQ(doc.rowLength[4], 40);
    doc.kind(4, 40) = FieldKind::Blank;
    doc.recomputeRowLengths();
    EXPECT_EQ(doc.rowLength[4], 0);
}

// noteTyped looks at the cell as it now stands, so the character is stored before each call. The
// length goes 10, 10, 10, 20, 20, 30; making a row shorter takes one of the recompute scans.
TEST(FormDocument, NoteTypedGrowsButNeverShrinks) {
    FormDocument doc;
    doc.ch(2, 10) = 'A';
    doc.noteTyped(2, 10, false);
    EXPECT_EQ(doc.rowLength[2], 10);
    // A blank typed over the last character leaves the length alone.
    doc.ch(2, 10) = BlankChar;
    doc.noteTyped(2, 10, false);
    EXPECT_EQ(doc.rowLength[2], 10);
    // A blank further right only counts in the Double Width family.
    doc.noteTyped(2, 20, false);
    EXPECT_EQ(doc.rowLength[2], 10);
    doc.noteTyped(2, 20, true);
    EXPECT_EQ(doc.rowLength[2], 20);
    // A character left of the end does not shorten the row.
    doc.ch(2, 5) = 'B';
    doc.noteTyped(2, 5, false);
    EXPECT_EQ(doc.rowLength[2], 20);
    // A bold blank counts as a character here, as it does in the scans, even with the last
    // argument false.
    doc.ch(2, 30) = BoldBlank;
    doc.noteTyped(2, 30, false);
    EXPECT_EQ(doc.rowLength[2], 30);
}

TEST(FormDocument, WidthChoices) {
    FormDocument doc;
    const int widths[] = {80, 110, 132, 136};
    for (int choice = 1; choice <= 4; ++choice) {
        doc.setWidth(choice);
        EXPECT_EQ(doc.width, widths[choice - 1]);
        EXPECT_EQ(doc.widthChoice, choice);
        EXPECT_EQ(FormDocument::widthChoiceFor(widths[choice - 1]), choice);
    }
    // A refused choice throws before the width changes, so the 136 set by the last round of the
    // loop is still there.
    EXPECT_THROW(doc.setWidth(0), std::out_of_range);
    EXPECT_THROW(doc.setWidth(5), std::out_of_range);
    EXPECT_EQ(doc.width, 136);
    // 0 stands for a width that is not one of the four. It is no valid choice, so passing it on to
    // setWidth throws.
    EXPECT_EQ(FormDocument::widthChoiceFor(81), 0);
    EXPECT_EQ(FormDocument::widthChoiceFor(0), 0);
}

TEST(FormDocument, TitlesAndIdentity) {
    FormDocument doc;
    EXPECT_EQ(doc.title, "New Form      ");
    EXPECT_EQ(doc.title.size(), 14u);
    // The base name is padded to eight characters so that the extension starts at the same column:
    // FORM1 gets three blanks, ABCDEFGH none.
    EXPECT_EQ(FormDocument::makeTitle("FORM1", ".FM_"), "FORM1   .FM_");
    EXPECT_EQ(FormDocument::makeTitle("ABCDEFG", ".FMS"), "ABCDEFG .FMS");
    EXPECT_EQ(FormDocument::makeTitle("ABCDEFGH", ".FM@"), "ABCDEFGH.FM@");
    doc.setFileIdentity("FORM1", ".FMS");
    EXPECT_EQ(doc.baseName, "FORM1");
    EXPECT_EQ(doc.extension, ".FMS");
    // The file name is joined without the padding; only the title carries it.
    EXPECT_EQ(doc.lastFileName, "FORM1.FMS");
    EXPECT_EQ(doc.title, "FORM1   .FMS");
}

}  // namespace
}  // namespace kestra
