// The view: paging, edge moves and the two identical pages.
#include "editor_fixture.h"

namespace kestra::test {
namespace {

using ViewTest = EditorTest;

// A page is 20 rows, held between 0 and 40. At 40 the last of the 63 rows stands on screen row 23,
// so PgDn from 21 or 25 stops at 40, and PgUp from 19 stops at 0.
TEST_F(ViewTest, PagingSteps) {
    struct Case {
        int from;
        const char* keys;
        int want;
    } cases[] = {
        {0, "PgDn", 20},  {20, "PgDn", 40}, {40, "PgDn", 40}, {21, "PgDn", 40}, {25, "PgDn", 40},
        {40, "PgUp", 20}, {20, "PgUp", 0},  {0, "PgUp", 0},   {19, "PgUp", 0},
    };
    newForm();
    // Each row carries its own number, so the text on screen row 1 tells which form row the view
    // starts on.
    for (int r = 1; r <= 63; ++r) put(r, 2, "r" + std::to_string(r));
    for (const Case& c : cases) {
        at(c.from, 0, 7, 9);
        resume(c.keys);
        SCOPED_TRACE(std::to_string(c.from) + " " + c.keys);
        EXPECT_EQ(ed.viewRow, c.want);
        EXPECT_EQ(ed.curRow, 7);  // the cursor keeps its screen position
        EXPECT_EQ(ed.curCol, 9);
        EXPECT_EQ(tp.text(1, 2, 3, 1), formText(c.want + 1, 2, 3));
        EXPECT_TRUE(pagesShowForm());
        EXPECT_EQ(p.screen.visiblePage(), ScreenPage::Editor);
        EXPECT_EQ(tp.text(25, 71, 10, 1), formPosition(c.want + 7, 9));
    }
}

TEST_F(ViewTest, EdgeMoves) {
    newForm(132);
    put(4, 53, "right");
    at(0, 0, 4, 1);
    resume("C-Right");
    // The largest view column is the form width less the 80 screen columns: 132 - 80 = 52, which
    // puts form column 53 on screen column 1. An 80-column form has no room to move, as checked
    // below.
    EXPECT_EQ(ed.viewCol, 52);
    EXPECT_EQ(ed.curCol, 1);
    EXPECT_EQ(tp.text(4, 1, 5, 1), "right");
    EXPECT_TRUE(pagesShowForm());
    resume("C-Left");
    EXPECT_EQ(ed.viewCol, 0);
    EXPECT_EQ(ed.curCol, 1);
    EXPECT_TRUE(pagesShowForm());

    newForm(80);
    at(0, 0, 4, 1);
    resume("C-Right");
    EXPECT_EQ(ed.viewCol, 0);
}

TEST_F(ViewTest, ViewShowsStylesAsAttributes) {
    newForm(110);
    put(2, 31, "B", 22);
    put(2, 32, "\xF9", 22);
    at(0, 30, 1, 1);
    placeAndDraw();
    // With the view at 30, form column 31 shows on screen column 1, and the style number is the
    // attribute itself. The left half is read from page 1 and the filler from page 2.
    EXPECT_EQ(tp.ch(2, 1, 1), 'B');
    EXPECT_EQ(tp.attr(2, 1, 1), 22);
    EXPECT_EQ(tp.ch(2, 2, 2), 0xF9);
    EXPECT_TRUE(pagesShowForm());
}

}  // namespace
}  // namespace kestra::test
