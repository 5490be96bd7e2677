// The save line's path field with a start-up directory deeper than the
// field: it shows the last 36 characters, where the field's cursor stands.
#include <gtest/gtest.h>

#include "tests/support/test_program.h"

namespace kestra {
namespace {

TEST(SaveLinePath, ALongPathShowsItsLast36Characters) {
    const std::string dir = "C:\\ACCOUNTS\\CUSTOMER\\INVOICES\\DECEMBER\\DRAFTS";
    ASSERT_GT(dir.size(), 36u);
    test::TestProgram t(dir);
    t.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
    t.keys("Space Down Enter Enter Escape s");
    ASSERT_TRUE(t.runProgram().waiting);
    EXPECT_EQ(t.text(25, 1, 4), "Save");
    EXPECT_EQ(t.text(25, 33, 36), dir.substr(dir.size() - 36));
}

}  // namespace
}  // namespace kestra
