// MOVE, COPY and ERASE through the editor: the highlighting with its
// rectangle following the cursor, the placing of the target, Too Far, the
// fill-in protection, the prompts and the pending tool key.
#include <string>
#include <vector>

#include "tests/support/editor_fixture.h"

namespace kestra::test {
namespace {

struct CellValue {
    uint16_t ch, style;
    FieldKind kind;
    bool operator==(const CellValue&) const = default;
};

// A key script that ends inside a tool leaves the tool's state as it was
// at that key, but cannot be carried on: every stage of a scenario is run
// again from a fresh form with the keys of the stages before it.
class AreaToolTest : public EditorTest {
  protected:
    // A blank form, and no area operation or tone left over from an
    // earlier stage.
    void start(int width = 80, FormMode mode = FormMode::NewMaster) {
        newForm(width, mode);
        ed.area = AreaSelection{};
        tp.takeTones();
    }

    CellValue cell(int row, int col) const {
        return {doc.ch(row, col), doc.style(row, col), doc.kind(row, col)};
    }
    static constexpr CellValue Cleared{BlankChar, NormalStyle, FieldKind::Blank};

    // A 3 x 3 block of the letters A to I in style 4 with its top-left at
    // (row, col).
    void letterBlock(int row, int col) {
        for (int r = 0; r < 3; ++r)
            put(row + r, col, std::string{char('A' + 3 * r), char('B' + 3 * r), char('C' + 3 * r)},
                4);
    }
    // No cell of the form is raised by a highlight any more.
    ::testing::AssertionResult noHighlightLeft() const {
        for (int row = 1; row <= FormRows; ++row)
            for (int col = 1; col <= doc.width; ++col)
                if (doc.style(row, col) >= HighlightRaise)
                    return ::testing::AssertionFailure() << "raised at " << row << "," << col;
        return ::testing::AssertionSuccess();
    }
    // Back in the editor: no area operation, the status bar on row 25.
    ::testing::AssertionResult backInTheEditor() const {
        if (ed.areaActive()) return ::testing::AssertionFailure() << "area still active";
        if (tp.text(25, 1, 14, 1) != doc.title)
            return ::testing::AssertionFailure() << "row 25: " << tp.text(25, 1, 40, 1);
        return pagesShowForm();
    }
};

TEST_F(AreaToolTest, OneCellMovedOneColumnRight) {
    start();
    put(3, 3, "Q", 20);
    at(0, 0, 3, 3);
    resume("C-F1 End Right IC End");
    EXPECT_EQ(cell(3, 3), Cleared);
    EXPECT_EQ(cell(3, 4), (CellValue{'Q', 20, FieldKind::MasterText}));
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(tp.takeTones(), "");
    EXPECT_TRUE(backInTheEditor());
    EXPECT_EQ(ed.formRow(), 3);
    EXPECT_EQ(ed.formCol(), 4);
}

// A 3 x 3 block moved one row and one column in each diagonal direction:
// the block stands shifted as it was, and the cells it uncovered are
// cleared.
TEST_F(AreaToolTest, OverlappingMoveInEveryDiagonalDirection) {
    struct Case {
        const char* to;  // keys from the anchor to the target
        int dr, dc;
    };
    for (const Case& c : {Case{"Down Right", 1, 1}, Case{"Down Left", 1, -1},
                          Case{"Up Right", -1, 1}, Case{"Up Left", -1, -1}}) {
        start();
        letterBlock(10, 10);
        at(0, 0, 10, 10);
        resume(std::string("C-F1 Right Right Down Down End ") + c.to + " IC End");
        for (int row = 8; row <= 14; ++row)
            for (int col = 8; col <= 14; ++col) {
                const int r = row - c.dr - 10, k = col - c.dc - 10;
                const bool inBlock = r >= 0 && r < 3 && k >= 0 && k < 3;
                const CellValue want = inBlock ? CellValue{static_cast<uint16_t>('A' + 3 * r + k),
                                                           4, FieldKind::MasterText}
                                               : Cleared;
                EXPECT_EQ(cell(row, col), want) << c.to << " at " << row << "," << col;
            }
        EXPECT_TRUE(noHighlightLeft()) << c.to;
        EXPECT_TRUE(backInTheEditor()) << c.to;
    }
}

// Each Insert copies the block from where its last copy stands: three
// overlapping copies of "xy" one column apart give "xxxxy"; copies from
// the first place would give "xxxx" once the first copy covered its "y".
TEST_F(AreaToolTest, CopyAtThreePlacesTakesEachCopyFromTheLastOne) {
    start();
    put(1, 1, "xy");
    at(0, 0, 1, 1);
    // Three more further down, apart: each a copy, the block staying put.
    resume("C-F2 Right End Right IC Right IC Right IC Down Down IC Down Down IC Down Down IC End");
    EXPECT_EQ(formText(1, 1, 6), "xxxxy ");
    for (int row : {3, 5, 7}) EXPECT_EQ(formText(row, 1, 6), "   xy ") << row;
    EXPECT_TRUE(backInTheEditor());
}

TEST_F(AreaToolTest, EraseOfAStyleSixCell) {
    start();
    put(5, 5, "W\xF9", 6);
    put(5, 7, "v", 14);
    at(0, 0, 5, 5);
    resume("C-F3 Right Right");
    // While highlighted a style 6 shows as 0 + 96 (brown background).
    EXPECT_EQ(doc.style(5, 5), 96);
    EXPECT_EQ(tp.attr(5, 5, 1), 96);
    EXPECT_EQ(doc.style(5, 7), 14 + 96);

    start();
    put(5, 5, "W\xF9", 6);
    put(5, 7, "v", 14);
    at(0, 0, 5, 5);
    resume("C-F3 Right Right End");
    for (int col = 5; col <= 7; ++col) EXPECT_EQ(cell(5, col), Cleared) << col;
    EXPECT_EQ(doc.rowLength[5], 7);
    EXPECT_TRUE(backInTheEditor());
}

// Esc releases the highlight: a style 6 cell keeps style 6, a style 0 cell
// comes back as 6, everything else as it was; nothing else changes.
TEST_F(AreaToolTest, EscReleasesTheHighlight) {
    start(132);
    put(4, 70, "W\xF9", 6);
    put(4, 72, "z", 0);
    put(5, 70, "abc", 2);
    at(0, 0, 4, 70);
    resume("C-F3 Right Right Right Down Escape");
    EXPECT_EQ(doc.style(4, 70), 6);
    EXPECT_EQ(doc.style(4, 71), 6);
    EXPECT_EQ(doc.style(4, 72), 6);
    EXPECT_EQ(doc.style(4, 73), NormalStyle);
    EXPECT_EQ(formText(5, 70, 3), "abc");
    EXPECT_EQ(doc.style(5, 70), NormalStyle);
    EXPECT_TRUE(noHighlightLeft());
    EXPECT_TRUE(backInTheEditor());
    EXPECT_EQ(ed.formRow(), 4);
    EXPECT_EQ(ed.formCol(), 70);
}

// The rectangle grows right and down only; the view scrolls with the
// cursor at the screen edge and comes back to the anchor on End; Enter
// moves the cursor without the rectangle, and a later arrow takes in
// every row passed.
TEST_F(AreaToolTest, HighlightingFollowsTheCursorOnly) {
    // The anchor at form (23, 79), screen (23, 79).
    const auto run = [&](const std::string& keys) {
        start(132);
        at(0, 0, 23, 79);
        resume("C-F1 " + keys);
    };
    run("Up Left PgDn");
    EXPECT_EQ(ed.area.rect, (CellRect{23, 79, 23, 79}));
    EXPECT_EQ(ed.viewRow, 0);
    EXPECT_EQ(ed.formRow(), 23);
    EXPECT_EQ(ed.formCol(), 79);

    run("Right Right Down");
    EXPECT_EQ(ed.area.rect, (CellRect{23, 79, 24, 81}));
    EXPECT_EQ(ed.viewRow, 1);
    EXPECT_EQ(ed.viewCol, 1);
    EXPECT_TRUE(pagesShowForm());

    // Enter: column 1 of the next row; the rectangle stays until the next
    // arrow, which takes in both rows.
    run("Right Right Down Enter");
    EXPECT_EQ(ed.area.rect, (CellRect{23, 79, 24, 81}));
    run("Right Right Down Enter Down");
    EXPECT_EQ(ed.area.rect, (CellRect{23, 79, 26, 81}));
    for (int row = 23; row <= 26; ++row)
        for (int col = 79; col <= 81; ++col)
            EXPECT_EQ(doc.style(row, col), NormalStyle + HighlightRaise) << row << "," << col;
    EXPECT_TRUE(pagesShowForm());

    run("Right Right Down Enter Down Escape");
    EXPECT_TRUE(noHighlightLeft());
    EXPECT_EQ(ed.viewRow, 0);
    EXPECT_EQ(ed.viewCol, 0);
    EXPECT_EQ(ed.curRow, 23);
    EXPECT_EQ(ed.curCol, 79);
    EXPECT_TRUE(backInTheEditor());
}

TEST_F(AreaToolTest, TooFarDownAndRight) {
    struct Case {
        const char* to;
        const char* word;
    };
    for (const Case& c :
         {Case{"Down", "Down "}, Case{"Right", "Right"}, Case{"Down Right", "Down "}}) {
        const auto run = [&](const std::string& after) {
            start();
            letterBlock(61, 78);  // rows 61-63, columns 78-80
            at(40, 0, 21, 78);
            resume(std::string("C-F1 Right Right Down Down End ") + c.to + " IC" + after);
        };
        run("");
        EXPECT_EQ(tp.takeTones(), "error") << c.to;
        EXPECT_EQ(tp.text(25, 7, 63, 1), "   Too Far  " + std::string(c.word) +
                                             "   Any Key to Continue" + std::string(24, ' '))
            << c.to;
        EXPECT_EQ(tp.attr(25, 10, 1), 4);  // red on black
        EXPECT_EQ(tp.attr(25, 30, 1), 3);  // cyan on black

        // Any key: the placing prompt again, nothing moved.
        run(" \"k\"");
        EXPECT_EQ(tp.text(25, 7, 27, 1), " Locate Top Left of Target ") << c.to;
        EXPECT_EQ(formText(61, 78, 3), "ABC") << c.to;
        EXPECT_EQ(formText(63, 78, 3), "GHI") << c.to;
        EXPECT_EQ(doc.ch(62, 81), BlankChar);
        EXPECT_EQ(ed.area.rect, (CellRect{61, 78, 63, 80}));
        EXPECT_EQ(ed.area.phase, AreaPhase::PlacingTarget);

        run(" \"k\" End");
        EXPECT_TRUE(backInTheEditor());
        EXPECT_EQ(formText(62, 78, 3), "DEF") << c.to;
    }
}

// Esc while placing: the cursor stays at the target, and the form keeps
// what the last Insert made.
TEST_F(AreaToolTest, EscWhilePlacingKeepsTheLastInsert) {
    start();
    put(2, 2, "ab");
    at(0, 0, 2, 2);
    resume("C-F1 Right End Down IC Down Down Escape");
    EXPECT_EQ(formText(2, 2, 2), "  ");
    EXPECT_EQ(formText(3, 2, 2), "ab");
    EXPECT_EQ(formText(5, 2, 2), "  ");
    EXPECT_EQ(ed.formRow(), 5);
    EXPECT_EQ(ed.formCol(), 2);
    EXPECT_TRUE(backInTheEditor());
}

// While placing, Shift+arrows slide the view, Shift+Home jumps to the
// screen's corner, Tab and PgDn move as in the editor.
TEST_F(AreaToolTest, PlacingUsesTheEditorsMoves) {
    const auto run = [&](const std::string& keys) {
        start(132);
        put(1, 1, "m");
        at(0, 0, 1, 1);
        resume("C-F2 End " + keys);
    };
    run("S-Right S-Down");
    EXPECT_EQ(ed.viewRow, 1);
    EXPECT_EQ(ed.viewCol, 1);
    EXPECT_EQ(ed.curRow, 1);
    EXPECT_EQ(ed.curCol, 1);
    run("S-Right S-Down Tab PgDn S-Home");
    EXPECT_EQ(ed.viewRow, 21);
    EXPECT_EQ(ed.curRow, 1);
    EXPECT_EQ(ed.curCol, 1);
    run("S-Right S-Down Tab PgDn S-Home Tab IC End");
    EXPECT_EQ(doc.ch(22, 10), 'm');
    EXPECT_EQ(doc.ch(1, 1), 'm');
    EXPECT_TRUE(backInTheEditor());
}

TEST_F(AreaToolTest, ShiftEnterPicksUpTheRaisedStyle) {
    start();
    put(6, 6, "p", 4);
    at(0, 0, 6, 6);
    resume("C-F1 S-Enter");
    EXPECT_EQ(tp.takeTones(), "pickup");
    EXPECT_EQ(ed.currentChar.ch, 'p');
    EXPECT_EQ(ed.currentChar.style, 4 + HighlightRaise);
    EXPECT_EQ(ed.area.rect, (CellRect{6, 6, 6, 6}));
}

// While a form is filled in, a block moved across the master's text
// leaves the text, its fields and their kinds where they are.
TEST_F(AreaToolTest, FillingInMovesOnlyAroundTheMaster) {
    start(80, FormMode::FillIn);
    put(2, 1, "Name:");
    field(2, 6, 4);
    put(3, 1, "abcd", NormalStyle, FieldKind::FilledIn);
    at(0, 0, 3, 1);
    resume("C-F1 Right Right Right End Up IC End");
    EXPECT_EQ(formText(2, 1, 9), "Name:____");
    EXPECT_EQ(doc.kind(2, 1), FieldKind::MasterText);
    EXPECT_EQ(doc.kind(2, 6), FieldKind::FieldPosition);
    // Nothing of "abcd" could go onto master text, so it stays.
    EXPECT_EQ(formText(3, 1, 4), "abcd");
    // Moved down instead, onto free cells, it goes.
    at(0, 0, 3, 1);
    resume("C-F1 Right Right Right End Down IC End");
    EXPECT_EQ(formText(3, 1, 4), "    ");
    EXPECT_EQ(formText(4, 1, 4), "abcd");
    // While filling in the kinds stay where they were.
    EXPECT_EQ(doc.kind(4, 1), FieldKind::Blank);
    EXPECT_EQ(doc.kind(3, 1), FieldKind::FilledIn);
}

// The prompts of the two phases, the grey bar over the status bar, and the
// status bar back after End.
TEST_F(AreaToolTest, PromptsOfTheTwoPhases) {
    const auto run = [&](const std::string& keys) {
        start();
        at(0, 0, 4, 4);
        resume("C-F1 " + keys);
    };
    run("");
    EXPECT_EQ(tp.text(25, 1, 37, 1), " MOVE      Highlight Source Area     ");
    EXPECT_EQ(tp.text(24, 15, 24, 1), std::string(24, '\xDF'));
    EXPECT_EQ(tp.text(24, 1, 80, 1), tp.text(24, 1, 80, 2));
    EXPECT_EQ(tp.text(25, 1, 80, 1), tp.text(25, 1, 80, 2));
    EXPECT_FALSE(p.screen.cursorVisible());
    run("Right Down End");
    EXPECT_EQ(tp.text(25, 1, 33, 1), " MOVE  Locate Top Left of Target ");
    EXPECT_TRUE(p.screen.cursorVisible());
    EXPECT_EQ(tp.text(25, 71, 10, 1), formPosition(4, 4));
    run("Right Down End End");
    EXPECT_EQ(tp.text(24, 15, 1, 1), "\xDB");
    EXPECT_TRUE(backInTheEditor());
}

// A tool key inside a tool ends it as Esc does and starts the other tool
// at once: here COPY's highlighting is given up for ERASE's.
TEST_F(AreaToolTest, AToolKeyInsideStartsThatTool) {
    start();
    put(8, 8, "kl");
    at(0, 0, 8, 8);
    resume("C-F2 Right C-F3");
    EXPECT_EQ(ed.area.operation, AreaOperation::Erase);
    EXPECT_EQ(ed.area.rect, (CellRect{8, 8, 8, 8}));
    EXPECT_EQ(tp.text(25, 1, 7, 1), " ERASE ");
    EXPECT_EQ(doc.style(8, 9), NormalStyle);

    start();
    put(8, 8, "kl");
    at(0, 0, 8, 8);
    resume("C-F2 Right C-F3 Right End");
    EXPECT_EQ(formText(8, 8, 2), "  ");
    EXPECT_TRUE(backInTheEditor());
}

// The status bar is not drawn between a tool and the tool key it was left
// with, so the next tool's prompt follows the last one's at once. While a
// form is filled in Ctrl+F4 starts no tool: MOVE's prompt stays.
TEST_F(AreaToolTest, NoStatusBarBetweenAToolAndTheToolKeyItWasLeftWith) {
    start(80, FormMode::FillIn);
    at(0, 0, 8, 8);
    resume("C-F1 Right C-F4");
    EXPECT_FALSE(ed.areaActive());
    EXPECT_EQ(tp.text(25, 1, 6, 1), " MOVE ");
    EXPECT_EQ(tp.text(25, 1, 80, 1), tp.text(25, 1, 80, 2));

    start(80, FormMode::FillIn);
    at(0, 0, 8, 8);
    resume("C-F1 Right Escape");
    EXPECT_TRUE(backInTheEditor());
}

TEST_F(AreaToolTest, AltHShowsTheToolsHelp) {
    const std::string help = shippedHelpFile();
    ASSERT_FALSE(help.empty());
    tp.writeFile("KSHELP.HLP", help);
    tp.initPaths();
    struct Case {
        const char* keys;
        const char* title;
    };
    for (const Case& c : {Case{"C-F1", "MOVE"}, Case{"C-F2", "COPY"}, Case{"C-F3", "ERASE"},
                          Case{"C-F7", "FILL AREA"}, Case{"C-F2 End", "COPY"}}) {
        start();
        at(0, 0, 2, 2);
        resume(std::string(c.keys) + " M-h");
        EXPECT_EQ(p.screen.visiblePage(), ScreenPage::Help) << c.keys;
        EXPECT_NE(tp.row(1).find(std::string("KESTRA HELP  -  ") + c.title), std::string::npos)
            << c.keys << ": " << tp.row(1);
        start();
        at(0, 0, 2, 2);
        resume(std::string(c.keys) + " M-h Escape Escape");
        EXPECT_EQ(p.screen.visiblePage(), ScreenPage::Editor) << c.keys;
        EXPECT_TRUE(backInTheEditor()) << c.keys;
    }
}

}  // namespace
}  // namespace kestra::test
