// Box-drawing characters and the junction rules of the line tools.
//
// The forty code page 437 box characters 179 to 218 each stretch arms toward
// some of the four sides of their cell, single or double. When a line is
// drawn with the cursor, the character a cell receives depends on the move
// direction, the line kind and the arms that the four neighbouring cells
// stretch toward it: chooseJunction tries forty rules in a fixed order and
// the first that holds gives the character, so a new line joins old ones
// with the proper corner, tee or cross. Many combinations give no junction
// at all; the line tool then ignores the key.
//
// How the tools use it: DRAW LINES, on each arrow key in Draw mode, gathers
// the neighbours of the cursor cell and asks chooseJunction for the key's
// direction (lineStep in form/line_step.h does both). The S and D keys of
// the line and grid tools, and the editor when it opens a form (Single),
// set the LineSetting's kind; the prompts show its label and DRAW GRID draws with its
// BoxCharSet.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "models/form/cells.h"
#include "models/form/form_document.h"

namespace kestra {

enum class LineKind { Single, Double };

// "Single" or "Double", as the prompts show it.
const char* lineKindLabel(LineKind kind);

// The eleven characters of a line kind by role, in the role order 1 to 11.
enum class BoxRole : uint8_t {
    Horizontal = 1,
    Vertical,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    Cross,
    LeftTee,
    TopTee,
    RightTee,
    BottomTee,
};

struct BoxCharSet {
    std::array<uint8_t, 11> codes{};
    uint8_t operator[](BoxRole role) const { return codes[static_cast<int>(role) - 1]; }
};

// The fixed set of a line kind.
BoxCharSet loadBoxCharSet(LineKind kind);

// The one setting the line, duplicate and grid tools share: the kind, and
// from it the label and the box characters.
struct LineSetting {
    LineKind kind = LineKind::Single;
    const char* label() const { return lineKindLabel(kind); }
    BoxCharSet boxes() const { return loadBoxCharSet(kind); }
};

// How a neighbouring cell links to the cursor cell.
enum class NeighbourLink : uint8_t { None, Single, Double };

// The side of the cursor cell on which a neighbour lies: A above, B below,
// L left, R right.
enum class Side : uint8_t { Above, Below, Left, Right };

// The arms of a cell's character toward its four sides; all None for a code
// that is not one of the forty box characters.
struct BoxArms {
    NeighbourLink up = NeighbourLink::None;
    NeighbourLink down = NeighbourLink::None;
    NeighbourLink left = NeighbourLink::None;
    NeighbourLink right = NeighbourLink::None;
};
BoxArms boxArms(uint16_t code);

// The arm that a neighbour holding `code`, lying on `side` of the cursor
// cell, stretches toward the cursor cell: a cell above links through its
// Down arm, one below through its Up arm, one on the left through its Right
// arm, one on the right through its Left arm.
NeighbourLink classifyNeighbour(uint16_t code, Side side);

// The four links around the cursor cell.
struct Neighbours {
    NeighbourLink above = NeighbourLink::None;  // A
    NeighbourLink below = NeighbourLink::None;  // B
    NeighbourLink left = NeighbourLink::None;   // L
    NeighbourLink right = NeighbourLink::None;  // R

    NeighbourLink operator[](Side side) const;
    bool operator==(const Neighbours&) const = default;
};

// The cursor as the line tool sees it: its form cell and its place in the
// view window (screen row 1 to 23, column 1 to 80).
struct CursorCell {
    CellPos cell;
    int screenRow = 1;
    int screenCol = 1;
};

// The links of the four neighbours of the cursor cell. A neighbour is only
// looked at when the cursor is not on the edge of the view window on that
// side (even where the form goes on beyond the window), and while a form is
// filled in a neighbour of kind MasterText counts as None.
Neighbours gatherNeighbours(const FormDocument& doc, const CursorCell& cursor, FormUse use);

// The direction of a drawing step. None stands for any key that is not one
// of the four arrows (End draws on the cursor cell without moving).
enum class MoveDirection { Up, Down, Left, Right, None };

// The direction for an extended key code: 72 Up, 80 Down, 75 Left, 77 Right,
// None for any other code.
MoveDirection moveDirectionForKey(int extendedCode);

// The box character a cell receives when the cursor leaves it in
// `direction`, drawing lines of `kind`, with these neighbours; nothing when
// no rule holds (and always for MoveDirection::None).
std::optional<uint8_t> chooseJunction(MoveDirection direction, LineKind kind,
                                      const Neighbours& around);

}  // namespace kestra
