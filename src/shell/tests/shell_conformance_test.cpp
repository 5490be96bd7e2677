// The shell screens checked through the whole program against their exact
// bytes: what the start-up leaves on the pages it has not drawn yet.
#include <gtest/gtest.h>

#include <string>

#include "shell/program.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

using test::TestProgram;

// Switching to 80-column colour text blanks all four pages in light grey on
// black, so a page nothing has drawn on yet holds blanks of attribute 7, not
// zero bytes: on the first notice and on the About screen.
TEST(StartupPages, PagesNotDrawnYetHoldLightGreyBlanks) {
    struct Case {
        const char* script;
        std::vector<int> untouched;
    } cases[] = {
        {"", {1, 2, 3}},    // the missing settings file's notice on page 0
        {"Space", {2, 3}},  // the About screen on page 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TestProgram t;
        t.keys(c.script);
        ASSERT_TRUE(t.runProgram().waiting);
        for (int page : c.untouched)
            for (int r = 1; r <= 25; ++r)
                for (int col = 1; col <= 80; ++col) {
                    ASSERT_EQ(t.ch(r, col, page), ' ') << page << " " << r << "," << col;
                    ASSERT_EQ(t.attr(r, col, page), 0x07) << page << " " << r << "," << col;
                }
    }
}

}  // namespace
}  // namespace kestra
