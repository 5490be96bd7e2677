// Box characters, their arms and the junction rules.
#include "models/form/junctions.h"

#include <initializer_list>

namespace kestra {

namespace {

// A short list of fixed capacity that a constant table can be written with.
template <typename T, int Capacity>
struct ShortList {
    // Entries from `count` on are filler; begin and end leave them out, so a loop sees just what
    // the table wrote.
    std::array<T, Capacity> items{};
    int count = 0;
    constexpr ShortList() = default;
    constexpr ShortList(std::initializer_list<T> list) {
        for (const T& item : list) items[count++] = item;  // more than Capacity does not compile
    }
    constexpr const T* begin() const { return items.data(); }
    constexpr const T* end() const { return items.data() + count; }
};

// Both lists keep one order: horizontal, vertical, the corners top left, top right, bottom left
// and bottom right, the crossing, then the left, top, right and bottom tee. They must match place
// by place, because loadBoxCharSet puts one in for the other.
constexpr std::array<uint8_t, 11> SingleBoxes{196, 179, 218, 191, 192, 217,
                                              197, 195, 194, 180, 193};
constexpr std::array<uint8_t, 11> DoubleBoxes{205, 186, 201, 187, 200, 188,
                                              206, 204, 203, 185, 202};

// The arms of the forty box characters, in code order: up, down, left,
// right; `No` is no arm.
struct ArmRow {
    // Read just by the order check below; boxArms finds a row by its place in the table, not by
    // this code.
    uint8_t code;
    BoxArms arms;
};
constexpr NeighbourLink No = NeighbourLink::None;
constexpr NeighbourLink S = NeighbourLink::Single;
constexpr NeighbourLink D = NeighbourLink::Double;
// The two bounds keep the table index in boxArms within 0 to 39, so they must change together with
// the table.
constexpr uint8_t FirstBoxChar = 179;
constexpr uint8_t LastBoxChar = 218;

// clang-format off
constexpr ArmRow ArmTable[] = {
    //        up  down left right
    {179, {S,  S,  No, No}},  // │
    {180, {S,  S,  S,  No}},  // ┤
    {181, {S,  S,  D,  No}},  // ╡
    {182, {D,  D,  S,  No}},  // ╢
    {183, {No, D,  S,  No}},  // ╖
    {184, {No, S,  D,  No}},  // ╕
    {185, {D,  D,  D,  No}},  // ╣
    {186, {D,  D,  No, No}},  // ║
    {187, {No, D,  D,  No}},  // ╗
    {188, {D,  No, D,  No}},  // ╝
    {189, {D,  No, S,  No}},  // ╜
    {190, {S,  No, D,  No}},  // ╛
    {191, {No, S,  S,  No}},  // ┐
    {192, {S,  No, No, S }},  // └
    {193, {S,  No, S,  S }},  // ┴
    {194, {No, S,  S,  S }},  // ┬
    {195, {S,  S,  No, S }},  // ├
    {196, {No, No, S,  S }},  // ─
    {197, {S,  S,  S,  S }},  // ┼
    {198, {S,  S,  No, D }},  // ╞
    {199, {D,  D,  No, S }},  // ╟
    {200, {D,  No, No, D }},  // ╚
    {201, {No, D,  No, D }},  // ╔
    {202, {D,  No, D,  D }},  // ╩
    {203, {No, D,  D,  D }},  // ╦
    {204, {D,  D,  No, D }},  // ╠
    {205, {No, No, D,  D }},  // ═
    {206, {D,  D,  D,  D }},  // ╬
    {207, {S,  No, D,  D }},  // ╧
    {208, {D,  No, S,  S }},  // ╨
    {209, {No, S,  D,  D }},  // ╤
    {210, {No, D,  S,  S }},  // ╥
    {211, {D,  No, No, S }},  // ╙
    {212, {S,  No, No, D }},  // ╘
    {213, {No, S,  No, D }},  // ╒
    {214, {No, D,  No, S }},  // ╓
    {215, {D,  D,  S,  S }},  // ╫
    {216, {S,  S,  D,  D }},  // ╪
    {217, {S,  No, S,  No}},  // ┘
    {218, {No, S,  No, S }},  // ┌
};
// clang-format on

constexpr bool armTableInCodeOrder() {
    // boxArms takes row code - 179 without comparing codes, so a swapped, doubled or missing row
    // would give a character the arms of another. This check turns such a slip into a compile
    // error; the final test catches rows missing at the end.
    int expected = FirstBoxChar;
    for (const ArmRow& row : ArmTable)
        if (row.code != expected++) return false;
    return expected == LastBoxChar + 1;
}
static_assert(armTableInCodeOrder(), "one row per box character, 179 to 218 in order");

// The junction rules.
//
// A condition on a side, written as in the rule table: {A, S} is A=S (the
// cell above links Single), {B, notD} is B≠D (the cell below does not link
// Double).
enum class Want : uint8_t { S, D, NotS, NotD };
struct Condition {
    Side side;
    // The sides are seen from the cursor cell, and the link is the one its neighbour sends towards
    // it.
    Want want;
};
// One alternative: the line kind, the move directions it holds for, and
// the conditions on other sides (a side not named is not looked at).
struct Alternative {
    LineKind kind;
    // The alternative holds for a move in any one of these directions.
    ShortList<MoveDirection, 2> directions;
    // All of these must hold together. An empty list holds at once, as in rule 19, where a Single
    // line moving Up or Down needs just None at left and right.
    ShortList<Condition, 3> conditions;
};
// A rule holds when every side of `mustBeNone` is None and one of its
// alternatives holds.
struct Rule {
    // Serves the numbering check alone; the search goes by the place in the table.
    int order;
    uint8_t result;
    // Empty for the four crossings (rules 17, 18, 39 and 40), which can have a link on every side.
    ShortList<Side, 2> mustBeNone;
    ShortList<Alternative, 4> alternatives;
};

// The names the table is written with.
namespace table {
constexpr Side A = Side::Above, B = Side::Below, L = Side::Left, R = Side::Right;
// Inside this namespace S and D are conditions and hide the links S and D that the arm table is
// written with.
constexpr Want S = Want::S, D = Want::D, notS = Want::NotS, notD = Want::NotD;
constexpr LineKind Single = LineKind::Single, Double = LineKind::Double;
// In rules 1 to 18 the side the move leads to has no condition, as that arm is the one being
// drawn: rule 1 moving Down asks for Single above and at left, None at right, and leaves the cell
// below open.
constexpr MoveDirection Up = MoveDirection::Up, Down = MoveDirection::Down,
                        Left = MoveDirection::Left, Right = MoveDirection::Right;

// In their order; the first rule that holds gives the character.
// clang-format off
constexpr Rule Rules[] = {
    // order result   must be None  alternatives
    { 1, 180 /* ┤ */, {R},    {{Single, {Down}, {{A, S}, {L, S}}}, {Single, {Up}, {{B, S}, {L, S}}}, {Single, {Left}, {{A, S}, {B, S}}}}},
    { 2, 185 /* ╣ */, {R},    {{Double, {Down}, {{A, D}, {L, D}}}, {Double, {Up}, {{B, D}, {L, D}}}, {Double, {Left}, {{A, D}, {B, D}}}}},
    { 3, 191 /* ┐ */, {A, R}, {{Single, {Down}, {{L, S}}}, {Single, {Left}, {{B, S}}}}},
    { 4, 187 /* ╗ */, {A, R}, {{Double, {Down}, {{L, D}}}, {Double, {Left}, {{B, D}}}}},
    { 5, 217 /* ┘ */, {B, R}, {{Single, {Left}, {{A, S}}}, {Single, {Up}, {{L, S}}}}},
    { 6, 188 /* ╝ */, {B, R}, {{Double, {Left}, {{A, D}}}, {Double, {Up}, {{L, D}}}}},
    { 7, 218 /* ┌ */, {A, L}, {{Single, {Down}, {{R, S}}}, {Single, {Right}, {{B, S}}}}},
    { 8, 201 /* ╔ */, {A, L}, {{Double, {Down}, {{R, D}}}, {Double, {Right}, {{B, D}}}}},
    { 9, 192 /* └ */, {B, L}, {{Single, {Right}, {{A, S}}}, {Single, {Up}, {{R, S}}}}},
    {10, 200 /* ╚ */, {B, L}, {{Double, {Right}, {{A, D}}}, {Double, {Up}, {{R, D}}}}},
    {11, 193 /* ┴ */, {B},    {{Single, {Up}, {{L, S}, {R, S}}}, {Single, {Right}, {{A, S}, {L, S}}}, {Single, {Left}, {{A, S}, {R, S}}}}},
    {12, 202 /* ╩ */, {B},    {{Double, {Up}, {{L, D}, {R, D}}}, {Double, {Right}, {{A, D}, {L, D}}}, {Double, {Left}, {{A, D}, {R, D}}}}},
    {13, 194 /* ┬ */, {A},    {{Single, {Down}, {{L, S}, {R, S}}}, {Single, {Right}, {{B, S}, {L, S}}}, {Single, {Left}, {{B, S}, {R, S}}}}},
    {14, 203 /* ╦ */, {A},    {{Double, {Down}, {{L, D}, {R, D}}}, {Double, {Right}, {{B, D}, {L, D}}}, {Double, {Left}, {{B, D}, {R, D}}}}},
    {15, 195 /* ├ */, {L},    {{Single, {Down}, {{A, S}, {R, S}}}, {Single, {Up}, {{B, S}, {R, S}}}, {Single, {Right}, {{A, S}, {B, S}}}}},
    {16, 204 /* ╠ */, {L},    {{Double, {Down}, {{A, D}, {R, D}}}, {Double, {Up}, {{B, D}, {R, D}}}, {Double, {Right}, {{A, D}, {B, D}}}}},
    {17, 197 /* ┼ */, {},     {{Single, {Down}, {{A, S}, {L, S}, {R, S}}}, {Single, {Up}, {{B, S}, {L, S}, {R, S}}},
                               {Single, {Left}, {{A, S}, {B, S}, {R, S}}}, {Single, {Right}, {{A, S}, {B, S}, {L, S}}}}},
    {18, 206 /* ╬ */, {},     {{Double, {Down}, {{A, D}, {L, D}, {R, D}}}, {Double, {Up}, {{B, D}, {L, D}, {R, D}}},
                               {Double, {Left}, {{A, D}, {B, D}, {R, D}}}, {Double, {Right}, {{A, D}, {B, D}, {L, D}}}}},
    {19, 179 /* │ */, {L, R}, {{Single, {Up, Down}, {}}}},
    {20, 186 /* ║ */, {L, R}, {{Double, {Up, Down}, {}}}},
    {21, 196 /* ─ */, {A, B}, {{Single, {Left, Right}, {}}}},
    {22, 205 /* ═ */, {A, B}, {{Double, {Left, Right}, {}}}},
    {23, 213 /* ╒ */, {A, L}, {{Double, {Right}, {{B, S}, {R, notS}}}, {Single, {Down}, {{B, notD}, {R, D}}}}},
    {24, 214 /* ╓ */, {A, L}, {{Double, {Down}, {{B, notS}, {R, S}}}, {Single, {Right}, {{B, D}, {R, notD}}}}},
    {25, 183 /* ╖ */, {A, R}, {{Double, {Down}, {{B, notS}, {L, S}}}, {Single, {Left}, {{B, D}, {L, notD}}}}},
    {26, 184 /* ╕ */, {A, R}, {{Double, {Left}, {{B, S}, {L, notS}}}, {Single, {Down}, {{B, notD}, {L, D}}}}},
    {27, 211 /* ╙ */, {B, L}, {{Double, {Up}, {{A, notS}, {R, S}}}, {Single, {Right}, {{A, D}, {R, notD}}}}},
    {28, 212 /* ╘ */, {B, L}, {{Double, {Right}, {{A, S}, {R, notS}}}, {Single, {Up}, {{A, notD}, {R, D}}}}},
    {29, 189 /* ╜ */, {B, R}, {{Double, {Up}, {{A, notS}, {L, S}}}, {Single, {Left}, {{A, D}, {L, notD}}}}},
    {30, 190 /* ╛ */, {B, R}, {{Double, {Left}, {{A, S}, {L, notS}}}, {Single, {Up}, {{A, notD}, {L, D}}}}},
    {31, 198 /* ╞ */, {L},    {{Double, {Right}, {{A, S}, {B, S}}}, {Single, {Up, Down}, {{R, D}}}}},
    {32, 199 /* ╟ */, {L},    {{Single, {Right}, {{A, D}, {B, D}}}, {Double, {Up, Down}, {{R, S}}}}},
    {33, 209 /* ╤ */, {A},    {{Single, {Down}, {{L, D}, {R, D}}}, {Double, {Left, Right}, {{B, S}}}}},
    {34, 210 /* ╥ */, {A},    {{Double, {Down}, {{L, S}, {R, S}}}, {Single, {Left, Right}, {{B, D}}}}},
    {35, 181 /* ╡ */, {R},    {{Double, {Left}, {{A, S}, {B, S}}}, {Single, {Up, Down}, {{L, D}}}}},
    {36, 182 /* ╢ */, {R},    {{Single, {Left}, {{A, D}, {B, D}}}, {Double, {Up, Down}, {{L, S}}}}},
    {37, 207 /* ╧ */, {B},    {{Single, {Up}, {{L, D}, {R, D}}}, {Double, {Left, Right}, {{A, S}}}}},
    {38, 208 /* ╨ */, {B},    {{Double, {Up}, {{A, notS}, {L, S}, {R, S}}}, {Single, {Left, Right}, {{A, D}, {L, notD}, {R, notD}}}}},
    {39, 215 /* ╫ */, {},     {{Double, {Up, Down}, {{L, S}, {R, S}}}, {Single, {Left, Right}, {{A, D}, {B, D}}}}},
    {40, 216 /* ╪ */, {},     {{Single, {Up, Down}, {{L, D}, {R, D}}}, {Double, {Left, Right}, {{A, S}, {B, S}}}}},
};
// clang-format on

constexpr bool rulesInOrder() {
    // The order matters where rules overlap. A Single line moving Down with Double at right and
    // None elsewhere meets both rule 23 (213) and rule 31 (198), and 23 wins by coming first. With
    // Single above, rule 23 fails on its None side and 31 gives 198.
    int expected = 1;
    for (const Rule& rule : Rules)
        if (rule.order != expected++) return false;
    return expected == 41;
}
static_assert(rulesInOrder(), "forty rules, numbered in their order");
}  // namespace table

// None satisfies both NotS and NotD, so an empty neighbour passes those two conditions while it
// fails S and D.
bool meets(NeighbourLink link, Want want) {
    switch (want) {
        case Want::S:
            return link == NeighbourLink::Single;
        case Want::D:
            return link == NeighbourLink::Double;
        case Want::NotS:
            return link != NeighbourLink::Single;
        case Want::NotD:
            return link != NeighbourLink::Double;
    }
    return false;
}

// Line kind and direction must match before the neighbours are looked at; then a single failed
// condition rejects the alternative.
bool holds(const Alternative& alt, MoveDirection direction, LineKind kind,
           const Neighbours& around) {
    if (alt.kind != kind) return false;
    bool directionNamed = false;
    for (MoveDirection d : alt.directions) directionNamed = directionNamed || d == direction;
    if (!directionNamed) return false;
    for (const Condition& c : alt.conditions)
        if (!meets(around[c.side], c.want)) return false;
    return true;
}

// The None sides bind every alternative of the rule, so they are tested first: a Single or Double
// link on one of them rules out the whole rule. After that one alternative is enough.
bool holds(const Rule& rule, MoveDirection direction, LineKind kind, const Neighbours& around) {
    for (Side side : rule.mustBeNone)
        if (around[side] != NeighbourLink::None) return false;
    for (const Alternative& alt : rule.alternatives)
        if (holds(alt, direction, kind, around)) return true;
    return false;
}

}  // namespace

const char* lineKindLabel(LineKind kind) {
    return kind == LineKind::Double ? "Double" : "Single";
}

// The set is chosen whole, so a table drawn with it by drawGrid has one line kind throughout. Any
// kind but Double gets the single lines.
BoxCharSet loadBoxCharSet(LineKind kind) {
    return BoxCharSet{kind == LineKind::Double ? DoubleBoxes : SingleBoxes};
}

// The range check must come before the subtraction, since text characters come through here too
// and would index outside the table. Code 196 gives index 17, the row with Single arms at left and
// right.
BoxArms boxArms(uint16_t code) {
    if (code < FirstBoxChar || code > LastBoxChar) return {};
    return ArmTable[code - FirstBoxChar].arms;
}

// What counts is the neighbour's arm that points back at the cursor cell, hence the opposite side.
// With 194 (┬) above, its down arm links Single; with 193 (┴) above there is no down arm and the
// link is None, although both are box characters.
NeighbourLink classifyNeighbour(uint16_t code, Side side) {
    const BoxArms arms = boxArms(code);
    switch (side) {
        case Side::Above:
            return arms.down;
        case Side::Below:
            return arms.up;
        case Side::Left:
            return arms.right;
        case Side::Right:
            return arms.left;
    }
    return NeighbourLink::None;
}

// Lets the rules name a side as data, so that one loop can test the conditions of the whole table.
NeighbourLink Neighbours::operator[](Side side) const {
    switch (side) {
        case Side::Above:
            return above;
        case Side::Below:
            return below;
        case Side::Left:
            return left;
        case Side::Right:
            return right;
    }
    return NeighbourLink::None;
}

// The cursor's screen position and its form cell must describe the same place: the screen position
// decides whether a neighbour counts, the form cell where it is read.
Neighbours gatherNeighbours(const FormDocument& doc, const CursorCell& cursor, FormUse use) {
    const int row = cursor.cell.row, col = cursor.cell.col;
    // A cell counts only when it is in the window and, while filling in,
    // not part of the master.
    auto link = [&](bool inWindow, int r, int c, Side side) {
        // Tested before the document is read, so a neighbour outside the window is not looked up
        // at all. In a scrolled view a line just above screen row 1 is therefore ignored, even
        // though the form has a cell there.
        if (!inWindow) return NeighbourLink::None;
        // While filling in, lines of the protected master do not join with the user's own. In
        // master editing the kind is not looked at and any box character can link.
        if (use == FormUse::FillingIn && doc.kind(r, c) == FieldKind::MasterText)
            return NeighbourLink::None;
        return classifyNeighbour(doc.ch(r, c), side);
    };
    Neighbours n;
    n.above = link(cursor.screenRow > 1, row - 1, col, Side::Above);
    n.below = link(cursor.screenRow < ViewWindowRows, row + 1, col, Side::Below);
    n.right = link(cursor.screenCol < ViewWindowColumns, row, col + 1, Side::Right);
    n.left = link(cursor.screenCol > 1, row, col - 1, Side::Left);
    return n;
}

// Takes the extended codes of the four arrow keys. Any other key gives None, for which
// chooseJunction returns no character.
MoveDirection moveDirectionForKey(int extendedCode) {
    switch (extendedCode) {
        case 72:
            return MoveDirection::Up;
        case 80:
            return MoveDirection::Down;
        case 75:
            return MoveDirection::Left;
        case 77:
            return MoveDirection::Right;
        default:
            return MoveDirection::None;
    }
}

// Returns the character for the cursor cell, given the direction of the move and the links around
// it. A Single line moving Down with Single at left and None elsewhere fails rule 1, which wants
// Single above, and meets rule 3: the result is 191 (┐).
std::optional<uint8_t> chooseJunction(MoveDirection direction, LineKind kind,
                                      const Neighbours& around) {
    if (direction == MoveDirection::None) return std::nullopt;
    for (const Rule& rule : table::Rules)
        if (holds(rule, direction, kind, around)) return rule.result;
    // Some mixtures fit no rule, so callers must handle an empty result: a Single line moving Down
    // between Single at left and Double at right has no matching box character.
    return std::nullopt;
}

}  // namespace kestra
