// Character insertion in real tmux: the renderer's bytes for a wide pan
// played into a tmux pane, and the bytes alone that show how tmux blanks
// the inserted cells (the behaviour the renderer's terminal model copies).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/terminal/cp437.h"
#include "platform/terminal/frame_renderer.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra;
using namespace kestra::test;

// The pane after `bytes` have been written into it (by cat, which then
// waits), the pane's terminal set not to turn a line feed into CR LF, as the
// program sets it.
std::vector<std::string> paneAfter(const std::string& bytes, const std::string& last) {
    const fs::path dir = scratchDirectory("kestra-tmux-insert-");
    std::ofstream(dir / "bytes", std::ios::binary) << bytes;
    std::vector<std::string> screen;
    {
        Tmux t("stty -opost; cat bytes; sleep 30", dir);
        EXPECT_TRUE(t.started());
        EXPECT_TRUE(t.waitUntilShown(last));
        screen = t.screen();
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return screen;
}

TEST(TmuxInsert, ALargeCountBlanksOnlyTheWidthLeftMinusTheCount) {
    // An 80-column row of letters, then 50 cells inserted at its start.
    std::string row;
    for (int c = 0; c < 80; ++c) row += static_cast<char>('A' + c % 26);
    const std::vector<std::string> screen =
        paneAfter("\x1b[H\x1b[2J" + row + "\x1b[1;1H\x1b[50@\x1b[3;1Hdone", "done");
    ASSERT_GE(screen.size(), 1u);
    std::string first = screen[0];
    first.resize(80, ' ');
    // Columns 1-30 blank, 31-50 as they were, 51-80 the row's start.
    EXPECT_EQ(first.substr(0, 30), std::string(30, ' '));
    EXPECT_EQ(first.substr(30, 20), row.substr(30, 20)) << "tmux now blanks them all: the "
                                                           "renderer's model can be simpler";
    EXPECT_EQ(first.substr(50, 30), row.substr(0, 30));
}

TEST(TmuxInsert, TheRenderersWidePanShowsRight) {
    // A form-like page (no two rows alike, no repeats along a row), then
    // every work row moved right by 56 columns (the jump from a 136-column
    // form's right edge to its left edge).
    std::optional<TermCaps> caps = TermCaps::load("xterm-256color", nullptr);
    ASSERT_TRUE(caps);
    FrameRenderer renderer(*caps);
    renderer.setTerminalSize(25, 80);
    std::vector<uint8_t> cells(PageBytes, 0);
    auto put = [&](int r, int c, uint8_t ch, uint8_t attr) {
        cells[static_cast<size_t>(160 * r + 2 * c)] = ch;
        cells[static_cast<size_t>(160 * r + 2 * c + 1)] = attr;
    };
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            const bool field = c >= 40 && c < 52 && r % 2 == 0;
            const unsigned v = (static_cast<unsigned>(r) * 2654435761u + c * 40503u) >> 7;
            put(r, c, field ? '_' : static_cast<uint8_t>('a' + v % 26), field ? 0x03 : 0x02);
        }
    ScreenView view;
    view.cells = cells.data();
    std::string bytes;
    renderer.render(composeView(view, ColourMode::Palette256, false), bytes);
    const int shift = 56;
    for (int r = 0; r < 23; ++r) {
        for (int c = 79; c >= 0; --c) {
            if (c >= shift)
                put(r, c, cells[static_cast<size_t>(160 * r + 2 * (c - shift))],
                    cells[static_cast<size_t>(160 * r + 2 * (c - shift) + 1)]);
            else
                put(r, c, c == 0 ? '|' : ' ', 0x02);
        }
    }
    renderer.render(composeView(view, ColourMode::Palette256, false), bytes);
    ASSERT_GT(renderer.counts().columnShifts, 0) << "the pan should go by character insertion";
    put(24, 0, '#', 0x02);
    put(24, 1, '#', 0x02);
    renderer.render(composeView(view, ColourMode::Palette256, false), bytes);
    const std::vector<std::string> screen = paneAfter(bytes, "##");
    ASSERT_GE(screen.size(), 23u);
    for (int r = 0; r < 23; ++r) {
        std::string want;
        for (int c = 0; c < 80; ++c) {
            const uint8_t ch = cells[static_cast<size_t>(160 * r + 2 * c)];
            want += cp437ToUtf8(std::string(1, static_cast<char>(ch)));
        }
        while (!want.empty() && want.back() == ' ') want.pop_back();
        std::string got = screen[static_cast<size_t>(r)];
        while (!got.empty() && got.back() == ' ') got.pop_back();
        EXPECT_EQ(got, want) << "row " << r + 1;
    }
}

}  // namespace
