// Conformance cases of the editor: cursor moves, the view, typing and the
// editing keys, checked against the screen and the form after each script.
#include "editor_fixture.h"

namespace kestra::test {
namespace {

using EditorConformanceTest = EditorTest;

// A double-width character typed at screen column 80 two columns before the
// form's edge lands in columns 79 and 80 after a one-column scroll. The
// cursor stays on the typed row at column 80 (where the next column would
// be), never on the next row or the status area.
TEST_F(EditorConformanceTest, DoubleWidthAtTheEdgeKeepsTheCursorOnItsRow) {
    for (int row : {5, 23}) {
        newForm(136);
        ed.style.setCode(6);
        at(0, 54, row, 80);
        resume("\"A\"");
        EXPECT_EQ(tp.takeTones(), "");
        EXPECT_EQ(formText(row, 134, 2), "A\xF9");
        EXPECT_EQ(doc.ch(row + 1, 57), ' ');
        EXPECT_EQ(ed.viewCol, 55);
        EXPECT_EQ(ed.curRow, row);
        EXPECT_EQ(ed.curCol, 80);
        EXPECT_EQ(tp.text(25, 71, 10, 1), formPosition(row, 135));
        EXPECT_TRUE(pagesShowForm()) << row;
    }
}

// The line tool keys and the area tool keys switch insert mode off before
// the tool starts.
TEST_F(EditorConformanceTest, ToolKeysSwitchInsertModeOff) {
    for (const char* key : {"C-F5", "C-F6", "C-F7", "C-F1"}) {
        newForm();
        at(0, 0, 3, 5);
        resume(std::string("IC ") + key);
        EXPECT_FALSE(ed.insertMode) << key;
        EXPECT_EQ(p.screen.shapeStart(), UnderlineStart) << key;
        resume("Escape");
    }
}

}  // namespace
}  // namespace kestra::test
