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
        dir = scratchDirectory("kestra-shell-");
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
    ASSERT_TRUE(t.waitUntilShown("Any Other Key to Continue"));
    ASSERT_TRUE(t.sendUntil("Enter", "Fill in a Form"));
    ASSERT_TRUE(t.sendUntil("M-h", "ESC to Return")) << "no help page";
    EXPECT_NE(row(t, 0).find("1 of 3"), std::string::npos) << row(t, 0);
    EXPECT_NE(row(t, 24).find("Page Up / Page Down    for more"), std::string::npos);
    EXPECT_NE(row(t, 23).find("════════"), std::string::npos);
    ASSERT_TRUE(t.sendUntil("NPage", "2 of 3"));
    ASSERT_TRUE(t.sendUntil("NPage", "3 of 3"));
    // A PgDn on the last page does nothing: the PgUp after it goes back to
    // page 2 at once.
    ASSERT_TRUE(t.sendUntil("NPage PPage", "2 of 3"));
    ASSERT_TRUE(t.sendUntil("Escape", "Fill in a Form")) << "not back at the menu";
    EXPECT_NE(row(t, 0).find("  KESTRA"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(ShellScreens, PrinterSelectionFromTheMainMenu) {
    Tmux t(binary("kestra"), dir);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitUntilShown("Any Other Key to Continue"));
    ASSERT_TRUE(t.sendUntil("Enter", "Fill in a Form"));
    ASSERT_TRUE(t.sendUntil("M-p", "Use Cursor Keys to Select Printer"));
    EXPECT_NE(row(t, 11).find("Current Printer:  PLAIN"), std::string::npos) << row(t, 11);
    EXPECT_NE(row(t, 13).find("Normal Print"), std::string::npos) << row(t, 13);
    EXPECT_EQ(row(t, 13).substr(0, 13), " PLAIN   .PRT");

    // The highlight stands on PLAIN, light grey on blue.
    std::vector<PaneCell> cells = parseLine(t.screenWithEscapes()[13]);
    ASSERT_GT(cells.size(), 5u);
    EXPECT_EQ(cells[1].bg, 19) << "blue background";

    ASSERT_TRUE(t.sendUntil("Down Enter", "Current Printer:  Epson FX"));
    std::ifstream ini(dir / "KS.INI", std::ios::binary);
    std::string settings((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_EQ(settings.substr(0, 12), "EPSONFX .PRT");
    ASSERT_TRUE(t.sendUntil("Escape", "Alt-H  HELP")) << "Alt-key bar not back";
}

}  // namespace
