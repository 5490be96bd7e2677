// The editor page services used around opening a form.
#include <gtest/gtest.h>

#include "screens/editor/prompts.h"
#include "screens/editor/view.h"
#include "tests/support/program_object.h"

namespace kestra {
namespace {

using test::TestProgram;

TEST(ScreenServices, PleaseWaitBlinksAndRestoresTheEditorColours) {
    TestProgram t;
    Program& p = t.program();
    p.editor.style.fg = 4;
    p.editor.style.bg = 0;
    p.screen.setColours(2, 1);
    p.screen.writeAt(25, 1, std::string(80, 'x'));
    t.run([&] { showPleaseWait(p.view()); });
    // Columns 1 to 34 are blanked and the message field takes the next 31, so the prompt covers 65
    // columns and leaves column 66 as it was.
    EXPECT_EQ(t.text(25, 1, 34), std::string(34, ' '));
    EXPECT_EQ(t.text(25, 35, 31), "Please Wait" + std::string(20, ' '));
    // Foreground 19 is colour 3 plus 16, the blink.
    EXPECT_EQ(t.attr(25, 35), attributeFor(19, 1));
    EXPECT_EQ(t.ch(25, 66), 'x');
    EXPECT_FALSE(p.screen.cursorVisible());
    // The foreground was 2 before the call, so 4 can only have come from the editor style.
    EXPECT_EQ(p.screen.foreground(), 4);
}

TEST(ScreenServices, ClearWorkPagesLeavesRowsBelowAndOtherPages) {
    TestProgram t;
    Screen& s = t.screen();
    for (int page : {0, 1, 2}) {
        s.setPages(page);
        s.setColours(7, 1);
        for (int r = 1; r <= 25; ++r) s.writeAt(r, 1, std::string(80, 'x'));
    }
    // The fill loop ends on page 2; starting the call from page 0 lets the last two checks show
    // that clearing pages 1 and 2 puts the page selection back.
    s.setPages(0, 0);
    t.run([&] { clearWorkPages(t.view()); });
    for (int page : {1, 2}) {
        EXPECT_EQ(t.text(1, 1, 80, page), std::string(80, ' '));
        EXPECT_EQ(t.text(23, 1, 80, page), std::string(80, ' '));
        EXPECT_EQ(t.attr(23, 80, page) >> 4, 0);  // black background
        EXPECT_EQ(t.text(24, 1, 1, page), "x");
    }
    EXPECT_EQ(t.text(1, 1, 1, 0), "x");
    EXPECT_EQ(s.visiblePage(), 0);
    EXPECT_EQ(s.activePage(), 0);
}

}  // namespace
}  // namespace kestra
