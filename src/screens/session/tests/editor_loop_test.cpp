// The editor loop, the dispatch and the cursor moves.
#include "editor_fixture.h"
#include "screens/dialogs/help_viewer.h"

namespace kestra::test {
namespace {

using EditorLoopTest = EditorTest;

TEST_F(EditorLoopTest, EntryResetsStateAndShowsStatusBar) {
    newForm(110);
    doc.title = FormDocument::NewFormTitle;
    ed.style.setCode(26);
    ed.insertMode = true;
    doc.markModified();
    doc.textFileLength = 99;
    edit("");
    EXPECT_EQ(ed.curRow, 1);
    EXPECT_EQ(ed.curCol, 1);
    EXPECT_EQ(ed.style.code(), NormalStyle);
    EXPECT_FALSE(ed.style.bold);
    EXPECT_FALSE(ed.insertMode);
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(doc.textFileLength, 0u);
    EXPECT_EQ(p.workPage, ScreenPage::Editor);
    EXPECT_EQ(tp.text(25, 1, 37, 1), "New Form      \xDB MASTER \xDB 110 Columns ");
    EXPECT_EQ(tp.text(25, 41, 6, 1), "Normal");
    EXPECT_EQ(tp.text(25, 70, 11, 1), "\xDB   1    1 ");
    EXPECT_TRUE(pagesShowForm());
    EXPECT_TRUE(p.screen.cursorVisible());
}

TEST_F(EditorLoopTest, EscLeavesWithCursorHiddenAndInsertOff) {
    newForm();
    edit("Insert Escape");
    EXPECT_FALSE(ed.insertMode);
    EXPECT_FALSE(p.screen.cursorVisible());
    EXPECT_EQ(p.screen.shapeStart(), UnderlineStart);
    EXPECT_EQ(tp.unreadKeys(), 0u);
}

// Each case: form width, view origin and cursor, keys, expected view origin
// and cursor, and whether the error tone sounded.
struct MoveCase {
    const char* name;
    int width;
    int viewRow, viewCol, curRow, curCol;
    const char* keys;
    int wantViewRow, wantViewCol, wantRow, wantCol;
};

class CursorMoves : public EditorTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CursorMoves, EndWhereExpected) {
    const MoveCase& c = GetParam();
    newForm(c.width);
    put(5, 10, "ABC");
    at(c.viewRow, c.viewCol, c.curRow, c.curCol);
    resume(c.keys);
    EXPECT_EQ(ed.viewRow, c.wantViewRow);
    EXPECT_EQ(ed.viewCol, c.wantViewCol);
    EXPECT_EQ(ed.curRow, c.wantRow);
    EXPECT_EQ(ed.curCol, c.wantCol);
    EXPECT_EQ(tp.takeTones(), "");
    EXPECT_TRUE(pagesShowForm());
    EXPECT_EQ(p.screen.cursorRow(), c.wantRow);
    EXPECT_EQ(p.screen.cursorColumn(), c.wantCol);
}

const MoveCase moveCases[] = {
    {"LeftAtLeftEdge", 80, 0, 0, 5, 1, "Left", 0, 0, 5, 1},
    {"UpAtFormRow1", 80, 0, 0, 1, 7, "Up", 0, 0, 1, 7},
    {"RightAtFormEdge", 136, 0, 56, 4, 80, "Right", 0, 56, 4, 80},
    {"RightScrollsOneColumn", 136, 0, 55, 4, 80, "Right", 0, 56, 4, 80},
    {"DownScrollsAtRow23", 80, 17, 0, 23, 3, "Down", 18, 0, 23, 3},
    {"DownAtFormRow63", 80, 40, 0, 23, 3, "Down", 40, 0, 23, 3},
    {"UpScrollsAtRow1", 80, 5, 0, 1, 3, "Up", 4, 0, 1, 3},
    {"TabFromColumn75Scrolls", 136, 0, 0, 2, 75, "Tab", 0, 3, 2, 80},
    {"TabStopsAtFormEdge", 136, 0, 56, 2, 74, "Tab", 0, 56, 2, 80},
    {"TabOnNarrowFormStopsAt80", 80, 0, 0, 2, 75, "Tab", 0, 0, 2, 80},
    {"ShiftTabScrollsLeft", 136, 0, 10, 2, 3, "BTab", 0, 4, 2, 1},
    {"EnterKeepsViewColumn", 136, 0, 40, 6, 33, "Enter", 0, 40, 7, 1},
    {"EnterAtRow23Scrolls", 80, 3, 0, 23, 9, "Enter", 4, 0, 23, 1},
    {"EnterAtFormRow63Stays", 80, 40, 0, 23, 9, "Enter", 40, 0, 23, 1},
    // Shift+arrows slide the view under a still cursor (not past the
    // width of an 80-column form).
    {"ShiftArrowSlidesTheView", 80, 0, 0, 5, 5, "S-Right S-Down", 1, 0, 5, 5},
};

INSTANTIATE_TEST_SUITE_P(Edges, CursorMoves, ::testing::ValuesIn(moveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorLoopTest, DownScrollDrawsOnlyTheNewRow) {
    newForm();
    for (int r = 1; r <= 63; ++r) put(r, 1, "row" + std::to_string(r));
    at(17, 0, 23, 1);
    resume("");
    // Mark a cell of rows 1..22 on page 1 only: the scroll must move it up
    // by one row rather than redraw it away.
    p.screen.putCell(1, 10, 50, 'M', 7);
    p.screen.putCell(2, 10, 50, 'M', 7);
    tp.keys("Down");
    tp.run([&] { runScreens(p.screen, editorLoop(p.editing())); });
    EXPECT_EQ(ed.viewRow, 18);
    EXPECT_EQ(tp.text(1, 1, 5, 1), "row19");
    EXPECT_EQ(tp.text(23, 1, 5, 1), "row41");
    EXPECT_EQ(tp.ch(9, 50, 1), 'M');
    EXPECT_EQ(tp.ch(9, 50, 2), 'M');
}

TEST_F(EditorLoopTest, DoubleWidthCharactersAreEnteredOnTheCharacter) {
    newForm();
    // "W" + filler at columns 10-11, Normal text around.
    put(3, 9, "a");
    put(3, 10, "W\xF9", 6);
    put(3, 12, "b");
    at(0, 0, 3, 12);
    resume("Left");
    EXPECT_EQ(ed.curCol, 10);  // skipped the filler
    resume("Right");
    EXPECT_EQ(ed.curCol, 12);  // over the filler
    resume("Up Down");
    EXPECT_EQ(ed.curCol, 12);
    at(0, 0, 2, 11);
    resume("Down");  // onto the filler from above: corrected onto the character
    EXPECT_EQ(ed.curRow, 3);
    EXPECT_EQ(ed.curCol, 10);
}

TEST_F(EditorLoopTest, DoubleWidthAtTheScreenEdges) {
    newForm(136);
    // On a character in column 79 whose filler is in column 80: Right goes
    // to the cell after the filler, moving the view one column.
    put(3, 79, "W\xF9", 6);
    at(0, 0, 3, 79);
    resume("Right");
    EXPECT_EQ(ed.viewCol, 1);
    EXPECT_EQ(ed.curCol, 80);
    EXPECT_EQ(ed.formCol(), 81);
    EXPECT_TRUE(pagesShowForm());

    // A scroll that would leave a filler just beyond the edge moves one
    // more column and lands on the character.
    put(4, 81, "W\xF9", 6);
    at(0, 0, 4, 80);
    resume("Right");
    EXPECT_EQ(ed.viewCol, 2);
    EXPECT_EQ(ed.curCol, 79);
    EXPECT_EQ(ed.formCol(), 81);
    EXPECT_TRUE(pagesShowForm());

    // The character lies just left of the view and its filler is in screen
    // column 1: Left from column 2 brings the character in and stands on it
    // (stepping onto the filler would only be corrected back).
    put(5, 50, "W\xF9", 6);
    at(0, 50, 5, 2);
    resume("Left");
    EXPECT_EQ(ed.viewCol, 49);
    EXPECT_EQ(ed.curCol, 1);
    EXPECT_EQ(ed.formCol(), 50);
    EXPECT_TRUE(pagesShowForm());
}

TEST_F(EditorLoopTest, CtrlKeysOtherThanTheCommandsAreIgnored) {
    newForm();
    put(1, 1, "keep");
    put(2, 1, "gone");
    at(0, 0, 1, 3);
    resume("C-x C-b");
    EXPECT_EQ(formText(1, 1, 4), "keep");
    EXPECT_EQ(ed.curCol, 3);
    EXPECT_EQ(tp.takeTones(), "");
    resume("C-a");
    EXPECT_EQ(formText(1, 1, 4), "ke  ");
    EXPECT_EQ(formText(2, 1, 4), "    ");
    EXPECT_TRUE(doc.modified());
    EXPECT_TRUE(pagesShowForm());
}

TEST_F(EditorLoopTest, AltHOpensTheHelpOfTheUse) {
    newForm();
    edit("M-h");
    EXPECT_EQ(p.screen.visiblePage(), ScreenPage::Help);
    EXPECT_EQ(p.help.lastTopic, HelpTopics::EditMaster);
    edit("M-h Escape");
    EXPECT_EQ(p.screen.visiblePage(), ScreenPage::Editor);
    EXPECT_EQ(p.screen.activePage(), ScreenPage::Editor);

    p.formMode = FormMode::FillIn;
    resume("M-h");
    EXPECT_EQ(p.help.lastTopic, HelpTopics::FillIn);
}

TEST_F(EditorLoopTest, WidthCommandInMasterEditing) {
    newForm(136);
    put(2, 100, "far");
    put(12, 100, "far");
    at(0, 56, 5, 5);
    // The dialog shows its frame and the choices, 136 highlighted.
    tp.keys("C-F8");
    tp.run([&] { placeAndDraw(), runScreens(p.screen, editorLoop(p.editing())); });
    EXPECT_EQ(tp.text(2, 60, 13, 1), std::string(13, ' '));
    EXPECT_EQ(tp.attr(2, 60, 1), 0x40);
    EXPECT_EQ(tp.text(3, 63, 7, 1), "Columns");
    EXPECT_EQ(tp.text(8, 64, 5, 1), " 136 ");
    EXPECT_EQ(tp.attr(8, 64, 1), 0x17);
    EXPECT_EQ(tp.attr(5, 64, 1), 0x09);

    at(0, 56, 5, 5);
    resume("C-F8 Up Up Up Up Enter");
    EXPECT_EQ(doc.width, 80);
    EXPECT_EQ(doc.widthChoice, 1);
    EXPECT_EQ(ed.viewCol, 0);  // no 80 columns were left right of 56
    EXPECT_EQ(doc.rowLength[12], 0);
    EXPECT_EQ(doc.rowLength[2], 102);  // rows under the dialog keep theirs
    EXPECT_TRUE(pagesShowForm());
    EXPECT_EQ(tp.text(25, 25, 13, 1), "  80 Columns ");
}

TEST_F(EditorLoopTest, WidthCommandIsRefusedWhileFillingIn) {
    newForm(110, FormMode::FillIn);
    edit("C-F8");
    EXPECT_EQ(tp.takeTones(), "error");
    EXPECT_EQ(doc.width, 110);
}

TEST_F(EditorLoopTest, StyleKeysShowTheNewStyle) {
    newForm();
    edit("M-i M-b");
    EXPECT_EQ(ed.style.code(), 20);
    EXPECT_EQ(tp.text(25, 41, 14, 1), " Italic  BOLD ");
    EXPECT_EQ(tp.attr(25, 41, 1), 20);
    EXPECT_EQ(tp.attr(25, 41, 2), 20);
}

}  // namespace
}  // namespace kestra::test
