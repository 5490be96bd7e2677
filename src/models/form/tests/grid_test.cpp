// DRAW GRID: markers, their removal, and the table drawn from them.
#include "models/form/grid.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kestra {
namespace {

// Code page 437 box characters as they print, for readable expectations.
std::string glyph(uint16_t code) {
    // Built once, on the first call, and shared by later ones. It lists only the pure single and
    // pure double characters, the two sets the grids here are drawn in.
    static const std::map<uint16_t, std::string> boxes{
        {196, "─"}, {179, "│"}, {218, "┌"}, {191, "┐"}, {192, "└"}, {217, "┘"},
        {197, "┼"}, {195, "├"}, {194, "┬"}, {180, "┤"}, {193, "┴"}, {205, "═"},
        {186, "║"}, {201, "╔"}, {187, "╗"}, {200, "╚"}, {188, "╝"}, {206, "╬"},
        {204, "╠"}, {203, "╦"}, {185, "╣"}, {202, "╩"}};
    const auto it = boxes.find(code);
    // A code outside the map prints as its own byte, so letters and blanks read as themselves,
    // while a stray marker or wrong code breaks the expected string.
    return it != boxes.end() ? it->second : std::string(1, static_cast<char>(code));
}

// Both ends are included: columns 2 to 10 give nine glyphs. A box glyph takes several bytes in
// UTF-8, so the result is compared as a whole string and its size() is not a column count.
std::string rowText(const FormDocument& doc, int row, int from, int to) {
    std::string s;
    for (int col = from; col <= to; ++col) s += glyph(doc.ch(row, col));
    return s;
}

// A form with the anchor's marker and markers at the given columns of the
// anchor row and rows of the anchor column, placed as the tool places them.
FormDocument marked(CellPos anchor, const std::vector<int>& cols, const std::vector<int>& rows) {
    // The anchor passed here must be the one the test later gives to drawGrid, since the other
    // markers are placed in its row and its column.
    FormDocument doc;
    placeGridMarker(doc, anchor);
    for (int col : cols) placeGridMarker(doc, {anchor.row, col});
    for (int row : rows) placeGridMarker(doc, {row, anchor.col});
    return doc;
}

// Markers at columns 2, 6 and 10 and at rows 2, 4 and 6 make a table of two by two cells, nine
// columns wide and five rows high with its rules.
TEST(DrawGrid, TwoByTwoTableInBothLineKinds) {
    struct Case {
        LineKind kind;
        std::vector<std::string> rows;  // rows 2 to 6, columns 2 to 10
    };
    const Case cases[] = {
        {LineKind::Single, {"┌───┬───┐", "│   │   │", "├───┼───┤", "│   │   │", "└───┴───┘"}},
        {LineKind::Double, {"╔═══╦═══╗", "║   ║   ║", "╠═══╬═══╣", "║   ║   ║", "╚═══╩═══╝"}},
    };
    for (const Case& c : cases) {
        FormDocument doc = marked({2, 2}, {6, 10}, {4, 6});
        const GridMarkers m = drawGrid(doc, {2, 2}, loadBoxCharSet(c.kind));
        // The rectangle reads top, left, bottom, right, and its far edges are the last marked row
        // and the last marked column, both inside the table.
        EXPECT_EQ(m.table, (CellRect{2, 2, 6, 10}));
        for (int i = 0; i < 5; ++i) EXPECT_EQ(rowText(doc, 2 + i, 2, 10), c.rows[i]) << 2 + i;
        // Nothing outside the table.
        EXPECT_EQ(rowText(doc, 1, 1, 12), std::string(12, ' '));
        EXPECT_EQ(rowText(doc, 7, 1, 12), std::string(12, ' '));
        EXPECT_EQ(rowText(doc, 4, 11, 12), "  ");
        EXPECT_EQ(doc.ch(4, 1), BlankChar);
        // Drawn cells are master lines; the gaps inside are untouched.
        EXPECT_EQ(doc.style(3, 6), LineStyle);
        // Cell (3, 6) lies on the middle vertical rule, where no marker stood, while (2, 2) and
        // (6, 2) held markers that must have turned from GridMarker into master text.
        EXPECT_EQ(doc.kind(3, 6), FieldKind::MasterText);
        EXPECT_EQ(doc.kind(2, 2), FieldKind::MasterText);
        EXPECT_EQ(doc.kind(6, 2), FieldKind::MasterText);
        EXPECT_EQ(doc.style(3, 4), NormalStyle);
        EXPECT_EQ(doc.kind(3, 4), FieldKind::Blank);
        // Row lengths below the top reach the right column.
        for (int row = 3; row <= 6; ++row) EXPECT_EQ(doc.rowLength[row], 10) << row;
        // Rows 3 and 5 held no marker, so their length of 10 can come only from the drawing, and
        // row 7 must stay at zero.
        EXPECT_EQ(doc.rowLength[7], 0);
        EXPECT_EQ(removeGridMarkers(doc), 0);  // every marker became part of the table
    }
}

// With no second row or no second column the table shrinks to a line, and with the anchor alone to
// one corner character.
TEST(DrawGrid, OneRowAndOneCellTables) {
    FormDocument row = marked({5, 3}, {6, 9}, {});
    EXPECT_EQ(drawGrid(row, {5, 3}, loadBoxCharSet(LineKind::Single)).table,
              (CellRect{5, 3, 5, 9}));
    // Without a lower row the top edge is the whole table: corners at columns 3 and 9, a tee at 6,
    // and no bottom edge in row 6.
    EXPECT_EQ(rowText(row, 5, 3, 9), "┌──┬──┐");
    EXPECT_EQ(rowText(row, 6, 3, 9), "       ");
    EXPECT_EQ(row.rowLength[6], 0);

    for (LineKind kind : {LineKind::Single, LineKind::Double}) {
        FormDocument one = marked({7, 7}, {}, {});
        EXPECT_EQ(drawGrid(one, {7, 7}, loadBoxCharSet(kind)).table, (CellRect{7, 7, 7, 7}));
        EXPECT_EQ(one.ch(7, 7), kind == LineKind::Single ? 218 : 201);
        EXPECT_EQ(one.ch(7, 8), BlankChar);
        EXPECT_EQ(one.ch(8, 7), BlankChar);
    }

    FormDocument column = marked({1, 1}, {}, {3, 63});
    EXPECT_EQ(drawGrid(column, {1, 1}, loadBoxCharSet(LineKind::Single)).table,
              (CellRect{1, 1, 63, 1}));
    // The samples are the top corner, a plain rule, the tee at marked row 3, a rule again, and the
    // bottom corner at row 63.
    EXPECT_EQ(glyph(column.ch(1, 1)) + glyph(column.ch(2, 1)) + glyph(column.ch(3, 1)) +
                  glyph(column.ch(4, 1)) + glyph(column.ch(63, 1)),
              "┌│├│└");
}

TEST(DrawGrid, RulesGoOverTextAndTheGapsKeepIt) {
    FormDocument doc;
    for (int col = 1; col <= 12; ++col) {
        // Column 1 holds 'b' and column 12 holds 'm', so the rules at columns 2, 6 and 10 replace
        // exactly 'c', 'g' and 'k'.
        doc.ch(3, col) = 'a' + col;
        doc.style(3, col) = 20;
        doc.kind(3, col) = FieldKind::MasterText;
    }
    // ch() hands out a reference, so the form cannot see what is stored through it, and the row
    // lengths have to be brought up to date by hand.
    doc.recomputeRowLengths();
    // Row 3 gets no marker, so whatever changes there is the work of drawGrid alone.
    placeGridMarker(doc, {2, 2});
    placeGridMarker(doc, {2, 6});
    placeGridMarker(doc, {2, 10});
    placeGridMarker(doc, {4, 2});
    drawGrid(doc, {2, 2}, loadBoxCharSet(LineKind::Single));
    EXPECT_EQ(rowText(doc, 3, 1, 12), "b│def│hij│lm");
    EXPECT_EQ(doc.style(3, 6), LineStyle);
    EXPECT_EQ(doc.style(3, 7), 20);  // text between the rules keeps its style
    EXPECT_EQ(rowText(doc, 4, 2, 10), "└───┴───┘");
}

TEST(GridMarkers, PlaceBlankAndRemove) {
    FormDocument doc;
    doc.ch(4, 20) = 'T';
    doc.kind(4, 20) = FieldKind::MasterText;
    doc.ch(9, 30) = 'K';  // text that never held a marker
    doc.kind(9, 30) = FieldKind::MasterText;
    placeGridMarker(doc, {4, 10});
    placeGridMarker(doc, {4, 20});  // over text
    placeGridMarker(doc, {6, 10});
    EXPECT_EQ(doc.ch(4, 20), GridMarkerChar);
    EXPECT_EQ(doc.style(4, 20), GridMarkerStyle);
    EXPECT_EQ(doc.kind(4, 20), FieldKind::GridMarker);
    // Placing a marker also lengthens its row to reach it: column 20 in row 4, column 10 in row 6.
    EXPECT_EQ(doc.rowLength[4], 20);
    EXPECT_EQ(doc.rowLength[6], 10);
    EXPECT_TRUE(doc.modified());

    blankGridMarker(doc, {6, 10});
    EXPECT_EQ(doc.ch(6, 10), BlankChar);
    // Blanking one marker leaves style 0, whereas removeGridMarkers below leaves NormalStyle. The
    // two ways of clearing are held to different styles.
    EXPECT_EQ(doc.style(6, 10), 0);
    EXPECT_EQ(doc.kind(6, 10), FieldKind::Blank);

    // Two and not three, because the cell at (6, 10) is no longer a marker. The 'T' under the
    // marker at (4, 20) is not brought back: that cell ends blank.
    EXPECT_EQ(removeGridMarkers(doc), 2);
    for (CellPos p : {CellPos{4, 10}, CellPos{4, 20}}) {
        EXPECT_EQ(doc.ch(p.row, p.col), BlankChar);
        EXPECT_EQ(doc.style(p.row, p.col), NormalStyle);
        EXPECT_EQ(doc.kind(p.row, p.col), FieldKind::Blank);
    }
    EXPECT_EQ(doc.ch(9, 30), 'K');
    EXPECT_EQ(doc.kind(9, 30), FieldKind::MasterText);
}

}  // namespace
}  // namespace kestra
