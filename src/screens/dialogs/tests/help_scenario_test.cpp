// Help paging through the whole program: Alt-H on the main menu with the
// help file the build generated.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "models/help/help_file.h"
#include "screens/dialogs/help_viewer.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;
using test::TestProgram;

// Starts the whole program with the generated help file, sends it keys and compares the help page
// with records read directly from that file. The file is looked for under KESTRA_BINARY_DIR or,
// when that is unset or empty, under the parent of the current directory. menuAfter puts a copy
// where the case needs it and leaves the program waiting after the last key, so a test examines
// the screen as that key left it.
fs::path shippedHelpFile() {
    const char* dir = std::getenv("KESTRA_BINARY_DIR");
    const fs::path build = dir && *dir ? fs::path(dir) : fs::current_path().parent_path();
    return build / "help" / "KSHELP.HLP";
}

std::string readHost(const fs::path& p) {
    // Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string,
    // which menuAfter reports.
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The program started in C:\FORMS with the shipped help file there (or, when
// `installedOnly`, only in the installed data directory), after `script`.
std::unique_ptr<TestProgram> menuAfter(const std::string& script, bool installedOnly = false) {
    auto t = std::make_unique<TestProgram>();
    const std::string help = readHost(shippedHelpFile());
    EXPECT_FALSE(help.empty()) << shippedHelpFile() << " missing (target kshelp)";
    t->writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
    // The length is given because the bytes contain zeros; without it the string would end after
    // the first byte.
    t->writeFile("FORM1.FM_", std::string("\xFD\0\0\0\0\x83\0", 7));  // so the list is quiet
    if (installedOnly) {
        fs::create_directories(t->root() / "share");
        // The directory has to exist first, and the temporary stream closes the file at the end of
        // the statement, before the program runs.
        std::ofstream(t->root() / "share" / "KSHELP.HLP", std::ios::binary) << help;
        t->setInstalledDataDir((t->root() / "share").string());
    } else {
        t->writeFile("KSHELP.HLP", help);
    }
    t->keys("Space " + script);
    EXPECT_TRUE(t->runProgram().waiting) << script;
    return t;
}

std::string record(int n) {
    const std::string f = readHost(shippedHelpFile());
    return helpRecord(std::vector<uint8_t>(f.begin(), f.end()), n);
}

TEST(HelpScenario, AltHOnTheMainMenuPagesThroughTheShippedHelp) {
    const HelpTopic topic = HelpTopics::MainMenu;
    struct Case {
        const char* keys;
        int page;
    };
    // Paging stops at both ends: PgUp on page 1 stays there, and three PgDn go 1, 2, 3, 3.
    for (const Case& c : std::vector<Case>{{"M-h", 1},
                                           {"M-h PgUp", 1},
                                           {"M-h PgDn", 2},
                                           {"M-h PgDn PgDn PgDn", 3},
                                           {"M-h PgDn PgDn PgUp", 2}}) {
        auto t = menuAfter(c.keys);
        EXPECT_EQ(t->screen().visiblePage(), ScreenPage::Help) << c.keys;
        std::string title = record(topic.firstRecord);
        // Index 73 is column 74, and index 77 starts columns 78 to 80; the viewer writes its
        // numbers over the title record there.
        title[73] = static_cast<char>('0' + c.page);
        title.replace(77, 3, " 3 ");
        EXPECT_EQ(t->text(1, 1, 80), title) << c.keys;
        for (int r = 0; r <= topic.lastLine; ++r)
            ASSERT_EQ(t->text(3 + r, 1, 80), record(topic.pageStart(c.page) + r))
                << c.keys << " row " << 3 + r;
        EXPECT_EQ(t->text(25, 1, 31), "Page Up / Page Down    for more") << c.keys;
        // A page key that has no effect at either end is also silent.
        EXPECT_EQ(t->takeTones(), "") << c.keys;
    }
}

TEST(HelpScenario, EscBringsBackTheMainMenuAsItWas) {
    auto before = menuAfter("");
    auto after = menuAfter("M-h PgDn Escape");
    EXPECT_EQ(after->screen().visiblePage(), ScreenPage::Shell);
    // Page 0 is named explicitly, and attributes are compared as well as text, so a change of
    // colour alone would be noticed.
    for (int r = 1; r <= 25; ++r) {
        ASSERT_EQ(after->text(r, 1, 80, 0), before->text(r, 1, 80, 0)) << "row " << r;
        for (int c = 1; c <= 80; ++c)
            ASSERT_EQ(after->attr(r, c, 0), before->attr(r, c, 0)) << r << "," << c;
    }
}

TEST(HelpScenario, WithoutAHelpFileInTheStartupDirectoryTheInstalledCopyIsShown) {
    auto t = menuAfter("M-h", true);
    EXPECT_EQ(t->text(3, 1, 80), record(HelpTopics::MainMenu.pageStart(1)));
    EXPECT_FALSE(t->fileExists("KSHELP.HLP"));
}

}  // namespace
}  // namespace kestra
