// The program itself in a real terminal: its main menu's glyphs and colours
// as tmux shows them (capture-pane -e), after the start-up notices.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal/terminal_console.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

TEST(KestraInTmux, MainMenuGlyphsAndColours) {
    ASSERT_TRUE(fs::exists(binary("kestra"))) << binary("kestra");
    Tmux t(binary("kestra"));
    ASSERT_TRUE(t.started()) << "tmux could not start a session";
    // An empty directory: the missing settings file is reported, then the
    // About screen waits for a key.
    ASSERT_TRUE(t.waitUntilShown("KS.INI")) << "no settings notice";
    ASSERT_TRUE(t.sendUntil("Enter", "Any Other Key to Continue")) << "no About screen";
    ASSERT_TRUE(t.sendUntil("Enter", "Fill in a Form")) << "no main menu";

    std::vector<std::string> rows = t.screenWithEscapes();
    ASSERT_GE(rows.size(), 25u);
    std::vector<PaneCell> title = parseLine(rows[0]);
    EXPECT_EQ(text(title, 29, 8), " KESTRA ");
    // Yellow letters on brown (a blank shows only its background).
    for (size_t c = 29; c < 37 && c < title.size(); ++c) {
        if (title[c].ch != " ") {
            EXPECT_EQ(title[c].fg, 227) << "column " << c + 1 << ": yellow";
        }
        EXPECT_EQ(title[c].bg, 130) << "column " << c + 1 << ": brown";
    }
    const char* items[] = {" Fill in a Form", " New Master Form", " Edit Master Form",
                           " Delete a Form", " Exit"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(text(parseLine(rows[3 + i]), 27, std::string(items[i]).size()), items[i]);

    std::vector<PaneCell> bar = parseLine(rows[24]);
    EXPECT_EQ(text(bar, 0, 16), " Alt-H  HELP  \u258C ");  // the separator is code 221
    ASSERT_GT(bar.size(), 5u);
    EXPECT_EQ(bar[0].bg, 130);
    EXPECT_EQ(bar[5].ch, "H");
}

// What the terminal keeps after the program has ended: the last page's text.
TEST(PageText, TrimsBlanksAndStopsAtTheLastRowWithText) {
    std::vector<uint8_t> page(kestra::PageBytes, 0);
    auto put = [&](int row, int col, const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i) {
            page[160 * (row - 1) + 2 * (col - 1 + static_cast<int>(i))] =
                static_cast<uint8_t>(s[i]);
            page[160 * (row - 1) + 2 * (col - 1 + static_cast<int>(i)) + 1] = 0x1F;
        }
    };
    EXPECT_EQ(kestra::TerminalConsole::pageText(page.data()), "");
    put(3, 5, "Sorry   ");
    put(5, 1, "\xC9\xCD\xBB");
    put(25, 80, " ");
    EXPECT_EQ(kestra::TerminalConsole::pageText(page.data()), "\n\n    Sorry\n\n╔═╗\n");
}

}  // namespace
