// The code page 437 characters the preview draws as shapes on their cell
// instead of as font glyphs: the box-drawing characters 179 to 218, the
// blocks 219 to 223 and the shades 176 to 178. Drawn on the cell, a line
// reaches the cell's edges exactly, so it joins the line in the next cell
// at every pitch and line spacing. Pure: rectangles in the preview's units.
#pragma once

#include <cstdint>
#include <vector>

namespace kestra {

struct Rect {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x0 < x1, y0 < y1
    bool operator==(const Rect&) const = default;
};

enum class Ink : uint8_t { Black, Shade25, Shade50, Shade75 };

struct InkRect {
    Rect rect;
    Ink ink = Ink::Black;
};

// The thickness of a drawn line (0.6 point).
inline constexpr int32_t LineThickness = 180;

bool isCellGraphic(uint8_t code);

// Appends the shapes of `code` on `cell`; `lineSpacing` sets the distance
// between the strokes of a double line, so double lines of one line
// spacing meet whatever the pitch.
void appendCellGraphic(uint8_t code, const Rect& cell, int32_t lineSpacing,
                       std::vector<InkRect>& out);

// Joins rectangles of one ink that continue each other (the same columns
// running on downward, the same rows running on to the right), so a ruled
// line is one shape and a viewer draws no seams between its cells.
void mergeShapes(std::vector<InkRect>& shapes);

}  // namespace kestra
