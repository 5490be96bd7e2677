// The shell's screens in a real terminal: help paging from the main menu and
// the printer selection, as tmux shows them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

// A forms directory with a plain settings file, the built help file and the
// shipped printer definitions.
struct ShellScreens : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("kestra-shell-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::ofstream(dir / "KS.INI", std::ios::binary) << "PLAIN   .PRT\r\n\x1A";
        fs::path data = fs::path(binary("kestra")).parent_path().parent_path() / "data";
        for (const auto& e : fs::directory_iterator(data))
            fs::copy_file(e.path(), dir / e.path().filename());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string row(Tmux& t, size_t r) {
        std::vector<std::string> rows = t.screen();
        return r < rows.size() ? rows[r] : std::string();
    }
};

TEST_F(ShellScreens, HelpPagesFromTheMainMenu) {
    Tmux t(binary("kestra"), dir);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(waitFor([&] { return t.screenHas("Any Other Key to Continue"); }));
    t.send("Enter");
    ASSERT_TRUE(waitFor([&] { return t.screenHas("Fill in a Form"); }));
    t.send("M-h");
    ASSERT_TRUE(waitFor([&] { return t.screenHas("ESC to Return"); })) << "no help page";
    EXPECT_NE(row(t, 0).find("1 of 3"), std::string::npos) << row(t, 0);
    EXPECT_NE(row(t, 24).find("Page Up / Page Down    for more"), std::string::npos);
    EXPECT_NE(row(t, 23).find("════════"), std::string::npos);
    t.send("NPage");
    ASSERT_TRUE(waitFor([&] { return row(t, 0).find("2 of 3") != std::string::npos; }))
        << row(t, 0);
    t.send("NPage NPage");  // the third PgDn on the last page does nothing
    ASSERT_TRUE(waitFor([&] { return row(t, 0).find("3 of 3") != std::string::npos; }));
    t.send("Escape");
    ASSERT_TRUE(waitFor([&] { return t.screenHas("Fill in a Form"); })) << "not back at the menu";
    EXPECT_NE(row(t, 0).find("  KESTRA"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ShellScreens, PrinterSelectionFromTheMainMenu) {
    Tmux t(binary("kestra"), dir);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(waitFor([&] { return t.screenHas("Any Other Key to Continue"); }));
    t.send("Enter");
    ASSERT_TRUE(waitFor([&] { return t.screenHas("Fill in a Form"); }));
    t.send("M-p");
    ASSERT_TRUE(waitFor([&] { return t.screenHas("Use Cursor Keys to Select Printer"); }));
    EXPECT_NE(row(t, 11).find("Current Printer:  PLAIN"), std::string::npos) << row(t, 11);
    EXPECT_NE(row(t, 13).find("Normal Print"), std::string::npos) << row(t, 13);
    EXPECT_EQ(row(t, 13).substr(0, 13), " PLAIN   .PRT");

    // The highlight stands on PLAIN, light grey on blue.
    std::vector<PaneCell> cells = parseLine(t.screenWithEscapes()[13]);
    ASSERT_GT(cells.size(), 5u);
    EXPECT_EQ(cells[1].bg, 19) << "blue background";

    t.send("Down Enter");
    ASSERT_TRUE(
        waitFor([&] { return row(t, 11).find("Current Printer:  PLAIN") == std::string::npos; }));
    std::ifstream ini(dir / "KS.INI", std::ios::binary);
    std::string settings((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_EQ(settings.substr(0, 12), "EPSONFX .PRT");
    t.send("Escape");
    ASSERT_TRUE(waitFor([&] { return t.screenHas("Alt-H  HELP"); })) << "Alt-key bar not back";
}

}  // namespace
