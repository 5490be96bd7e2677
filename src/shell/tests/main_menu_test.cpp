// The main menu: layout and colours, the selection moves, Exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "shell/program.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

using test::TestProgram;

// A program past the About screen, waiting in the main menu after `script`.
std::unique_ptr<TestProgram> menuAfter(const std::string& script) {
    // The program lives on the heap so that the tests can keep it and inspect its screen after
    // this function returns.
    auto t = std::make_unique<TestProgram>();
    // A settings file naming PLAIN avoids the missing-file notice. Without it the leading Space
    // would answer that notice, and the script would begin on the About screen instead of in the
    // menu.
    t->writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
    // The length is passed because the literal holds zero bytes, and without it the string would
    // stop after the first byte. A form must be listed, since an empty listing sounds an error
    // tone.
    t->writeFile("FORM1.FM_", std::string("\xFD\0\0\0\0\x83\0", 7));
    t->keys("Space " + script);
    EXPECT_TRUE(t->runProgram().waiting) << script;
    return t;
}

// Gives the number of the highlighted item, 0 when none is highlighted and -1 when more than one
// is, so a highlight left behind by a move also fails the comparison. Items 1 to 5 stand on rows 4
// to 8, hence n + 3.
int selectedItem(TestProgram& t) {
    int found = 0;
    for (int n = 1; n <= 5; ++n)
        if (t.attr(n + 3, 28, 0) == 0x17) found = found ? -1 : n;
    return found;
}

struct MainMenu : ::testing::Test {};

TEST_F(MainMenu, LayoutAndColours) {
    auto tp = menuAfter("");
    TestProgram& t = *tp;
    EXPECT_EQ(t.screen().visiblePage(), 0);
    EXPECT_EQ(t.text(1, 30, 8), " KESTRA ");
    EXPECT_EQ(t.attr(1, 30), 0x6E);
    const char* items[] = {" Fill in a Form   ", " New Master Form  ", " Edit Master Form ",
                           " Delete a Form    ", " Exit             "};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(t.text(n + 3, 28, 18), items[n - 1]);
        // Column 45 is the last of the 18 cells that start at column 28, so this checks that the
        // colour runs to the end of the item.
        EXPECT_EQ(t.attr(n + 3, 45), n == 1 ? 0x17 : 0x09) << n;
    }
    EXPECT_EQ(t.text(25, 1, 80),
              " Alt-H  HELP  \xDD Alt-C  Change Path  \xDD Alt-F  All Files  \xDD Alt-P  "
              "Select Printer ");
    // Column 6 is the H that ends "Alt-H" and column 7 the blank after it, so the pair pins the
    // place where the key's colour stops.
    EXPECT_EQ(t.attr(25, 6), 0x61);
    EXPECT_EQ(t.attr(25, 7), 0x60);
    EXPECT_FALSE(t.screen().cursorVisible());
    EXPECT_EQ(t.text(14, 2, 12), "FORM1   .FM_");
}

TEST_F(MainMenu, SelectionMovesWithoutWrapping) {
    // Six Downs from item 1 would pass item 5 by two, and the selection has to stay on 5. Letters,
    // Space, Left, Right and Home must leave it on item 1.
    struct Case {
        const char* keys;
        int selected;
    } cases[] = {
        {"", 1},
        {"Up", 1},
        {"Down", 2},
        {"Down Down Up", 2},
        {"Down Down Down Down Down Down", 5},
        {"\"ab1\" Space x", 1},
        {"Left Right Home", 1},
    };
    for (const Case& c : cases) {
        auto t = menuAfter(c.keys);
        EXPECT_EQ(selectedItem(*t), c.selected) << c.keys;
        EXPECT_EQ(t->takeTones(), "") << c.keys;
    }
}

TEST_F(MainMenu, ExitClearsTheScreenAndEnds) {
    TestProgram t;
    t.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
    // Space leaves the About screen, four Downs go from item 1 to item 5, and Enter chooses Exit.
    t.keys("Space Down Down Down Down Enter");
    test::RunEnd end = t.runProgram();
    EXPECT_FALSE(end.waiting);
    EXPECT_EQ(end.exitCode, 0);
    for (int r = 1; r <= 25; ++r) {
        ASSERT_EQ(t.text(r, 1, 80), std::string(80, ' ')) << r;
        ASSERT_EQ(t.attr(r, 80), 0x07);
    }
    EXPECT_EQ(t.unreadKeys(), 0u);
    EXPECT_EQ(t.readFile("KS.INI"), "PLAIN   .PRT\r\n\x1A");
}

TEST_F(MainMenu, FormModesRefuseWhenNoFormIsListed) {
    TestProgram empty;
    empty.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
    // Enter is tried on items 1, 3 and 4. The Downs are relative, so the selection has to stay in
    // place after each refusal. Item 2 is passed over because a new master needs no existing form.
    empty.keys("Space Enter Down Down Enter Down Enter");
    ASSERT_TRUE(empty.runProgram().waiting);
    EXPECT_EQ(empty.takeTones(), "error error error error");  // the listing, then three refusals
    EXPECT_EQ(empty.screen().visiblePage(), 0);
}

}  // namespace
}  // namespace kestra

namespace kestra {
namespace {

// Reads the file in binary so its bytes stay as they are. A file that cannot be opened gives an
// empty string, not an error, so the caller has to check for that.
std::string shippedDefinition(const std::string& name) {
    const char* src = std::getenv("KESTRA_SOURCE_DIR");
    std::ifstream in(std::filesystem::path(src ? src : "..") / "data" / "printers" / name,
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MainMenuPrinter, AltPSelectionRewritesTheSettingsFileAndLoadsTheDefinition) {
    test::TestProgram t;
    t.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
    std::string epson = shippedDefinition("EPSONFX.PRT");
    ASSERT_FALSE(epson.empty());
    t.writeFile("EPSONFX.PRT", epson);
    t.keys("Space M-p Down Enter");
    ASSERT_TRUE(t.runProgram().waiting);
    // The 15 bytes are the base name padded to eight, the four of ".PRT", CR, LF and the end mark
    // 1A.
    EXPECT_EQ(t.readFile("KS.INI"), std::string("EPSONFX .PRT\r\n\x1A", 15));
    EXPECT_EQ(t.program().settings.printerFile, "EPSONFX .PRT");
    EXPECT_NE(t.program().printerProfile.name, "PLAIN");
    EXPECT_EQ(t.text(12, 41, 18), "Current Printer:  ");
    // The label's 18 characters fill columns 41 to 58, so the name begins at 59.
    EXPECT_EQ(t.text(12, 59, t.program().printerProfile.name.size()),
              t.program().printerProfile.name);

    // Esc ends the selection: back to the forms list of the forms path.
    test::TestProgram back;
    back.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
    back.writeFile("EPSONFX.PRT", epson);
    back.writeFile("FORM1.FM_", std::string("\xFD\0\0\0\0\x83\0", 7));
    back.keys("Space M-p Escape");
    ASSERT_TRUE(back.runProgram().waiting);
    EXPECT_EQ(back.text(14, 2, 12), "FORM1   .FM_");
    EXPECT_EQ(back.text(12, 1, 8), "C:\\FORMS");
    EXPECT_EQ(back.readFile("KS.INI"), "PLAIN   .PRT\r\n\x1A") << "nothing chosen, nothing written";
}

}  // namespace
}  // namespace kestra
