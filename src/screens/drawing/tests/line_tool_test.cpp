// DRAW LINES and DUPLICATE through the whole program: the drawing step with
// its junctions, the modes, continuous lines, the pick-up, the view scroll,
// the refusal in a double-width style, filling in, and leaving by a tool key.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "screens/drawing/tests/tool_session.h"

namespace kestra {
namespace {

using test::times;
using test::to;
using test::ToolSession;

// Columns of the mode line's labels on row 25.
constexpr int EraseLabelColumn = 35, PauseLabelColumn = 47;
constexpr uint8_t LitLabel = 0x6E, UnlitLabel = 0x60;  // yellow / black on brown

TEST(LineTool, ThreeRightsFromColumnTenDrawAHorizontalLine) {
    ToolSession s;
    s.design(to(5, 10) + "C-F5 Right Right Right");
    EXPECT_EQ(s.cells(5, 10, 4), "─── ");
    for (int col = 10; col <= 12; ++col) {
        EXPECT_EQ(s.doc.style(5, col), LineStyle) << col;
        EXPECT_EQ(s.doc.kind(5, col), FieldKind::MasterText) << col;
    }
    EXPECT_EQ(s.doc.kind(5, 13), FieldKind::Blank);
    EXPECT_EQ(s.doc.rowLength[5], 12);
    EXPECT_EQ(s.ed.formRow(), 5);
    EXPECT_EQ(s.ed.formCol(), 13);
    EXPECT_TRUE(s.doc.modified());
    EXPECT_EQ(s.screenText(25, 1, 28), " DRAW LINES   Single  Lines ");
    std::string greyBar;
    for (int i = 0; i < 24; ++i) greyBar += "▀";
    EXPECT_EQ(s.screenText(24, 15, 24), greyBar);
    EXPECT_EQ(s.tp.attr(24, 15), 0x08);
    EXPECT_TRUE(test::editorPagesShowForm(s.view));
    EXPECT_EQ(s.tp.takeTones(), "error");  // the empty directory's listing only
}

// Each case builds lines around a cell with the tools and the editor's own
// moves, then takes one step from that cell.
struct JunctionCase {
    const char* name;
    std::string script;
    int row, col;              // the cell of the last step
    const char* expected;      // what it holds afterwards
    int cursorRow, cursorCol;  // where the cursor is afterwards
};

void PrintTo(const JunctionCase& c, std::ostream* os) {
    *os << c.name;
}

class Junctions : public ::testing::TestWithParam<JunctionCase> {};

TEST_P(Junctions, JoinTheLinesAround) {
    ToolSession s;
    const JunctionCase& c = GetParam();
    s.design(c.script);
    EXPECT_EQ(s.cells(c.row, c.col, 1), c.expected);
    EXPECT_EQ(s.ed.formRow(), c.cursorRow);
    EXPECT_EQ(s.ed.formCol(), c.cursorCol);
    EXPECT_EQ(s.tp.takeTones(), "error");  // no tone of the tool's own
    EXPECT_TRUE(test::editorPagesShowForm(s.view));
}

const JunctionCase junctionCases[] = {
    // A horizontal line ending at column 12; Down from the blank cell after it.
    {"CornerOntoALine", to(5, 10) + "C-F5 Right Right Right Down", 5, 13, "┐", 6, 13},
    // The same with a single vertical line arriving from above.
    {"TeeOntoALine",
     to(2, 13) + "C-F5 Down Down Down Escape Left Left Left C-F5 Right Right Right Down", 5, 13,
     "┤", 6, 13},
    // A double line on the left, a single one on the right: Up in Single
    // has no junction, so nothing is drawn and the cursor stays.
    {"NoJunctionBetweenDoubleAndSingle",
     to(5, 10) + "C-F5 D Right Right Escape Right C-F5 S Right Escape Left Left C-F5 Up", 5, 12,
     " ", 5, 12},
    // Double lines meeting Double: a corner onto a double line.
    {"DoubleCorner", to(5, 10) + "C-F5 D Right Right Down", 5, 12, "╗", 6, 12},
};

INSTANTIATE_TEST_SUITE_P(Steps, Junctions, ::testing::ValuesIn(junctionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineTool, EraseWritesBlanksAndPauseMovesWithoutDrawing) {
    ToolSession s;
    s.design(to(5, 10) + "C-F5 Right Right Right Right E Left Left");
    EXPECT_EQ(s.cells(5, 10, 5), "───  ");
    for (int col : {13, 14}) {
        EXPECT_EQ(s.doc.style(5, col), LineStyle) << col;
        EXPECT_EQ(s.doc.kind(5, col), FieldKind::Blank) << col;
    }
    EXPECT_EQ(s.ed.formCol(), 12);
    EXPECT_EQ(s.tp.attr(25, EraseLabelColumn), LitLabel);
    EXPECT_EQ(s.tp.attr(25, PauseLabelColumn), UnlitLabel);

    // Pause: the editor's moves (arrows, Tab, Enter) and nothing drawn.
    ToolSession paused;
    paused.design(to(5, 10) + "C-F5 Right P Right Right Down Tab Enter Up");
    EXPECT_EQ(paused.cells(5, 10, 3), "─  ");
    EXPECT_EQ(paused.cells(6, 12, 9), std::string(9, ' '));
    EXPECT_EQ(paused.ed.formRow(), 6);
    EXPECT_EQ(paused.ed.formCol(), 1);
    EXPECT_EQ(paused.tp.attr(25, EraseLabelColumn), UnlitLabel);
    EXPECT_EQ(paused.tp.attr(25, PauseLabelColumn), LitLabel);

    // Outside Pause, Tab and Enter do nothing.
    ToolSession drawing;
    drawing.design(to(5, 10) + "C-F5 Right Tab Enter Right");
    EXPECT_EQ(drawing.cells(5, 10, 3), "── ");
    EXPECT_EQ(drawing.ed.formRow(), 5);
    EXPECT_EQ(drawing.ed.formCol(), 12);

    // Resume draws again, with both labels dark.
    ToolSession resumed;
    resumed.design(to(5, 10) + "C-F5 P Down R Right");
    EXPECT_EQ(resumed.cells(6, 10, 2), "─ ");
    EXPECT_EQ(resumed.tp.attr(25, EraseLabelColumn), UnlitLabel);
    EXPECT_EQ(resumed.tp.attr(25, PauseLabelColumn), UnlitLabel);
}

TEST(LineTool, ShiftRightRunsToTheNextCharacterAndTheCursorStays) {
    ToolSession s;
    s.design(to(5, 20) + "\"X\" " + times("Left", 11) + "C-F5 S-Right");
    EXPECT_EQ(s.cells(5, 10, 11), "──────────X");
    for (int col = 10; col <= 19; ++col) EXPECT_EQ(s.doc.style(5, col), LineStyle) << col;
    EXPECT_EQ(s.doc.kind(5, 15), FieldKind::MasterText);
    EXPECT_EQ(s.ed.formCol(), 10);
    EXPECT_TRUE(test::editorPagesShowForm(s.view));

    // Down to the form's last row, that row included; in Double.
    ToolSession down;
    down.design(to(20, 3) + "C-F5 D S-Down");
    for (int row = 20; row <= FormRows; ++row) ASSERT_EQ(down.cells(row, 3, 1), "║") << row;
    EXPECT_EQ(down.ed.formRow(), 20);
}

TEST(LineTool, EndDrawsOnTheCursorCellOnly) {
    ToolSession s;
    // DRAW LINES in Draw mode has no junction without a direction.
    s.design(to(5, 10) + "C-F5 End");
    EXPECT_EQ(s.cells(5, 10, 1), " ");
    EXPECT_FALSE(s.doc.kind(5, 10) == FieldKind::MasterText);

    ToolSession erase;
    erase.design(to(5, 10) + "\"AB\" Left Left C-F5 E End");
    EXPECT_EQ(erase.cells(5, 10, 2), " B");
    EXPECT_EQ(erase.ed.formCol(), 10);

    ToolSession stamp;
    stamp.design(to(5, 10) + "C-F6 End");
    EXPECT_EQ(stamp.doc.ch(5, 10), 1);  // the starting character, in Normal
    EXPECT_EQ(stamp.doc.style(5, 10), NormalStyle);
    EXPECT_EQ(stamp.ed.formCol(), 10);
}

TEST(LineTool, DuplicateStampsThePickedUpCharacterInItsStyle) {
    ToolSession s;
    // The starting character: code 1 in Normal, shown on the mode line.
    s.design(to(5, 10) + "C-F6 Right Right");
    EXPECT_EQ(s.doc.ch(5, 10), 1);
    EXPECT_EQ(s.doc.ch(5, 11), 1);
    EXPECT_EQ(s.doc.style(5, 11), NormalStyle);
    EXPECT_EQ(s.screenText(25, 1, 28), " DUPLICATE    Character  ☺  ");
    EXPECT_EQ(s.tp.attr(25, 26), 0x02);

    // An "A" in Double Width underlined (style 14) picked up in Pause.
    ToolSession picked;
    picked.design(to(3, 5) + "M-w M-u \"A\" M-n Left C-F6 P S-Enter R Down Right Right");
    EXPECT_EQ(picked.tp.takeTones(), "error pickup");
    EXPECT_EQ(picked.ed.currentChar.ch, 'A');
    EXPECT_EQ(picked.ed.currentChar.style, 14);
    for (int col = 5; col <= 6; ++col) {
        EXPECT_EQ(picked.doc.ch(4, col), 'A') << col;
        EXPECT_EQ(picked.doc.style(4, col), 14) << col;
    }
    EXPECT_EQ(picked.tp.ch(25, 26), 'A');
    EXPECT_EQ(picked.tp.attr(25, 26), 14);

    // Esc: the editor's colours again, the status bar back, the form marked.
    ToolSession left;
    left.design(to(3, 5) + "M-w M-u \"A\" M-n Left C-F6 P S-Enter Escape");
    EXPECT_EQ(left.ed.style.code(), NormalStyle);
    EXPECT_EQ(left.screenText(25, 1, 8), "New Form");
    EXPECT_EQ(left.tp.attr(25, 41), NormalStyle);  // the style sample
    EXPECT_FALSE(left.ed.duplicateMode);
    EXPECT_TRUE(left.doc.modified());
}

TEST(LineTool, StepsAtTheEdgeOfTheViewScrollIt) {
    ToolSession s;
    // Right at screen column 80 of a 132-column form.
    s.design("C-F5 " + times("Right", 80), 132);
    EXPECT_EQ(s.ed.viewCol, 1);
    EXPECT_EQ(s.ed.curCol, 80);
    EXPECT_EQ(s.ed.formCol(), 81);
    EXPECT_EQ(s.doc.ch(1, 80), 196);
    EXPECT_EQ(s.doc.ch(1, 81), BlankChar);
    EXPECT_TRUE(test::editorPagesShowForm(s.view));

    // Down at screen row 23 moves the view one row; Left at screen column 1
    // with the view moved right moves it back.
    ToolSession down;
    down.design("Right C-F5 " + times("Down", 23), 132);
    EXPECT_EQ(down.ed.viewRow, 1);
    EXPECT_EQ(down.ed.curRow, 23);
    EXPECT_EQ(down.cells(23, 2, 1), "│");
    EXPECT_TRUE(test::editorPagesShowForm(down.view));

    ToolSession left;
    left.design("C-Right C-F5 Left", 132);
    EXPECT_EQ(left.ed.viewCol, 51);
    EXPECT_EQ(left.ed.curCol, 1);
    EXPECT_EQ(left.cells(1, 53, 1), "─");
    EXPECT_TRUE(test::editorPagesShowForm(left.view));
}

// Ctrl+F5 and Ctrl+F6 in a double-width style: the notice, and after any
// key the status bar again with nothing drawn.
TEST(LineTool, DoubleWidthStylesRefuseBothTools) {
    for (const char* style : {"M-w", "M-x"})
        for (const char* tool : {"C-F5", "C-F6"}) {
            const std::string keys = std::string(style) + " " + tool;
            ToolSession s;
            s.design(keys);
            EXPECT_EQ(s.tp.takeTones(), "error error") << keys;
            EXPECT_EQ(s.tp.row(25).substr(0, 10), " DUPLICATE") << keys;
            EXPECT_EQ(s.tp.text(25, 11, 58),
                      "   Not Allowed With  DOUBLE WIDTH      Any Key to Continue")
                << keys;
            EXPECT_EQ(s.tp.attr(25, 1), 0x4B) << keys;

            ToolSession after;
            after.design(keys + " Right Right");
            EXPECT_EQ(after.screenText(25, 1, 8), "New Form") << keys;
            EXPECT_EQ(after.cells(1, 1, 2), "  ") << keys;
            EXPECT_EQ(after.ed.formCol(), 2) << keys;  // the first Right was the "any key"
            EXPECT_FALSE(after.ed.duplicateMode) << keys;
        }
}

TEST(LineTool, FillingInProtectsTheMasterAndIgnoresItsLines) {
    ToolSession s;
    FormDocument form;
    form.setWidth(FormDocument::widthChoiceFor(80));
    const auto master = [&](int row, int col, uint16_t ch) {
        form.ch(row, col) = ch;
        form.style(row, col) = LineStyle;
        form.kind(row, col) = FieldKind::MasterText;
    };
    for (int col = 10; col <= 12; ++col) master(5, col, static_cast<uint16_t>('A' + col - 10));
    master(4, 20, 179);  // a master │ above (5, 20)
    form.recomputeRowLengths();

    // Onto the master's text: the cursor comes back; on it: the error tone.
    s.fillIn(form, to(5, 9) + "C-F5 Right");
    EXPECT_EQ(s.cells(5, 9, 4), "─ABC");
    EXPECT_EQ(s.doc.kind(5, 9), FieldKind::FilledIn);
    EXPECT_EQ(s.ed.formCol(), 9);
    EXPECT_EQ(s.tp.takeTones(), "");

    ToolSession onText;
    onText.fillIn(form, to(5, 9) + "C-F5 P Right R Right");
    EXPECT_EQ(onText.cells(5, 10, 1), "A");
    EXPECT_EQ(onText.ed.formCol(), 10);
    EXPECT_EQ(onText.tp.takeTones(), "error");

    // The master's │ above does not link: a plain ─, not └.
    ToolSession beside;
    beside.fillIn(form, to(5, 20) + "C-F5 Right");
    EXPECT_EQ(beside.cells(5, 20, 1), "─");
    EXPECT_EQ(beside.doc.kind(5, 20), FieldKind::FilledIn);
}

// The line kind outlives the tool, until the editor opens the next form.
TEST(LineTool, LineKindIsSingleAgainInTheNextForm) {
    ToolSession s;
    s.design("C-F5 D Escape C-F5");
    EXPECT_EQ(s.screenText(25, 1, 20), " DRAW LINES   Double");
    ToolSession next;
    next.design("C-F5 D Escape Escape q n Enter Enter C-F5");  // New Master again
    EXPECT_EQ(next.screenText(25, 1, 20), " DRAW LINES   Single");
    EXPECT_EQ(next.ed.tools.line.boxes()[BoxRole::Horizontal], 196);
}

// A tool key inside a tool ends it and starts that tool at once.
TEST(LineTool, AToolKeyLeavesForThatTool) {
    ToolSession s;
    s.design(to(5, 10) + "C-F5 Right C-F6 Right");
    EXPECT_EQ(s.cells(5, 10, 2), "─☺");
    EXPECT_TRUE(s.ed.duplicateMode);
    EXPECT_EQ(s.screenText(25, 1, 12), " DUPLICATE  ");

    // DRAW GRID from DRAW LINES starts with its marker on the cursor cell.
    ToolSession grid;
    grid.design(to(5, 10) + "C-F5 Right C-F4");
    EXPECT_EQ(grid.cells(5, 11, 1), "*");
    EXPECT_TRUE(grid.ed.gridMode);
    EXPECT_EQ(grid.screenText(25, 1, 11), " DRAW GRID ");
    EXPECT_EQ(grid.ed.style.code(), NormalStyle);
}

// Alt+H in each tool shows its own help topic; Esc returns to the tool.
TEST(LineTool, HelpShowsTheToolsTopic) {
    const struct {
        const char* tool;
        const char* title;
        const char* back;  // the tool's prompt on row 25 afterwards
    } cases[] = {
        {"C-F5", "DRAW LINES", " DRAW LINES "},
        {"C-F6", "DUPLICATE", " DUPLICATE  "},
        {"C-F4", "DRAW GRID", " DRAW GRID "},
    };
    for (const auto& c : cases) {
        ToolSession s;
        s.design(std::string(c.tool) + " M-h");
        EXPECT_EQ(s.tp.text(1, 3, 30, 3).find(c.title), 16u) << c.tool;
        ToolSession back;
        back.design(std::string(c.tool) + " M-h Escape");
        EXPECT_EQ(back.view.screen.visiblePage(), ScreenPage::Editor) << c.tool;
        EXPECT_EQ(back.screenText(25, 1, static_cast<int>(std::string(c.back).size())), c.back)
            << c.tool;
    }
}

}  // namespace
}  // namespace kestra
