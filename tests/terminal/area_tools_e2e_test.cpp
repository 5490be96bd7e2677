// The area tools and the row and column commands in a real terminal: a
// saved master is opened, a block of it copied to two places, a row
// deleted with Shift+Delete and a column inserted with its second key
// Ctrl+O, the form saved, and every cell of the file compared with the
// form expected.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "models/form/form_file.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra;
using namespace kestra::test;

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts `text` into `row` from column 1: blanks stay blank, "_" is a field
// position, any other character master text in `style`.
void putRow(FormDocument& doc, int row, const std::string& text, uint16_t style) {
    for (size_t i = 0; i < text.size(); ++i) {
        const int col = static_cast<int>(i) + 1;
        const char c = text[i];
        if (c == ' ') continue;
        doc.ch(row, col) = static_cast<uint8_t>(c);
        doc.style(row, col) = c == '_' ? LineStyle : style;
        doc.kind(row, col) = c == '_' ? FieldKind::FieldPosition : FieldKind::MasterText;
    }
}

constexpr uint16_t Italic = 4;

struct ScratchDir {
    fs::path path = fs::temp_directory_path() / ("kestra-area-e2e-" + std::to_string(::getpid()));
    ScratchDir() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~ScratchDir() { fs::remove_all(path); }
};

TEST(AreaToolsInTmux, CopyTwiceDeleteARowInsertAColumnAndSave) {
    ASSERT_TRUE(fs::exists(binary("kestra"))) << binary("kestra");
    ScratchDir dir;
    // The master: a title, a 2 x 2 block of italic letters and a field
    // position at rows 2-3, columns 2-3, and a line below it.
    FormDocument master;
    putRow(master, 1, "Title", NormalStyle);
    putRow(master, 2, " AB", Italic);
    putRow(master, 3, " C_", Italic);
    putRow(master, 4, "keep", NormalStyle);
    master.recomputeRowLengths();
    const std::vector<uint8_t> bytes = encodeForm(master);
    std::ofstream(dir.path / "BLOCK.FM_", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    std::ofstream(dir.path / "KS.INI", std::ios::binary) << "PLAIN   .PRT\r\n\x1A";

    Tmux t(binary("kestra"), dir.path);
    ASSERT_TRUE(t.started()) << "tmux could not start a session";
    auto has = [&](const std::string& s) {
        if (waitFor([&] { return t.screenHas(s); })) return true;
        for (const std::string& row : t.screen()) std::cerr << row << "\n";
        return false;
    };
    // The position at the end of the status line, " rrr  ccc" (the pane
    // is read without trailing blanks).
    auto at = [&](int row, int col) {
        char buf[16];
        std::snprintf(buf, sizeof buf, " %3d  %3d", row, col);
        return has(buf);
    };

    ASSERT_TRUE(has("Any Other Key to Continue")) << "no About screen";
    t.send("Enter");
    ASSERT_TRUE(has("Edit Master Form")) << "no main menu";
    t.send("Down Down Enter");
    ASSERT_TRUE(has("BLOCK   .FM_"));
    t.send("Enter");
    ASSERT_TRUE(has("MASTER")) << "the master was not opened";
    ASSERT_TRUE(at(1, 1));

    // COPY the block to (2, 10), then from there to (6, 2).
    t.send("Down Right C-F2");
    ASSERT_TRUE(has("Highlight Source Area"));
    t.send("Right Down End");
    ASSERT_TRUE(has("Locate Top Left of Target"));
    ASSERT_TRUE(at(2, 2));
    t.send("Right Right Right Right Right Right Right Right");
    ASSERT_TRUE(at(2, 10));
    t.send("IC");
    ASSERT_TRUE(has(" AB      AB"));
    t.send("Down Down Down Down Left Left Left Left Left Left Left Left");
    ASSERT_TRUE(at(6, 2));
    t.send("IC End");
    ASSERT_TRUE(has("Columns")) << "COPY did not end";

    // Shift+Delete on row 1, then Ctrl+O (Ctrl+Shift+F9) on column 1.
    t.send("Up Up Up Up Up Left");
    ASSERT_TRUE(at(1, 1));
    t.send("S-DC");
    ASSERT_TRUE(waitFor([&] { return !t.screenHas("Title"); })) << "no row deleted";
    t.send("C-o");
    ASSERT_TRUE(has("  AB      AB"));

    t.send("Escape");
    ASSERT_TRUE(has("S - Save")) << "no command bar";
    t.send("s");
    ASSERT_TRUE(has("Formatted"));
    t.send("Enter");
    ASSERT_TRUE(waitFor([&] { return fs::exists(dir.path / "BLOCK.BAK"); }))
        << "the master was not saved again";
    t.send("q");
    ASSERT_TRUE(has("Select Printer")) << "not back in the main menu";

    FormDocument want;
    putRow(want, 1, "  AB      AB", Italic);
    putRow(want, 2, "  C_      C_", Italic);
    putRow(want, 3, " keep", NormalStyle);
    putRow(want, 5, "  AB", Italic);
    putRow(want, 6, "  C_", Italic);
    const std::string saved = slurp(dir.path / "BLOCK.FM_");
    FormDocument got;
    ASSERT_EQ(
        decodeForm(got, std::span(reinterpret_cast<const uint8_t*>(saved.data()), saved.size())),
        FormDamage::None);
    EXPECT_EQ(got.width, 80);
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= 80; ++col) {
            EXPECT_EQ(got.ch(row, col), want.ch(row, col)) << row << "," << col;
            EXPECT_EQ(got.style(row, col), want.style(row, col)) << row << "," << col;
            EXPECT_EQ(got.kind(row, col), want.kind(row, col)) << row << "," << col;
        }
    // The old master is the backup.
    EXPECT_EQ(slurp(dir.path / "BLOCK.BAK"), std::string(bytes.begin(), bytes.end()));
}

}  // namespace
