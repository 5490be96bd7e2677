// Edge cases of typing next to double-width characters at the right screen
// edge, where the cell two columns on is off screen.
#include "editor_fixture.h"

namespace kestra::test {
namespace {

using EditorEdgeCasesTest = EditorTest;

// A double-width character typed just left of another one would put its
// filler on that character and leave the other filler alone. That is
// refused wherever the cursor stands on the screen, also in columns 79 and
// 80, where the other character's filler lies beyond the screen edge.
TEST_F(EditorEdgeCasesTest, DoubleWidthNextToDoubleWidthIsRefusedAtEveryScreenColumn) {
    for (int curCol : {78, 79, 80}) {
        newForm(136);
        const int k = curCol;  // view column origin 0
        put(1, k + 1, "A\xF9", 6);
        ed.style.setCode(6);
        at(0, 0, 1, curCol);
        resume("\"B\"");
        EXPECT_EQ(tp.takeTones(), "error") << curCol;
        EXPECT_EQ(formText(1, k, 3), " A\xF9") << curCol;
        EXPECT_EQ(ed.viewCol, 0) << curCol;
        EXPECT_EQ(ed.curCol, curCol) << curCol;
        EXPECT_FALSE(doc.modified()) << curCol;
        EXPECT_TRUE(pagesShowForm()) << curCol;
    }
}

// The check looks only at cells inside the form: a filler left beyond the
// width of a narrowed form does not refuse a double-width character typed
// into the last two columns.
TEST_F(EditorEdgeCasesTest, FillerBeyondTheWidthDoesNotRefuseTheLastTwoColumns) {
    newForm(80);
    doc.ch(1, 81) = WideFiller;
    doc.ch(1, 82) = WideFiller;
    ed.style.setCode(6);
    at(0, 0, 1, 79);
    resume("\"B\"");
    EXPECT_EQ(tp.takeTones(), "");
    EXPECT_EQ(formText(1, 79, 2), "B\xF9");
    EXPECT_EQ(ed.curCol, 79);
    EXPECT_TRUE(pagesShowForm());
}

}  // namespace
}  // namespace kestra::test
