// A form from end to end in a real terminal: design a small master with a
// field and a tab stop, save it, quit, fill it in, save the filled copy,
// and compare both files byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

// A form file of 80 columns whose first row holds `cells` (character, high
// byte) and whose other 62 rows are empty; the header's two middle words
// are left out of the comparison.
std::string formData(const std::vector<std::pair<char, uint8_t>>& cells) {
    std::string words;
    auto word = [&](int low, int high) {
        words.push_back(static_cast<char>(low));
        words.push_back(static_cast<char>(high));
    };
    word(255, 0);
    for (auto [c, high] : cells) word(static_cast<uint8_t>(c), high);
    for (int row = 1; row <= 63; ++row) word(13, 0);
    word(80, 0);
    const size_t n = words.size();
    return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)} + words;
}

TEST(FormInTmux, DesignSaveQuitFillInSave) {
    ASSERT_TRUE(fs::exists(binary("kestra"))) << binary("kestra");
    Tmux t(binary("kestra"));
    ASSERT_TRUE(t.started()) << "tmux could not start a session";
    auto fileThere = [&](const char* name) {
        return waitFor([&] { return fs::exists(t.dir() / name); });
    };

    ASSERT_TRUE(t.waitUntilShown("KS.INI")) << "no settings notice";
    ASSERT_TRUE(t.sendUntil("Enter", "Any Other Key to Continue")) << "no About screen";
    ASSERT_TRUE(t.sendUntil("Enter", "Fill in a Form")) << "no main menu";

    // New Master Form at 80 columns: "AB", a blank, a field of three.
    ASSERT_TRUE(t.sendUntil("Down Enter", "Columns")) << "no width dialog";
    ASSERT_TRUE(t.sendUntil("Enter", "New Form")) << "no editor";
    // The position on the status line follows the typing: column 7.
    ASSERT_TRUE(t.sendUntil("AB ___", "\u2588   1    7", true));
    // A tab stop on the first field position.
    ASSERT_TRUE(t.sendUntil("Escape", "S - Save")) << "no command bar";
    ASSERT_TRUE(t.sendUntil("t", "SET TABS")) << "no tab-setting screen";
    ASSERT_TRUE(t.sendUntil("Left Left Left", "\u2588   1    4"));
    ASSERT_TRUE(t.sendUntil("x", "\u2588   1    5", true));
    ASSERT_TRUE(t.sendUntil("Escape", "S - Save"));
    ASSERT_TRUE(t.sendUntil("s", "Formatted"));
    ASSERT_TRUE(t.sendUntil("e2e", "E2E", true));
    t.send("Enter");
    ASSERT_TRUE(fileThere("E2E.FM_")) << "the master was not saved";
    ASSERT_TRUE(t.waitUntilShown("E2E     .FM_"));
    ASSERT_TRUE(t.sendUntil("q", "Select Printer")) << "not back in the main menu";

    // Fill in a Form: Tab jumps to the stop; the master text stays.
    ASSERT_TRUE(t.sendUntil("Up", " Fill in a Form"));
    // The menu item is chosen; Enter picks the master from the list.
    ASSERT_TRUE(t.sendUntil("Enter Enter", "Fill In")) << "the form was not opened";
    ASSERT_TRUE(t.sendUntil("Tab", "\u2588   1    4"));
    ASSERT_TRUE(t.sendUntil("XYZ", "\u2588   1    7", true));
    ASSERT_TRUE(t.sendUntil("Escape", "S - Save"));
    ASSERT_TRUE(t.sendUntil("s", "Formatted"));
    t.send("Enter");
    ASSERT_TRUE(fileThere("E2E.FMS")) << "the filled form was not saved";
    ASSERT_TRUE(t.waitUntilShown("E2E     .FMS"));
    ASSERT_TRUE(t.sendUntil("q", "Select Printer"));

    // Master text Normal + 50; the blank kind 0; the field positions style 3
    // + 100, the first one a tab stop (+ 200). Filled in, the field holds
    // the typed letters in Normal style.
    const std::string master = slurp(t.dir() / "E2E.FM_");
    ASSERT_GE(master.size(), 5u);
    EXPECT_EQ(master[0], '\xFD');
    EXPECT_EQ(master.substr(5),
              formData({{'A', 52}, {'B', 52}, {' ', 2}, {'_', 203}, {'_', 103}, {'_', 103}}));
    const std::string filled = slurp(t.dir() / "E2E.FMS");
    ASSERT_GE(filled.size(), 5u);
    EXPECT_EQ(filled.substr(5),
              formData({{'A', 52}, {'B', 52}, {' ', 2}, {'X', 202}, {'Y', 102}, {'Z', 102}}));
    EXPECT_FALSE(fs::exists(t.dir() / "E2E.BAK"));
}

}  // namespace
