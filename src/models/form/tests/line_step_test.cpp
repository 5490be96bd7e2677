// The drawing step of DRAW LINES and DUPLICATE: what a step writes, where
// the cursor goes, the refusals, and the continuous line.
#include "models/form/line_step.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestra {
namespace {

// A request for the cursor at form cell (row, col), shown in the middle of
// the window so that every neighbour is looked at.
LineStepRequest at(int row, int col, MoveDirection d, LineTool tool = LineTool::Lines,
                   DrawMode mode = DrawMode::Draw) {
    // The use, duplicateCode and shiftHeld fields keep their defaults, so a test that depends on
    // one of them sets it on the request afterwards.
    LineStepRequest r;
    r.tool = tool;
    r.mode = mode;
    r.direction = d;
    r.cursor = {{row, col}, 10, 40};
    return r;
}

// The style for steps whose result does not depend on the typing colours: a drawn line is stored
// in LineStyle whatever is passed here.
const CurrentStyle Normal;

TEST(LineStep, RightThreeTimesDrawsAHorizontalLineAndLeavesTheNextCellBlank) {
    FormDocument doc;
    CellPos cursor{5, 10};
    for (int i = 0; i < 3; ++i) {
        // Each step starts from the previous step's target, so the cursor passes through columns
        // 10, 11 and 12 and stops on 13.
        const LineStepResult r =
            lineStep(doc, at(cursor.row, cursor.col, MoveDirection::Right), Normal);
        ASSERT_EQ(r.outcome, StepOutcome::Drawn);
        EXPECT_FALSE(r.cursorReturns);
        cursor = r.target;
    }
    EXPECT_EQ(cursor, (CellPos{5, 13}));
    for (int col = 10; col <= 12; ++col) {
        EXPECT_EQ(doc.ch(5, col), 196);
        EXPECT_EQ(doc.style(5, col), LineStyle);
        EXPECT_EQ(doc.kind(5, col), FieldKind::MasterText);
    }
    // A step writes the cell the cursor leaves, not the one it reaches, so column 13 stays blank
    // until a further step.
    EXPECT_EQ(doc.ch(5, 13), BlankChar);
    // The row length is the last drawn column, 12, and not the cursor's column, 13.
    EXPECT_EQ(doc.rowLength[5], 12);
    EXPECT_TRUE(doc.modified());
}

TEST(LineStep, JunctionsJoinTheLinesAround) {
    FormDocument doc;
    // Only the characters are set and the kinds stay as they were, so a junction has to be found
    // from the neighbours' character codes alone.
    for (int col = 10; col <= 12; ++col) doc.ch(5, col) = 196;
    // Down from the cell right of the line's end: a corner.
    LineStepResult r = lineStep(doc, at(5, 13, MoveDirection::Down), Normal);
    // Code 191 has arms to the left and downwards: the left one meets the 196 in column 12, the
    // lower one follows the move.
    EXPECT_EQ(doc.ch(5, 13), 191);
    EXPECT_EQ(r.target, (CellPos{6, 13}));
    // The same with a single vertical line arriving from above: a tee.
    doc.ch(5, 13) = BlankChar;
    // The cell was blanked first so that the corner from the previous step plays no part. With 179
    // above, the cell needs arms left, up and down, which is code 180.
    doc.ch(4, 13) = 179;
    lineStep(doc, at(5, 13, MoveDirection::Down), Normal);
    EXPECT_EQ(doc.ch(5, 13), 180);
}

TEST(LineStep, NoJunctionOrTheFormEdgeIgnoresTheKey) {
    FormDocument doc;
    // Code page 437 has no character with a double arm on the left and a single one on the right,
    // so no junction fits between these two and the step has nothing to draw.
    doc.ch(5, 9) = 205;   // a double line on the left
    doc.ch(5, 11) = 196;  // a single line on the right
    LineStepResult r = lineStep(doc, at(5, 10, MoveDirection::Up), Normal);
    EXPECT_EQ(r.outcome, StepOutcome::Ignored);
    EXPECT_EQ(r.target, (CellPos{5, 10}));
    EXPECT_EQ(doc.ch(5, 10), BlankChar);
    // The setup's direct writes through ch() do not raise the modified flag, so this checks the
    // step itself.
    EXPECT_FALSE(doc.modified());

    struct Edge {
        int row, col;
        MoveDirection d;
    };
    // One cell on each side of an 80-column form, with the move that would leave it. Rows run from
    // 1 to 63 and columns from 1 to the width.
    const Edge edges[] = {{1, 5, MoveDirection::Up},
                          {63, 5, MoveDirection::Down},
                          {5, 1, MoveDirection::Left},
                          {5, 80, MoveDirection::Right}};
    for (const Edge& e : edges)
        for (DrawMode mode : {DrawMode::Draw, DrawMode::Erase}) {
            FormDocument fresh;
            // The X shows that the edge is checked before anything is stored: an erase that wrote
            // first would leave a blank here.
            fresh.ch(e.row, e.col) = 'X';
            const LineStepResult got =
                lineStep(fresh, at(e.row, e.col, e.d, LineTool::Duplicate, mode), Normal);
            EXPECT_EQ(got.outcome, StepOutcome::Ignored) << e.row << "," << e.col;
            EXPECT_EQ(fresh.ch(e.row, e.col), 'X');
        }
    // Right stops at the form's own width, not at the grid's last column.
    FormDocument wide;
    wide.setWidth(3);  // 132 columns
    // With 132 columns, column 80 has a neighbour on its right, so the same move that was ignored
    // above now draws.
    EXPECT_EQ(lineStep(wide, at(5, 80, MoveDirection::Right), Normal).outcome, StepOutcome::Drawn);
    EXPECT_EQ(lineStep(wide, at(5, 132, MoveDirection::Right), Normal).outcome,
              StepOutcome::Ignored);
}

// What a step stores in the cursor cell for each tool and mode, over a cell
// of a given kind.
TEST(LineStep, StoresLikeATypedCharacter) {
    struct Case {
        const char* what;
        LineTool tool;
        DrawMode mode;
        FormUse use;
        uint16_t code;       // DUPLICATE's character
        uint16_t styleCode;  // its style (the current colours)
        bool underline;      // of the typing style
        FieldKind oldKind;
        uint16_t wantChar, wantStyle;
        FieldKind wantKind;
    };
    // Erasing always leaves a blank in style 3, but the kind turns to Blank only for master text;
    // a tab stop or field position keeps its kind. Duplicating takes the current colours, with two
    // special cases. A typed underscore on the master becomes a field position in style 3,
    // whatever the colours. A blank with underlining on is stored as an underscore too, but as
    // master text in its own style 10, so the character alone does not tell a field.
    const Case cases[] = {
        {"line on a blank, master", LineTool::Lines, DrawMode::Draw, FormUse::Master, 0, 2, false,
         FieldKind::Blank, 196, 3, FieldKind::MasterText},
        {"line on a blank, filling in", LineTool::Lines, DrawMode::Draw, FormUse::FillingIn, 0, 2,
         false, FieldKind::Blank, 196, 3, FieldKind::FilledIn},
        {"line over a field, filling in", LineTool::Lines, DrawMode::Draw, FormUse::FillingIn, 0, 2,
         false, FieldKind::FieldPosition, 196, 3, FieldKind::FieldPosition},
        {"erase, master", LineTool::Lines, DrawMode::Erase, FormUse::Master, 0, 2, false,
         FieldKind::MasterText, BlankChar, 3, FieldKind::Blank},
        {"erase keeps a tab stop", LineTool::Duplicate, DrawMode::Erase, FormUse::Master, 'Q', 14,
         false, FieldKind::TabStop, BlankChar, 3, FieldKind::TabStop},
        {"erase of a field, filling in", LineTool::Lines, DrawMode::Erase, FormUse::FillingIn, 0, 2,
         false, FieldKind::FieldPosition, BlankChar, 3, FieldKind::FieldPosition},
        {"duplicate character 1", LineTool::Duplicate, DrawMode::Draw, FormUse::Master, 1, 2, false,
         FieldKind::Blank, 1, 2, FieldKind::MasterText},
        {"duplicate a picked-up A", LineTool::Duplicate, DrawMode::Draw, FormUse::FillingIn, 'A',
         14, false, FieldKind::Blank, 'A', 14, FieldKind::FilledIn},
        {"duplicate a bold character", LineTool::Duplicate, DrawMode::Draw, FormUse::Master, 'B',
         26, false, FieldKind::Blank, 'B', 26, FieldKind::MasterText},
        {"duplicate _ makes a field", LineTool::Duplicate, DrawMode::Draw, FormUse::Master, '_', 10,
         false, FieldKind::Blank, '_', 3, FieldKind::FieldPosition},
        {"duplicate a character picked up from a highlight", LineTool::Duplicate, DrawMode::Draw,
         FormUse::Master, 'H', 114, false, FieldKind::Blank, 'H', 18, FieldKind::MasterText},
        {"duplicate a blank, underlined typing", LineTool::Duplicate, DrawMode::Draw,
         FormUse::Master, ' ', 10, true, FieldKind::Blank, '_', 10, FieldKind::MasterText},
    };
    for (const Case& c : cases) {
        FormDocument doc;
        // X and style 4 appear among none of the wanted values, so a step that left the character
        // or style untouched would fail in every case.
        doc.ch(5, 10) = 'X';
        doc.style(5, 10) = 4;
        doc.kind(5, 10) = c.oldKind;
        CurrentStyle style;
        style.underline = c.underline;
        // This sets the colours and must leave the underline flag alone, because the last case
        // relies on the flag set just before.
        setColoursFromStyle(style, c.styleCode);
        LineStepRequest req = at(5, 10, MoveDirection::Right, c.tool, c.mode);
        req.use = c.use;
        req.duplicateCode = c.code;
        const LineStepResult r = lineStep(doc, req, style);
        EXPECT_EQ(r.outcome, StepOutcome::Drawn) << c.what;
        EXPECT_EQ(doc.ch(5, 10), c.wantChar) << c.what;
        EXPECT_EQ(doc.style(5, 10), c.wantStyle) << c.what;
        EXPECT_EQ(doc.kind(5, 10), c.wantKind) << c.what;
    }
}

TEST(LineStep, ColoursFromAStyleGiveBackTheSameCode) {
    CurrentStyle style;
    // A style code is the background times 16 plus the foreground: 14 is 0 * 16 + 14, and 26 is 1
    // * 16 + 10.
    setColoursFromStyle(style, 14);
    EXPECT_EQ(style.fg, 14);
    EXPECT_EQ(style.bg, 0);
    setColoursFromStyle(style, 26);
    EXPECT_EQ(style.fg, 10);
    EXPECT_EQ(style.bg, 1);
    // Codes 15 and 16 lie on either side of the step to the next background. The highlighted codes
    // 98 and 114 come back unchanged too, so the lowering of 114 to 18 seen in the table above
    // happens when the character is stored, not when the colours are picked up.
    for (uint16_t code : {1, 2, 15, 16, 31, 98, 114}) {
        setColoursFromStyle(style, code);
        EXPECT_EQ(style.code(), code);
    }
}

TEST(LineStep, FillingInProtectsTheMaster) {
    FormDocument doc;
    doc.ch(5, 10) = 196;
    doc.kind(5, 10) = FieldKind::MasterText;
    LineStepRequest req = at(5, 10, MoveDirection::Right, LineTool::Lines, DrawMode::Erase);
    req.use = FormUse::FillingIn;
    // Refused is distinct from Ignored: there is a cell to erase, but master text may not be
    // changed while filling in.
    EXPECT_EQ(lineStep(doc, req, Normal).outcome, StepOutcome::Refused);
    EXPECT_EQ(doc.ch(5, 10), 196);
    EXPECT_FALSE(doc.modified());

    // Stepping onto master text: the cell is drawn, the cursor comes back.
    req = at(5, 9, MoveDirection::Right, LineTool::Duplicate);
    req.use = FormUse::FillingIn;
    req.duplicateCode = 'x';
    const LineStepResult r = lineStep(doc, req, Normal);
    EXPECT_EQ(r.outcome, StepOutcome::Drawn);
    EXPECT_EQ(doc.ch(5, 9), 'x');
    EXPECT_TRUE(r.cursorReturns);
    // A continuous line also sends the cursor back, so this tells the two reasons for
    // cursorReturns apart.
    EXPECT_FALSE(r.continuousLine);
}

TEST(LineStep, EndDrawsOnTheCursorCellWithoutMoving) {
    FormDocument doc;
    // A line character is chosen from the direction of the move, so drawing a line without one has
    // nothing to store. Duplicating and erasing need no direction and still work below.
    EXPECT_EQ(lineStep(doc, at(5, 10, MoveDirection::None), Normal).outcome, StepOutcome::Ignored);
    LineStepRequest req = at(5, 10, MoveDirection::None, LineTool::Duplicate);
    req.duplicateCode = 176;
    req.shiftHeld = true;  // no run without a direction
    LineStepResult r = lineStep(doc, req, Normal);
    EXPECT_EQ(r.outcome, StepOutcome::Drawn);
    EXPECT_EQ(r.target, (CellPos{5, 10}));
    EXPECT_EQ(doc.ch(5, 10), 176);
    EXPECT_FALSE(r.continuousLine);
    r = lineStep(doc, at(5, 10, MoveDirection::None, LineTool::Lines, DrawMode::Erase), Normal);
    EXPECT_EQ(r.outcome, StepOutcome::Drawn);
    EXPECT_EQ(doc.ch(5, 10), BlankChar);
    EXPECT_EQ(doc.style(5, 10), LineStyle);
}

TEST(ContinuousLine, FillsTheBlanksUpToACharacterAndTheCursorReturns) {
    FormDocument doc;
    doc.ch(5, 20) = 'Z';
    LineStepRequest req = at(5, 10, MoveDirection::Right);
    req.shiftHeld = true;
    const LineStepResult r = lineStep(doc, req, Normal);
    EXPECT_EQ(r.outcome, StepOutcome::Drawn);
    EXPECT_TRUE(r.continuousLine);
    EXPECT_TRUE(r.cursorReturns);
    // The count leaves out the stepped cell: column 10 is drawn by the step, and the run adds
    // columns 11 to 19 before the Z in column 20 stops it.
    EXPECT_EQ(r.continuousCells, 9);
    for (int col = 10; col <= 19; ++col) {
        EXPECT_EQ(doc.ch(5, col), 196) << col;
        EXPECT_EQ(doc.style(5, col), LineStyle) << col;
        EXPECT_EQ(doc.kind(5, col), FieldKind::MasterText) << col;
    }
    EXPECT_EQ(doc.ch(5, 20), 'Z');
    EXPECT_EQ(doc.ch(5, 21), BlankChar);
    // The row length grows with the stepped cell only.
    EXPECT_EQ(doc.rowLength[5], 10);
}

TEST(ContinuousLine, RunsToTheFormEdgeInEveryDirection) {
    struct Case {
        MoveDirection d;
        CellPos start, last;
        uint8_t single, dbl;
    };
    const Case cases[] = {
        {MoveDirection::Right, {5, 10}, {5, 80}, 196, 205},
        {MoveDirection::Left, {5, 10}, {5, 1}, 196, 205},
        {MoveDirection::Up, {30, 10}, {1, 10}, 179, 186},
        {MoveDirection::Down, {30, 10}, {63, 10}, 179, 186},
    };
    for (const Case& c : cases)
        for (LineKind kind : {LineKind::Single, LineKind::Double}) {
            FormDocument doc;
            // Called directly, the function writes the start cell itself and counts it. To the
            // right from column 10 to 80 the span is 70 and the result 71; upwards from row 30 to
            // 1 they are 29 and 30.
            const int n = continuousLine(doc, c.start, c.d, straightCharFor(kind, c.d), LineStyle,
                                         FormUse::FillingIn);
            // Each run changes either the row or the column, so one of the two differences is zero
            // and the sum is the distance.
            const int span =
                std::abs(c.last.row - c.start.row) + std::abs(c.last.col - c.start.col);
            EXPECT_EQ(n, span + 1);
            const uint8_t want = kind == LineKind::Single ? c.single : c.dbl;
            EXPECT_EQ(doc.ch(c.start.row, c.start.col), want);
            EXPECT_EQ(doc.ch(c.last.row, c.last.col), want);
            EXPECT_EQ(doc.kind(c.last.row, c.last.col), FieldKind::FilledIn);
        }
    // Nothing beyond the width is touched.
    FormDocument doc;
    continuousLine(doc, {5, 70}, MoveDirection::Right, 196, LineStyle, FormUse::Master);
    // The grid has a column 81 even when the form is 80 wide, so a run past the width would show
    // up here.
    EXPECT_EQ(doc.ch(5, 81), BlankChar);
}

TEST(ContinuousLine, DuplicateLaysTheCurrentCharacterInTheCurrentColours) {
    FormDocument doc;
    doc.ch(8, 10) = 'M';
    CurrentStyle style;
    setColoursFromStyle(style, 20 + HighlightRaise);  // picked up from a highlighted cell
    LineStepRequest req = at(3, 10, MoveDirection::Down, LineTool::Duplicate);
    req.duplicateCode = 177;
    req.shiftHeld = true;
    const LineStepResult r = lineStep(doc, req, style);
    // The step fills row 3 and the run rows 4 to 7, stopping above the M in row 8.
    EXPECT_EQ(r.continuousCells, 4);
    for (int row = 3; row <= 7; ++row) {
        EXPECT_EQ(doc.ch(row, 10), 177) << row;
        // The highlight raise is taken off for the stepped cell and for the run alike, so all five
        // cells hold plain style 20.
        EXPECT_EQ(doc.style(row, 10), 20) << row;
    }
    EXPECT_EQ(doc.ch(8, 10), 'M');
    // In Erase mode Shift changes nothing: one blank, and the cursor moves on.
    req.mode = DrawMode::Erase;
    const LineStepResult erased = lineStep(doc, req, style);
    EXPECT_FALSE(erased.continuousLine);
    EXPECT_FALSE(erased.cursorReturns);
    // The erase clears row 3 only; had Shift started a run, row 4 would have been changed as well.
    EXPECT_EQ(doc.ch(4, 10), 177);
}

}  // namespace
}  // namespace kestra
