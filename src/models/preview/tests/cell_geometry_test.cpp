// Box, block and shade characters drawn as shapes: each arm reaches its
// edge of the cell (one stroke for a single line, two for a double line)
// and no other edge, so lines of neighbouring cells meet; and a line drawn
// down a column or along a row is one unbroken shape at every pitch and
// line spacing.
#include "models/preview/cell_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "models/preview/interpreter.h"

namespace {

using namespace kestra;

// The arms of 179 to 218 (up, down, left, right): the code page's table.
constexpr const char* Arms[] = {
    "SS--", "SSS-", "SSD-", "DDS-", "-DS-", "-SD-", "DDD-", "DD--", "-DD-", "D-D-",
    "D-S-", "S-D-", "-SS-", "S--S", "S-SS", "-SSS", "SS-S", "--SS", "SSSS", "SS-D",
    "DD-S", "D--D", "-D-D", "D-DD", "-DDD", "DD-D", "--DD", "DDDD", "S-DD", "D-SS",
    "-SDD", "-DSS", "D--S", "S--D", "-S-D", "-D-S", "DDSS", "SSDD", "S-S-", "-S-S",
};

std::vector<InkRect> shapesOf(uint8_t code, const Rect& cell, int32_t spacing) {
    std::vector<InkRect> out;
    appendCellGraphic(code, cell, spacing, out);
    return out;
}

// The strokes that end on one edge of the cell, as their centre lines.
std::vector<int32_t> strokesAt(const std::vector<InkRect>& shapes, const Rect& cell, int side) {
    std::vector<int32_t> centres;
    for (const InkRect& s : shapes) {
        const Rect& r = s.rect;
        const bool vertical = side < 2;
        const bool touches = side == 0   ? r.y0 == cell.y0
                             : side == 1 ? r.y1 == cell.y1
                             : side == 2 ? r.x0 == cell.x0
                                         : r.x1 == cell.x1;
        // A stroke ends on an edge across it, not one it runs along.
        const bool across = vertical ? r.x1 - r.x0 == LineThickness : r.y1 - r.y0 == LineThickness;
        if (touches && across) centres.push_back(vertical ? (r.x0 + r.x1) / 2 : (r.y0 + r.y1) / 2);
    }
    std::sort(centres.begin(), centres.end());
    return centres;
}

TEST(CellGeometry, EveryArmReachesItsEdgeAndNoOther) {
    const Rect cell{1000, 2000, 1000 + Pitch12, 2000 + SixLinesPerInch};
    const int32_t cx = (cell.x0 + cell.x1) / 2;
    const int32_t cy = (cell.y0 + cell.y1) / 2;
    for (int code = 179; code <= 218; ++code) {
        const auto shapes = shapesOf(static_cast<uint8_t>(code), cell, SixLinesPerInch);
        for (const InkRect& s : shapes) {
            EXPECT_GE(s.rect.x0, cell.x0) << code;
            EXPECT_LE(s.rect.x1, cell.x1) << code;
            EXPECT_GE(s.rect.y0, cell.y0) << code;
            EXPECT_LE(s.rect.y1, cell.y1) << code;
        }
        for (int side = 0; side < 4; ++side) {
            const auto centres = strokesAt(shapes, cell, side);
            const char arm = Arms[code - 179][side];
            const int32_t middle = side < 2 ? cx : cy;
            if (arm == '-') {
                EXPECT_TRUE(centres.empty()) << code << " side " << side;
            } else if (arm == 'S') {
                ASSERT_EQ(centres.size(), 1u) << code << " side " << side;
                EXPECT_EQ(centres[0], middle) << code << " side " << side;
            } else {
                ASSERT_EQ(centres.size(), 2u) << code << " side " << side;
                EXPECT_EQ(centres[0] + centres[1], 2 * middle) << code << " side " << side;
                EXPECT_GT(centres[1] - centres[0], LineThickness) << code << " strokes apart";
            }
        }
    }
}

// A column of a grid (┬ │ ┼ │ ┴, and ╦ ║ ╫ ║ ╩ in double lines) drawn in
// cells of each pitch and line spacing: one shape (two for the double
// line) from the first cell's centre to the last one's, through every
// boundary between rows.
TEST(CellGeometry, ColumnLinesRunUnbrokenFromTopToBottom) {
    const uint8_t single[] = {194, 179, 197, 179, 193};
    const uint8_t doubled[] = {203, 186, 215, 186, 202};
    for (int32_t width : {Pitch10, Pitch12, Pitch15, Condensed10}) {
        for (int32_t spacing : {SixLinesPerInch, inches(1, 8), inches(7, 72)}) {
            for (const uint8_t* column : {single, doubled}) {
                std::vector<InkRect> shapes;
                for (int row = 0; row < 5; ++row) {
                    const Rect cell{0, row * spacing, width, (row + 1) * spacing};
                    appendCellGraphic(column[row], cell, spacing, shapes);
                }
                mergeShapes(shapes);
                // The double strokes start and end a little off the centre,
                // at the horizontal strokes of ╦ and ╩.
                const int32_t slack = column == single ? 0 : spacing / 4;
                const int32_t first = spacing / 2 + slack, last = 4 * spacing + spacing / 2 - slack;
                int unbroken = 0;
                for (const InkRect& s : shapes) {
                    if (s.rect.y0 <= first && s.rect.y1 >= last) ++unbroken;
                }
                EXPECT_EQ(unbroken, column == single ? 1 : 2)
                    << "width " << width << ", spacing " << spacing;
            }
        }
    }
}

TEST(CellGeometry, RowLinesRunUnbrokenAcrossTheirCells) {
    for (int32_t width : {Pitch10, Pitch15, Condensed12}) {
        std::vector<InkRect> shapes;
        const uint8_t row[] = {195, 196, 196, 197, 196, 180};  // ├──┼─┤
        for (int i = 0; i < 6; ++i) {
            appendCellGraphic(row[i], {i * width, 0, (i + 1) * width, SixLinesPerInch},
                              SixLinesPerInch, shapes);
        }
        mergeShapes(shapes);
        const bool unbroken = std::any_of(shapes.begin(), shapes.end(), [&](const InkRect& s) {
            return s.rect.x0 <= width / 2 && s.rect.x1 >= 5 * width + width / 2 &&
                   s.rect.y1 - s.rect.y0 == LineThickness;
        });
        EXPECT_TRUE(unbroken) << "width " << width;
    }
}

TEST(CellGeometry, BlocksAndShadesFillTheirPartOfTheCell) {
    const Rect cell{0, 0, 2000, 3000};
    struct Case {
        uint8_t code;
        Rect rect;
        Ink ink;
    } cases[] = {
        {176, cell, Ink::Shade25},
        {177, cell, Ink::Shade50},
        {178, cell, Ink::Shade75},
        {219, cell, Ink::Black},
        {220, {0, 1500, 2000, 3000}, Ink::Black},
        {221, {0, 0, 1000, 3000}, Ink::Black},
        {222, {1000, 0, 2000, 3000}, Ink::Black},
        {223, {0, 0, 2000, 1500}, Ink::Black},
    };
    for (const Case& c : cases) {
        const auto shapes = shapesOf(c.code, cell, 3000);
        ASSERT_EQ(shapes.size(), 1u) << int(c.code);
        EXPECT_EQ(shapes[0].rect, c.rect) << int(c.code);
        EXPECT_EQ(shapes[0].ink, c.ink) << int(c.code);
    }
    for (int code : {65, 175, 224, 254}) {
        EXPECT_FALSE(isCellGraphic(static_cast<uint8_t>(code))) << code;
        EXPECT_TRUE(shapesOf(static_cast<uint8_t>(code), cell, 3000).empty()) << code;
    }
}

}  // namespace
