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

// The line tool keys switch insert mode off before the tool starts; the
// other tool keys leave it alone.
TEST_F(EditorConformanceTest, LineToolKeysSwitchInsertModeOff) {
    struct Case {
        const char* key;
        bool insertAfter;
    };
    for (const Case& c :
         {Case{"C-F5", false}, Case{"C-F6", false}, Case{"C-F7", true}, Case{"C-F1", true}}) {
        newForm();
        at(0, 0, 3, 5);
        resume(std::string("IC ") + c.key);
        EXPECT_EQ(ed.insertMode, c.insertAfter) << c.key;
        EXPECT_EQ(p.screen.shapeStart(), c.insertAfter ? BlockStart : UnderlineStart) << c.key;
        resume("Escape");
    }
}

}  // namespace
}  // namespace kestra::test
