// DRAW GRID through the whole program: defining the coordinates with
// markers, the table End draws in both line kinds, Esc, the moves along the
// anchor row and down the left column with the view's edges, and the tool's
// absence while a form is filled in.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "models/form/grid.h"
#include "screens/drawing/tests/tool_session.h"

namespace kestra {
namespace {

using test::times;
using test::to;
using test::ToolSession;

constexpr uint8_t MarkerAttribute = 0x0F;  // white on black

struct TableRow {
    int row;
    const char* text;  // from the anchor column on
};

struct GridCase {
    const char* name;
    std::string keys;  // after Ctrl+F4 with the cursor on the anchor (2, 2)
    std::vector<TableRow> rows;
};

void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.name;
}

class Tables : public ::testing::TestWithParam<GridCase> {};

TEST_P(Tables, EndDrawsTheTableFromTheMarkers) {
    const GridCase& c = GetParam();
    ToolSession s;
    s.design(to(2, 2) + "C-F4 " + c.keys + " End");
    for (const TableRow& r : c.rows) {
        const int n = test::glyphCount(r.text);
        EXPECT_EQ(s.cells(r.row, 2, n), r.text) << "row " << r.row;
        for (int col = 2; col < 2 + n; ++col)
            if (s.doc.ch(r.row, col) != BlankChar) {
                EXPECT_EQ(s.doc.style(r.row, col), LineStyle) << r.row << "," << col;
                EXPECT_EQ(s.doc.kind(r.row, col), FieldKind::MasterText) << r.row << "," << col;
            }
    }
    EXPECT_FALSE(s.ed.gridMode);
    EXPECT_EQ(s.screenText(25, 1, 8), "New Form");
    EXPECT_TRUE(test::editorPagesShowForm(s.view));
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= 80; ++col)
            ASSERT_NE(s.doc.kind(row, col), FieldKind::GridMarker) << row << "," << col;
}

// Markers at columns 6 and 10 of row 2 and at rows 4 and 6 of column 2.
const std::string TwoByTwo =
    "Right Right Right \"*\" Right Right Right \"*\" Down Down \"*\" Down Down \"*\"";

const GridCase gridCases[] = {
    {"TwoByTwoSingle",
     TwoByTwo,
     {{2, "┌───┬───┐"}, {3, "│   │   │"}, {4, "├───┼───┤"}, {5, "│   │   │"}, {6, "└───┴───┘"}}},
    {"TwoByTwoDouble",
     "D " + TwoByTwo,
     {{2, "╔═══╦═══╗"}, {3, "║   ║   ║"}, {4, "╠═══╬═══╣"}, {5, "║   ║   ║"}, {6, "╚═══╩═══╝"}}},
    {"TopRowOnly", "Right Right \"*\" Right Right \"*\"", {{2, "┌──┬──┐"}, {3, "       "}}},
    {"OneCellSingle", "", {{2, "┌ "}, {3, "  "}}},
    {"OneCellDouble", "d", {{2, "╔ "}}},
    // Letters are markers; s and d change the line kind and leave none.
    {"LettersMarkAndSDChooseTheKind",
     "Right a s Right a d Down Down x",
     {{2, "╔═╦═╗"}, {3, "║ ║ ║"}, {4, "╚═╩═╝"}}},
};

