// The save line's path field and the way back to the main menu: a path
// checked on the save line must not leave the menu with a stale listing or
// with a search result that refuses the forms it lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "screens/session/tests/form_session.h"

namespace kestra {
namespace {

using test::FormSession;

constexpr uint16_t cell(char c, int high) {
    return static_cast<uint16_t>(uint8_t(c) | high << 8);
}

// FORM1.FM_ ("A") in the forms directory C:\FORMS, OTHER.FM_ ("B") in its
// subdirectory SUB.
void writeForms(FormSession& s) {
    s.tp.writeFile("FORM1.FM_", FormSession::formFile({{cell('A', 52)}}));
    std::filesystem::create_directories(s.tp.hostPath("FORMS/SUB"));
    const std::string other = FormSession::formFile({{cell('B', 52)}});
    FILE* f = std::fopen(s.tp.hostPath("FORMS/SUB/OTHER.FM_").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(other.data(), 1, other.size(), f);
    std::fclose(f);
}

// Edit FORM1, S, Tab into the path field (typing `typed` there), Tab to
// Formatted, Esc back to the editor, Esc, Q: the form is unmodified and is
// left at once.
std::string cancelledSaveLine(const std::string& typed) {
    return "Down Down Enter Enter Escape s Tab " + typed + " Tab Escape Escape q";
}

TEST(SaveLineThenMenu, CheckedButUnchangedPathKeepsTheMenuUsable) {
    FormSession s;
    writeForms(s);
    s.session(cancelledSaveLine(""));
    ASSERT_EQ(s.p.screen.visiblePage(), ScreenPage::Shell);
    EXPECT_EQ(s.tp.text(14, 2, 12, 0), "FORM1   .FM_");
    EXPECT_EQ(s.tp.attr(14, 2, 0), 0x03);  // the highlight is taken down
    EXPECT_EQ(s.tp.takeTones(), "");

    // Then Up Up and Enter: Fill in a Form opens its file list on FORM1
    // instead of refusing with the error tone.
    FormSession t;
    writeForms(t);
    t.session(cancelledSaveLine("") + " Up Up Enter");
    EXPECT_EQ(t.tp.takeTones(), "");
    EXPECT_EQ(t.p.formMode, FormMode::ChoosingFile);
    EXPECT_EQ(t.tp.attr(14, 2, 0), 0x17);
}

// A directory accepted on the save line is where the next form is saved and
// opened, so the menu lists it on quitting even when nothing was saved.
TEST(SaveLineThenMenu, ChangedPathIsListedOnQuitting) {
    FormSession s;
    writeForms(s);
    s.session(cancelledSaveLine("\"\\\\SUB\""));
    ASSERT_EQ(s.p.screen.visiblePage(), ScreenPage::Shell);
    EXPECT_EQ(s.p.paths.currentPath, "C:\\FORMS\\SUB");
    EXPECT_EQ(s.tp.text(12, 1, 13, 0), "C:\\FORMS\\SUB ");
    EXPECT_EQ(s.tp.text(14, 2, 12, 0), "OTHER   .FM_");
    EXPECT_EQ(s.tp.text(15, 2, 12, 0), std::string(12, ' '));
    EXPECT_EQ(s.tp.takeTones(), "");

    // Fill in a Form then opens OTHER from the new directory.
    FormSession t;
    writeForms(t);
    t.session(cancelledSaveLine("\"\\\\SUB\"") + " Up Up Enter Enter");
    EXPECT_EQ(t.tp.takeTones(), "");
    EXPECT_EQ(t.p.screen.visiblePage(), ScreenPage::Editor);
    EXPECT_EQ(t.doc.ch(1, 1), 'B');
    EXPECT_EQ(t.doc.title, "OTHER   .FMS");
}

}  // namespace
}  // namespace kestra
