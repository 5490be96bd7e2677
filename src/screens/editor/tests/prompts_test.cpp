// The status area of the editor screen: the prompt layouts and the position.
#include "screens/editor/prompts.h"

#include <gtest/gtest.h>

#include "tests/support/program_object.h"

namespace kestra::test {
namespace {

// Every test starts on the editor page with a 132-column master form and the letter A in style 14
// as the current character, so the expected texts and colours below rest on SetUp.
class PromptsTest : public ::testing::Test {
  protected:
    // Declared first because p and ed are references into it and members are initialised in the
    // order of declaration.
    TestProgram tp;
    Program& p = tp.program();
    EditorState& ed = p.editor;

    void SetUp() override {
        p.workPage = ScreenPage::Editor;
        p.screen.setPages(ScreenPage::Editor, ScreenPage::Editor);
        p.doc.title = "FORM1   .FM_";
        p.doc.setWidth(3);
        p.formMode = FormMode::EditMaster;
        ed.currentChar = CurrentChar{'A', 14};
        ed.style.setCode(14);
    }

    // Rows 24 and 25 of pages 1 and 2 are alike.
    ::testing::AssertionResult statusPagesAlike() const {
        for (int r = 24; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c)
                if (!(p.screen.getCell(1, r, c) == p.screen.getCell(2, r, c)))
                    return ::testing::AssertionFailure() << "pages differ at " << r << "," << c;
        return ::testing::AssertionSuccess();
    }
};

TEST_F(PromptsTest, PositionShowsFormRowAndColumn) {
    // The form position is view offset plus screen position: 20 + 3 is row 23 and 56 + 80 is
    // column 136.
    ed.viewRow = 20;
    ed.viewCol = 56;
    ed.curRow = 3;
    ed.curCol = 80;
    showPosition(p.view());
    for (int page : {1, 2}) {
        // The row is right-aligned in four columns and the form column in the next five, with one
        // blank after them, which fills 71 to 80.
        EXPECT_EQ(tp.text(25, 71, 10, page), "  23  136 ");
        for (int c = 71; c <= 80; ++c) EXPECT_EQ(tp.attr(25, c, page), 3);
    }
    EXPECT_EQ(p.screen.cursorRow(), 3);
    EXPECT_EQ(p.screen.cursorColumn(), 80);
    EXPECT_FALSE(p.screen.cursorVisible());
    EXPECT_EQ(p.screen.foreground(), 14);  // the style's colours again
    EXPECT_EQ(p.screen.activePage(), ScreenPage::Editor);
    EXPECT_EQ(p.screen.visiblePage(), ScreenPage::Editor);
}

// A typing move can leave curCol one step off the screen. showPosition stores the limited value
// back in curCol as well as showing it, so 81 gives 10 + 80 = 90 and 0 gives 10 + 1 = 11.
TEST_F(PromptsTest, PositionClampsATypingMove) {
    ed.viewCol = 10;
    ed.curCol = 81;
    showPosition(p.view());
    EXPECT_EQ(ed.curCol, 80);
    EXPECT_EQ(tp.text(25, 71, 10, 1), "   1   90 ");
    ed.curCol = 0;
    showPosition(p.view());
    EXPECT_EQ(ed.curCol, 1);
    EXPECT_EQ(tp.text(25, 71, 10, 2), "   1   11 ");
}

TEST_F(PromptsTest, StatusBarLayout) {
    ed.curRow = 2;
    ed.curCol = 7;
    showPrompt(p.view(), PromptId::StatusBar);
    const std::string row25 = tp.text(25, 1, 80, 1);
    // The title and two blanks fill columns 1 to 14, the mode tag 16 to 23 and the width 25 to 37,
    // so the bars fall on columns 15, 24 and 38.
    EXPECT_EQ(row25.substr(0, 38), "FORM1   .FM_  \xDB MASTER \xDB 132 Columns \xDB");
    EXPECT_EQ(row25.substr(38, 31), "  " + ed.style.name + std::string(5, ' '));
    EXPECT_EQ(ed.style.name, "Double Width  Underline ");
    EXPECT_EQ(row25.substr(69), "\xDB   2    7 ");
    EXPECT_EQ(tp.text(24, 15, 1, 1), "\xDB");
    EXPECT_EQ(tp.text(24, 24, 1, 1), "\xDB");
    EXPECT_EQ(tp.text(24, 38, 1, 1), "\xDB");
    EXPECT_EQ(tp.text(24, 70, 1, 1), "\xDB");
    EXPECT_EQ(tp.attr(25, 1, 1), 12);
    EXPECT_EQ(tp.attr(25, 16, 1), 12);
    EXPECT_EQ(tp.attr(25, 26, 1), 3);  // the width figure
    EXPECT_EQ(tp.attr(25, 30, 1), 9);  // " Columns "
    EXPECT_EQ(tp.attr(25, 15, 1), 8);
    EXPECT_EQ(tp.attr(25, 41, 1), 14);  // the style name as a sample
    EXPECT_EQ(tp.attr(25, 39, 1) & 0x70, 0);
    EXPECT_TRUE(statusPagesAlike());
    EXPECT_EQ(p.screen.cursorRow(), 2);
    EXPECT_EQ(p.screen.cursorColumn(), 7);

    p.formMode = FormMode::FillIn;
    p.doc.title = "FORM1   .FMS";
    showPrompt(p.view(), PromptId::StatusBar);
    // The literal is in two parts because F is a hex digit: written together, the escape for the
    // bar would take in the F of Fill.
    EXPECT_EQ(tp.text(25, 1, 24, 1),
              "FORM1   .FMS  \xDB"
              "Fill In \xDB");
    EXPECT_EQ(tp.attr(25, 1, 1), 9);
    EXPECT_EQ(tp.attr(25, 16, 2), 9);
}

TEST_F(PromptsTest, StatusBarWithTheCharacterSet) {
    ed.tools.charSetShown = true;
    ed.tools.charSetNumber = 2;  // codes 18 to 26 and 0
    showPrompt(p.view(), PromptId::StatusBar);
    // The set takes the 22 columns between the bars at 15 and 38 on both rows, over the mode tag,
    // the bar at 24 and the width. Place n stands at column 15 + 2n, so the first is at 17 and the
    // tenth at 35.
    EXPECT_EQ(tp.text(24, 16, 22, 1), " 1 2 3 4 5 6 7 8 9 10 ");
    EXPECT_EQ(tp.attr(24, 16, 1), 0x60);
    EXPECT_EQ(tp.text(25, 16, 22, 1), " \x12 \x13 \x14 \x15 \x16 \x17 \x18 \x19 \x1A \x1B  ");
    EXPECT_EQ(tp.attr(25, 17, 1), 8);  // the plain printer prints no control codes
    EXPECT_EQ(tp.attr(25, 35, 1), 8);
    EXPECT_TRUE(statusPagesAlike());

    // A printer that prints codes 19 to 27: those are cyan, 18 stays grey,
    // and the tenth place (27 for code 0) is cyan.
    p.printerProfile.glyphLow = 19;
    p.printerProfile.glyphHigh = 27;
    showPrompt(p.view(), PromptId::StatusBar);
    EXPECT_EQ(tp.attr(25, 17, 1), 8);
    EXPECT_EQ(tp.attr(25, 19, 1), 3);
    // Column 19 shows code 19 and column 35 code 27, so both ends of the range count as printed.
    EXPECT_EQ(tp.attr(25, 35, 1), 3);

    // Code 176 lies outside 19 to 27 and is still cyan: the range only decides about control
    // codes.
    ed.tools.charSetNumber = 3;  // codes 176 and up
    showPrompt(p.view(), PromptId::StatusBar);
    EXPECT_EQ(tp.attr(25, 17, 1), 3);
}

TEST_F(PromptsTest, CurrentBarChoosesItsLayout) {
    showPrompt(p.view(), PromptId::StatusBar);
    const std::string before = tp.text(25, 1, 80, 1);
    ed.gridMode = true;
    showPrompt(p.view(), PromptId::CurrentBar);
    EXPECT_EQ(tp.text(25, 1, 11, 1), " DRAW GRID ");
    // Grid mode goes off before an area phase goes on, so each condition is tried alone and the
    // test says nothing of which would win.
    ed.gridMode = false;
    ed.area.phase = AreaPhase::Highlighting;
    ed.area.operation = AreaOperation::Copy;
    showPrompt(p.view(), PromptId::CurrentBar);
    EXPECT_EQ(tp.text(25, 1, 6, 1), " COPY ");
    ed.area.phase = AreaPhase::None;
    showPrompt(p.view(), PromptId::CurrentBar);
    EXPECT_EQ(tp.text(25, 1, 38, 1), before.substr(0, 38));
    EXPECT_EQ(tp.text(25, 1, 80, 1), tp.text(25, 1, 80, 2));
}

// Row 25 texts of the tool prompts, from `col` to column 69.
struct ToolPrompt {
    // Becomes the last part of the test's name, where gtest takes only letters, digits and
    // underscores, and must be unique.
    const char* name;
    PromptId id;
    AreaPhase phase;
    AreaOperation op;
    bool duplicate;
    int col;
    const char* text;
    int nameAttr;  // attribute of the cell at `col`
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from PromptsTest.
class ToolPrompts : public PromptsTest, public ::testing::WithParamInterface<ToolPrompt> {};

TEST_P(ToolPrompts, Row25) {
    const ToolPrompt& t = GetParam();
    ed.area.phase = t.phase;
    ed.area.operation = t.op;
    ed.duplicateMode = t.duplicate;
    // Only the grid row expects Double, so the line and grid layouts together show that the word
    // is taken from the line kind.
    ed.tools.line.kind = t.id == PromptId::DrawGrid ? LineKind::Double : LineKind::Single;
    ed.tools.refusalTool = " FILL AREA";
    ed.style.setCode(2);
    showPrompt(p.view(), PromptId::StatusBar);
    const std::string positionBefore = tp.text(25, 70, 11, 1);
    tp.keys("Space");
    tp.run([&] { showPrompt(p.view(), t.id); });
    const std::string text = t.text;
    EXPECT_EQ(tp.text(25, t.col, static_cast<int>(text.size()), 1), text);
    EXPECT_EQ(tp.attr(25, t.col, 1), t.nameAttr);
    // Every layout leaves the separator at column 70 and the position alone.
    EXPECT_EQ(tp.text(25, 70, 11, 1), positionBefore);
    // The refusal writes the editor page only; every other prompt both pages.
    if (t.id != PromptId::DoubleWidthRefusal) {
        EXPECT_TRUE(statusPagesAlike());
    }
}

// The Target row skips columns 1 to 6, where CurrentBarChoosesItsLayout finds the name COPY, so
// its nameAttr 0x60 is the colour of the instruction and not of a tool name.
const ToolPrompt toolPrompts[] = {
    {"MoveHighlight", PromptId::AreaSelection, AreaPhase::Highlighting, AreaOperation::Move, false,
     1, " MOVE      Highlight Source Area     \xDD      End  When Finished       ", 0x4A},
    {"EraseHighlight", PromptId::AreaSelection, AreaPhase::Highlighting, AreaOperation::Erase,
     false, 1, " ERASE    Highlight Area to Erase    \xDD      End  When Finished       ", 0x4A},
    {"Target", PromptId::AreaSelection, AreaPhase::PlacingTarget, AreaOperation::Copy, false, 7,
     " Locate Top Left of Target \xDD Press Insert \xDD End When Finished  ", 0x60},
    {"DrawLines", PromptId::LineTool, AreaPhase::None, AreaOperation::None, false, 1,
     " DRAW LINES   Single  Lines \xDD E - Erase \xDD P - Pause \xDD  R - Resume    ", 0x4A},
    {"Duplicate", PromptId::LineTool, AreaPhase::None, AreaOperation::None, true, 1,
     " DUPLICATE    Character  A  \xDD E - Erase \xDD P - Pause \xDD  R - Resume    ", 0x4A},
    {"FillArea", PromptId::FillArea, AreaPhase::None, AreaOperation::None, false, 1,
     " FILL AREA  Character  A   \xDD Highlight Area to Fill \xDD Then Press End ", 0x4A},
    {"DrawGrid", PromptId::DrawGrid, AreaPhase::None, AreaOperation::None, false, 1,
     " DRAW GRID   Double  Lines \xDD Define Coordinates \xDD End  When Finished ", 0x4A},
    {"Refusal", PromptId::DoubleWidthRefusal, AreaPhase::None, AreaOperation::None, false, 1,
     " FILL AREA   Not Allowed With  DOUBLE WIDTH      Any Key to Continue", 0x4B},
    {"SetTabs", PromptId::SetTabs, AreaPhase::None, AreaOperation::None, false, 1,
     " SET TABS   Any Letter Key to Set or Clear  \xDD  Ctrl-Z  Clear All     ", 0x4A},
};

INSTANTIATE_TEST_SUITE_P(Layouts, ToolPrompts, ::testing::ValuesIn(toolPrompts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PromptsTest, ToolPromptColours) {
    ed.duplicateMode = true;
    ed.currentChar = CurrentChar{'A', 14};
    ed.style.setCode(14);
    ed.tools.eraseLit = true;
    showPrompt(p.view(), PromptId::LineTool);
    EXPECT_EQ(tp.attr(25, 26, 1), 14);  // the character in its own style
    EXPECT_EQ(tp.attr(25, 25, 1) & 0x70, 0);
    // The text puts Erase at column 35 and Pause at 47; eraseLit raises the foreground of the
    // first from 0 to 14 on the same background 6.
    EXPECT_EQ(tp.attr(25, 35, 1), 0x6E);  // "Erase " highlighted
    EXPECT_EQ(tp.attr(25, 47, 1), 0x60);  // "Pause " not
    EXPECT_EQ(p.screen.cursorRow(), 25);
    EXPECT_EQ(p.screen.cursorColumn(), 70);

    ed.area.phase = AreaPhase::Highlighting;
    ed.area.operation = AreaOperation::Move;
    showPrompt(p.view(), PromptId::AreaSelection);
    EXPECT_EQ(tp.attr(25, 39, 1), 0x6A);  // " End" in 10 on 6
}

TEST_F(PromptsTest, RefusalClearsTheToolFlagsAndTakesAKey) {
    ed.duplicateMode = true;
    ed.fillActive = true;
    tp.keys("\"q\"");
    tp.run([&] { tp.await(refuseDoubleWidth(p.view())); });
    EXPECT_EQ(tp.takeTones(), "error");
    EXPECT_FALSE(ed.duplicateMode);
    EXPECT_FALSE(ed.fillActive);
    // The refusal has to take the key itself, or the q would still be waiting for the next reader.
    EXPECT_EQ(tp.unreadKeys(), 0u);
}

TEST_F(PromptsTest, GreyBars) {
    showPrompt(p.view(), PromptId::StatusBar);
    // From column 16 with nothing extra the bar is 22 cells, 16 to 37, which keeps the separators
    // at 15 and 38.
    ed.tools.greyBarStart = 16;
    ed.tools.greyBarExtra = 0;
    showPrompt(p.view(), PromptId::GreyBarSegment);
    for (int page : {1, 2}) {
        EXPECT_EQ(tp.text(24, 16, 22, page), std::string(22, '\xDF'));
        EXPECT_EQ(tp.attr(24, 16, page), 8);
        EXPECT_EQ(tp.text(24, 15, 1, page), "\xDB");
        EXPECT_EQ(tp.text(24, 38, 1, page), "\xDB");
    }
    EXPECT_EQ(p.screen.cursorRow(), 24);

    // The line tool's bar covers 24 columns from 15; in DUPLICATE with a
    // double-width style only the bar is drawn.
    const std::string row25 = tp.text(25, 1, 80, 1);
    const std::string beyond = tp.text(24, 39, 1, 1);
    ed.duplicateMode = true;
    ed.style.setCode(6);
    showPrompt(p.view(), PromptId::LineToolWithBar);
    EXPECT_EQ(tp.text(24, 15, 24, 1), std::string(24, '\xDF'));
    EXPECT_EQ(tp.text(24, 39, 1, 1), beyond);
    EXPECT_EQ(tp.text(25, 1, 80, 1), row25);
    // The line tool's bar is two cells longer than the plain segment; the extra must be 0 again
    // when it is done.
    EXPECT_EQ(ed.tools.greyBarExtra, 0);

    // Both editor pages get the separator even with the shell as work page, and workPage then
    // settles the page left active and visible. SetUp chose the editor page, so Shell can only
    // come from here.
    p.workPage = ScreenPage::Shell;
    showPrompt(p.view(), PromptId::GreySeparator);
    for (int page : {1, 2}) {
        EXPECT_EQ(tp.text(24, 1, 80, page), std::string(80, '\xDF'));
        EXPECT_EQ(tp.attr(24, 80, page), 8);
    }
    EXPECT_EQ(p.screen.visiblePage(), ScreenPage::Shell);
    EXPECT_EQ(p.screen.activePage(), ScreenPage::Shell);
}

}  // namespace
}  // namespace kestra::test
