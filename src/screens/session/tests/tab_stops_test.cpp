// The tab-setting screen and the tab-stop navigation of filling in.
#include "screens/editor/tab_stops.h"

#include "editor_fixture.h"
#include "screens/session/tab_setting.h"

namespace kestra::test {
namespace {

using TabStopsTest = EditorTest;

TEST_F(TabStopsTest, SettingAndClearingStops) {
    newForm();
    field(3, 10, 2);
    // A double-width character typed while filling in (master text takes
    // no stops); a stop on it needs a double-width current style, as any
    // key on its left half does.
    put(3, 20, "W\xF9", 6, FieldKind::FilledIn);
    doc.style(3, 30) = 0;
    at(0, 0, 3, 5);
    tp.keys("\"X\" Left");
    tp.run([&] { placeAndDraw(), runScreens(p.screen, tabSettingScreen(p.editing())); });
    // On screen while the tab-setting screen is up.
    EXPECT_EQ(doc.kind(3, 5), FieldKind::TabStop);
    EXPECT_EQ(doc.style(3, 5), NormalStyle + 96);
    EXPECT_EQ(tp.attr(3, 5, 1), 0x62);
    EXPECT_EQ(doc.ch(3, 5), ' ');
    EXPECT_TRUE(doc.modified());
    EXPECT_TRUE(pagesShowForm());
    EXPECT_EQ(tp.text(25, 1, 10, 1), " SET TABS ");

    // Again: cleared. A field position, a double-width character and a
    // style-0 cell get their own styles back.
    tp.keys("\"X\"");
    tp.run([&] { runScreens(p.screen, editorLoop(p.editing())); });
    EXPECT_EQ(doc.kind(3, 5), FieldKind::Blank);
    EXPECT_EQ(doc.style(3, 5), NormalStyle);
    for (int col : {10, 20, 30}) {
        const uint16_t style = doc.style(3, col);
        ed.style.setCode(col == 20 ? 6 : 2);
        at(0, 0, 3, col);
        tp.keys("\"X\"");
        tp.run([&] { runScreens(p.screen, editorLoop(p.editing())); });
        EXPECT_EQ(doc.style(3, col), style + 96) << col;
        EXPECT_EQ(ed.curCol, col + 1);  // one cell, whatever the style
        at(0, 0, 3, col);
        tp.keys("\"X\"");
        tp.run([&] { runScreens(p.screen, editorLoop(p.editing())); });
        EXPECT_EQ(doc.style(3, col), style) << col;
    }
    at(0, 0, 3, 10);
    tp.keys("\"X\" Escape");
    tp.run([&] { runScreens(p.screen, editorLoop(p.editing())); });
    EXPECT_EQ(doc.kind(3, 10), FieldKind::FieldTabStop);
    EXPECT_EQ(doc.kind(3, 11), FieldKind::FieldPosition);
}

TEST_F(TabStopsTest, LeavingRemovesTheHighlightAndRestoresTheStyle) {
    newForm();
    doc.kind(2, 4) = FieldKind::TabStop;
    field(6, 1, 1);
    doc.kind(6, 1) = FieldKind::FieldTabStop;
    ed.style.setCode(26);
    at(0, 0, 1, 1);
    tp.keys("M-i Escape");
    tp.run([&] { placeAndDraw(), runScreens(p.screen, tabSettingScreen(p.editing())); });
    EXPECT_FALSE(ed.tabSettingMode);
    EXPECT_EQ(ed.style.code(), 26);
    EXPECT_EQ(doc.style(2, 4), NormalStyle);
    EXPECT_EQ(doc.style(6, 1), LineStyle);
    for (int r = 1; r <= FormRows; ++r)
        for (int c = 1; c <= doc.width; ++c) ASSERT_LT(doc.style(r, c), 96);
    EXPECT_TRUE(pagesShowForm());
}

TEST_F(TabStopsTest, MasterTextInTheTabSettingScreen) {
    newForm();
    put(2, 1, "Hi");
    at(0, 0, 2, 1);
    tp.keys("\"X\" Space BSpace");
    tp.run([&] { placeAndDraw(), runScreens(p.screen, tabSettingScreen(p.editing())); });
    EXPECT_EQ(tp.takeTones(), "error");  // a letter on master text
    EXPECT_EQ(doc.kind(2, 1), FieldKind::MasterText);
    EXPECT_EQ(ed.curCol, 2);  // the space bar stepped over; Backspace did nothing
    EXPECT_EQ(formText(2, 1, 2), "Hi");
}

TEST_F(TabStopsTest, CtrlZClearsStopsUpToEachRowLength) {
    newForm();
    put(4, 1, "text to col 20 .....");
    doc.kind(4, 10) = FieldKind::TabStop;
    doc.kind(4, 30) = FieldKind::TabStop;  // beyond the row length of 20
    doc.kind(8, 5) = FieldKind::TabStop;
    doc.recomputeRowLengths();
    doc.rowLength[4] = 20;
    at(0, 0, 1, 1);
    tp.keys("C-z Escape");
    tp.run([&] { placeAndDraw(), runScreens(p.screen, tabSettingScreen(p.editing())); });
    EXPECT_EQ(doc.kind(4, 10), FieldKind::Blank);
    EXPECT_EQ(doc.kind(4, 30), FieldKind::TabStop);
    EXPECT_EQ(doc.kind(8, 5), FieldKind::Blank);
    EXPECT_TRUE(doc.modified());
}

// Navigation while filling in.
class TabNavigation : public EditorTest {
  protected:
    void SetUp() override { newForm(136, FormMode::FillIn); }
    void stop(int row, int col) { doc.kind(row, col) = FieldKind::TabStop; }
};

TEST_F(TabNavigation, TabAndShiftTabVisitStopsInOrder) {
    stop(2, 5);
    stop(2, 40);
    stop(7, 3);
    at(0, 0, 2, 5);
    resume("Tab");
    EXPECT_EQ(ed.formCol(), 40);
    resume("Tab");
    EXPECT_EQ(ed.formRow(), 7);
    EXPECT_EQ(ed.formCol(), 3);
    resume("Tab");  // the last stop: nothing, no tone
    EXPECT_EQ(ed.formRow(), 7);
    EXPECT_EQ(ed.formCol(), 3);
    resume("BTab BTab");
    EXPECT_EQ(ed.formRow(), 2);
    EXPECT_EQ(ed.formCol(), 5);
    at(0, 0, 1, 1);
    resume("BTab");
    EXPECT_EQ(ed.formCol(), 1);
    EXPECT_EQ(tp.takeTones(), "");
    EXPECT_EQ(tp.text(25, 71, 10, 1), formPosition(1, 1));
}

TEST_F(TabNavigation, TheViewFollowsTheTarget) {
    stop(3, 30);
    stop(5, 56);
    stop(50, 70);
    stop(63, 136);
    at(0, 56, 3, 5);  // form column 61, row 3: the stop in column 30
    resume("BTab");
    EXPECT_EQ(ed.viewCol, 0);
    EXPECT_EQ(ed.curCol, 30);
    EXPECT_TRUE(pagesShowForm());
    at(0, 56, 5, 1);  // column 57, just right of the stop in 56
    resume("BTab");
    EXPECT_EQ(ed.viewCol, 0);
    EXPECT_EQ(ed.curCol, 56);
    at(0, 0, 10, 1);
    resume("Tab");
    EXPECT_EQ(ed.viewRow, 28);
    EXPECT_EQ(ed.curRow, 22);
    EXPECT_EQ(ed.formCol(), 70);
    EXPECT_TRUE(pagesShowForm());
    resume("Tab");  // to the corner: row 63 shows on screen row 23
    EXPECT_EQ(ed.viewRow, 40);
    EXPECT_EQ(ed.curRow, 23);
    EXPECT_EQ(ed.viewCol, 56);
    EXPECT_EQ(ed.curCol, 80);
    EXPECT_TRUE(pagesShowForm());
}

TEST_F(TabNavigation, EnterSearchesFromTwoRowsDown) {
    stop(4, 50);
    stop(5, 2);
    stop(63, 1);
    at(0, 0, 3, 60);
    resume("Enter");  // row 4 is skipped
    EXPECT_EQ(ed.formRow(), 5);
    EXPECT_EQ(ed.formCol(), 2);
    at(40, 0, 22, 9);  // row 62: the search starts on row 63
    resume("Enter");
    EXPECT_EQ(ed.formRow(), 63);
    EXPECT_EQ(ed.formCol(), 1);
    resume("Enter");  // on row 63 nothing happens
    EXPECT_EQ(ed.formRow(), 63);
}

TEST_F(TabNavigation, TabFromTheLastColumnGoesToTheNextRow) {
    stop(3, 136);
    stop(4, 1);
    at(0, 56, 3, 80);
    resume("Tab");
    EXPECT_EQ(ed.formRow(), 4);
    EXPECT_EQ(ed.formCol(), 1);
    EXPECT_EQ(ed.viewCol, 0);
}

}  // namespace
}  // namespace kestra::test
