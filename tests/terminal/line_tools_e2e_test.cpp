// The line tools in a real terminal: a framed 3 x 3 table made with DRAW
// GRID (Ctrl+F4) and a line drawn with DRAW LINES (Ctrl+F5) that leaves the
// table's right edge with a tee; the master is saved and its cells read
// back from the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "models/form/form_file.h"
#include "platform/terminal/cp437.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

std::vector<uint8_t> slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The characters of a form row from `col`, as UTF-8.
std::string rowText(const kestra::FormDocument& doc, int row, int col, int len) {
    std::string bytes;
    for (int c = col; c < col + len; ++c) bytes += static_cast<char>(doc.ch(row, c));
    return kestra::cp437ToUtf8(bytes);
}

TEST(LineToolsInTmux, GridAndJoinedLineAreSavedAsDrawn) {
    ASSERT_TRUE(fs::exists(binary("kestra"))) << binary("kestra");
    Tmux t(binary("kestra"));
    ASSERT_TRUE(t.started()) << "tmux could not start a session";
    // The status line's position after a key: "█  rr   cc" at column 70.
    auto at = [](int row, int col) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "\u2588 %3d  %3d", row, col);
        return std::string(buf);
    };

    ASSERT_TRUE(t.waitUntilShown("KS.INI")) << "no settings notice";
    ASSERT_TRUE(t.sendUntil("Enter", "Any Other Key to Continue")) << "no About screen";
    ASSERT_TRUE(t.sendUntil("Enter", "Fill in a Form")) << "no main menu";
    ASSERT_TRUE(t.sendUntil("Down Enter", "Columns")) << "no width dialog";
    ASSERT_TRUE(t.sendUntil("Enter", "New Form")) << "no editor";

    // The anchor at row 2, column 2; vertical rules at columns 6, 10 and 14,
    // horizontal rules at rows 4, 6 and 8.
    ASSERT_TRUE(t.sendUntil("Down Right", at(2, 2)));
    ASSERT_TRUE(t.sendUntil("C-F4", "DRAW GRID")) << "Ctrl+F4 did not start DRAW GRID";
    for (int col : {6, 10, 14}) {
        ASSERT_TRUE(t.sendUntil("Right Right Right", at(2, col)));
        ASSERT_TRUE(t.sendUntil("*", at(2, col + 1), true));
    }
    for (int row : {4, 6, 8}) {
        ASSERT_TRUE(t.sendUntil("Down Down", at(row, 2)));
        ASSERT_TRUE(t.sendUntil("*", "*", true));
    }
    ASSERT_TRUE(t.sendUntil("End", "\u2514\u2500\u2500\u2500\u2534")) << "no table";

    // From the right edge at row 5 a line to the right: the edge's │
    // becomes ├.
    ASSERT_TRUE(t.sendUntil("Up Up Up", at(5, 2)));
    ASSERT_TRUE(t.sendUntil(
        "Right Right Right Right Right Right Right Right Right Right Right Right", at(5, 14)));
    ASSERT_TRUE(t.sendUntil("C-F5", "DRAW LINES")) << "Ctrl+F5 did not start DRAW LINES";
    ASSERT_TRUE(t.sendUntil("Right Right Right", "\u251c\u2500\u2500")) << "no tee";
    ASSERT_TRUE(t.sendUntil("Escape", "New Form"));

    ASSERT_TRUE(t.sendUntil("Escape", "S - Save")) << "no command bar";
    ASSERT_TRUE(t.sendUntil("s", "Formatted"));
    ASSERT_TRUE(t.sendUntil("grid", "GRID", true));
    t.send("Enter");
    ASSERT_TRUE(waitFor([&] { return fs::exists(t.dir() / "GRID.FM_"); })) << "not saved";
    ASSERT_TRUE(t.waitUntilShown("GRID    .FM_"));
    ASSERT_TRUE(t.sendUntil("q", "Select Printer")) << "not back in the main menu";

    kestra::FormDocument saved;
    const std::vector<uint8_t> bytes = slurp(t.dir() / "GRID.FM_");
    ASSERT_EQ(kestra::decodeForm(saved, bytes), kestra::FormDamage::None);
    const std::vector<std::string> table = {
        "┌───┬───┬───┐", "│   │   │   │", "├───┼───┼───┤", "│   │   │   ├──",
        "├───┼───┼───┤", "│   │   │   │", "└───┴───┴───┘",
    };
    for (size_t i = 0; i < table.size(); ++i) {
        const int row = 2 + static_cast<int>(i);
        const int len = row == 5 ? 15 : 13;
        EXPECT_EQ(rowText(saved, row, 2, len), table[i]) << "row " << row;
        for (int col = 2; col < 2 + len; ++col)
            if (saved.ch(row, col) != kestra::BlankChar) {
                EXPECT_EQ(saved.style(row, col), kestra::LineStyle) << row << "," << col;
                EXPECT_EQ(saved.kind(row, col), kestra::FieldKind::MasterText) << row << "," << col;
            }
        EXPECT_EQ(saved.rowLength[row], 1 + len) << "row " << row;
    }
    EXPECT_EQ(saved.rowLength[1], 0);
    EXPECT_EQ(saved.rowLength[9], 0);
}

}  // namespace