INSTANTIATE_TEST_SUITE_P(Grids, Tables, ::testing::ValuesIn(gridCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GridTool, MarkersShowWhileTheCoordinatesAreDefined) {
    ToolSession s;
    s.design(to(5, 5) + "C-F4 Right a s d");
    for (int col : {5, 7}) {
        EXPECT_EQ(s.doc.ch(5, col), GridMarkerChar) << col;
        EXPECT_EQ(s.doc.style(5, col), GridMarkerStyle) << col;
        EXPECT_EQ(s.doc.kind(5, col), FieldKind::GridMarker) << col;
        EXPECT_EQ(s.tp.attr(5, col), MarkerAttribute) << col;
    }
    EXPECT_EQ(s.cells(5, 5, 5), "* *  ");
    EXPECT_EQ(s.ed.formCol(), 8);
    EXPECT_EQ(s.doc.rowLength[5], 7);
    EXPECT_EQ(s.screenText(25, 1, 19), " DRAW GRID   Double");
    EXPECT_EQ(s.tp.attr(25, 14), 0x6A);
    EXPECT_TRUE(test::editorPagesShowForm(s.view));

    // The space bar takes a marker away (a blank of style 0) and steps on.
    ToolSession blank;
    blank.design(to(5, 5) + "C-F4 a Left Space");
    EXPECT_EQ(blank.ed.formCol(), 7);
    EXPECT_EQ(blank.cells(5, 5, 3), "*  ");
    EXPECT_EQ(blank.doc.style(5, 6), 0);
    EXPECT_EQ(blank.doc.kind(5, 6), FieldKind::Blank);
}

TEST(GridTool, EscRemovesEveryMarkerAndTheTextUnderIt) {
    ToolSession s;
    s.design(to(5, 5) + "\"HELLO\" " + times("Left", 5) + "C-F4 Right x Down y Escape \"Z\"");
    EXPECT_EQ(s.cells(5, 5, 5), " E LO");
    EXPECT_EQ(s.cells(6, 5, 1), "Z");  // typed after the tool as text, not as a marker
    EXPECT_EQ(s.doc.kind(6, 5), FieldKind::MasterText);
    for (auto [row, col] : {std::pair{5, 5}, {5, 7}}) {
        EXPECT_EQ(s.doc.style(row, col), NormalStyle) << row << "," << col;
        EXPECT_EQ(s.doc.kind(row, col), FieldKind::Blank) << row << "," << col;
    }
    EXPECT_FALSE(s.ed.gridMode);
    EXPECT_EQ(s.screenText(25, 1, 8), "New Form");
    EXPECT_TRUE(test::editorPagesShowForm(s.view));

    // A tool key: the markers go as for Esc, then that tool starts.
    ToolSession lines;
    lines.design(to(5, 5) + "C-F4 Right x C-F5 Right");
    EXPECT_EQ(lines.cells(5, 5, 4), "   ─");
    EXPECT_FALSE(lines.ed.gridMode);
    EXPECT_EQ(lines.screenText(25, 1, 12), " DRAW LINES ");
}

// The moves of the coordinate definition; each case ends with End, so the
// table shows where the markers were.
struct MoveCase {
    const char* name;
    std::string keys;  // after Ctrl+F4 with the cursor on the anchor (4, 4)
    int cursorRow, cursorCol;
    std::vector<TableRow> rows;  // from column 4 on
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class Moves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(Moves, FollowTheAnchorRowAndTheLeftColumn) {
    const MoveCase& c = GetParam();
    ToolSession s;
    s.design(to(4, 4) + "C-F4 " + c.keys);
    EXPECT_EQ(s.ed.formRow(), c.cursorRow);
    EXPECT_EQ(s.ed.formCol(), c.cursorCol);
    ToolSession drawn;
    drawn.design(to(4, 4) + "C-F4 " + c.keys + " End");
    for (const TableRow& r : c.rows) {
        const int n = test::glyphCount(r.text);
        EXPECT_EQ(drawn.cells(r.row, 4, n), r.text) << "row " << r.row;
    }
}

const MoveCase moveCases[] = {
    // Left onto the anchor column goes down into the left column, and Up
    // from there comes back to the column right of the anchor.
    {"LeftOntoTheAnchorStepsDown", "Left", 5, 4, {{4, "┌ "}}},
    {"UpBackToTheAnchorRow", "Left \"*\" Up", 4, 5, {{4, "┌ "}, {5, "└ "}}},
    {"UpOnTheAnchorRowDoesNothing", "Up Up", 4, 5, {}},
    {"LeftInTheLeftColumnDoesNothing", "Down Left Left", 5, 4, {}},
    // Right from the left column: back to the anchor row.
    {"RightFromTheLeftColumn", "Down Down Right Right \"*\"", 4, 7, {{4, "┌─┐"}, {5, "   "}}},
    // Enter goes down like Down; Tab and Shift+Tab move 8 along the row,
    // Shift+Tab at most to the anchor column, then down.
    {"EnterTabAndShiftTab", "Enter Right Tab \"*\" BTab BTab", 5, 4, {{4, "┌────────┐"}}},
    // Backspace clears the cell left of the cursor, from two columns right
    // of the anchor on: the anchor's own marker stays.
    {"BackspaceRemovesAMarker", "\"*\" BSpace BSpace BSpace", 4, 5, {{4, "┌  "}}},
};

INSTANTIATE_TEST_SUITE_P(Definition, Moves, ::testing::ValuesIn(moveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GridTool, TheViewFollowsTheCoordinatesAtItsEdges) {
    // A marker in screen column 80 of a wide form: the view moves one
    // column first, so the cursor can step on.
    ToolSession s;
    s.design(to(1, 78) + "C-F4 Right \"*\"", 132);
    EXPECT_EQ(s.ed.viewCol, 1);
    EXPECT_EQ(s.ed.curCol, 80);
    EXPECT_EQ(s.ed.formCol(), 81);
    EXPECT_EQ(s.doc.kind(1, 80), FieldKind::GridMarker);
    EXPECT_EQ(s.tp.attr(1, 79), MarkerAttribute);
    EXPECT_TRUE(test::editorPagesShowForm(s.view));

    // Down with the anchor column left of the view: the view goes back to
    // the form's left edge.
    ToolSession back;
    back.design(to(1, 2) + "C-F4 " + times("Right", 79) + "Down", 132);
    EXPECT_EQ(back.ed.viewCol, 0);
    EXPECT_EQ(back.ed.formRow(), 2);
    EXPECT_EQ(back.ed.formCol(), 2);

    // A table longer than the view: the rows scrolled above it are drawn
    // into the form and shown by the next redraw.
    ToolSession tall;
    tall.design(to(2, 2) + "C-F4 Right \"*\" " + times("Down", 25) + "\"*\" End");
    EXPECT_EQ(tall.ed.viewRow, 4);
    EXPECT_EQ(tall.cells(2, 2, 3), "┌─┐");
    EXPECT_EQ(tall.cells(27, 2, 3), "└─┘");
    EXPECT_EQ(tall.screenText(1, 2, 3), "│ │");  // form row 5
    EXPECT_TRUE(test::editorPagesShowForm(tall.view));
    // Up the left column at screen row 1: just below the anchor row the
    // view moves one row more, so the anchor row shows above the cursor.
    ToolSession up;
    up.design(to(2, 2) + "C-F4 " + times("Down", 25) + times("Up", 24));
    EXPECT_EQ(up.ed.formRow(), 3);
    EXPECT_EQ(up.ed.viewRow, 1);
    EXPECT_EQ(up.ed.curRow, 2);
    EXPECT_TRUE(test::editorPagesShowForm(up.view));

    // Right from the left column with the anchor row above the view: the
    // view comes back to show the anchor row on screen row 1.
    ToolSession right;
    right.design(to(2, 2) + "C-F4 " + times("Down", 25) + "Right");
    EXPECT_EQ(right.ed.viewRow, 1);
    EXPECT_EQ(right.ed.curRow, 1);
    EXPECT_EQ(right.ed.formCol(), 3);
    EXPECT_TRUE(test::editorPagesShowForm(right.view));

    ToolSession tallUp;
    tallUp.design(to(2, 2) + "C-F4 Right \"*\" " + times("Down", 25) + "\"*\" End PgUp");
    EXPECT_EQ(tallUp.screenText(2, 2, 3), "┌─┐");
}

// The same table as a key script through the replay tool: what it prints
// of the screen, the cursor and the tones.
TEST(GridTool, ReplayPrintsTheTable) {
    test::TestProgram scratch("C:\\");
    scratch.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
    const std::string out = test::replay(
        scratch.root(), "Space Down Enter Enter " + to(2, 2) + "C-F4 " + TwoByTwo + " End",
        {"--drive", "C=" + scratch.root().string(), "--cd", "C:\\"});
    std::vector<std::string> lines;
    for (size_t from = 0, at; (at = out.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(out.substr(from, at - from));
    ASSERT_EQ(lines.size(), 29u) << out;
    EXPECT_EQ(lines[0], "== page 1 visible active");
    const char* table[] = {"┌───┬───┐", "│   │   │", "├───┼───┤", "│   │   │", "└───┴───┘"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lines[2 + i].substr(1, std::string(table[i]).size()), table[i]);
    EXPECT_EQ(lines[26], "== cursor 6 2 visible underline");
    EXPECT_EQ(lines[27], "== tones error");  // the empty directory's listing
    EXPECT_EQ(lines[28], "== end waiting");
}

TEST(GridTool, IgnoredWhileFillingIn) {
    FormDocument form;
    form.setWidth(FormDocument::widthChoiceFor(80));
    ToolSession s;
    s.fillIn(form, to(3, 3) + "C-F4 x");
    EXPECT_FALSE(s.ed.gridMode);
    EXPECT_EQ(s.cells(3, 3, 2), "x ");
    EXPECT_EQ(s.doc.kind(3, 3), FieldKind::FilledIn);
    EXPECT_EQ(s.screenText(25, 16, 8), "Fill In ");
}

}  // namespace
}  // namespace kestra
