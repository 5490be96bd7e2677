// Box characters and junction rules: the arms of every character, the box
// sets by role, the neighbours of the cursor cell, and every combination of
// direction, line kind and neighbour links against the rules.
#include "models/form/junctions.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace kestra {
namespace {

using Link = NeighbourLink;

// Only "S" and "D" make a link. Any other text gives None, so a mistyped letter in the tables
// below would read as an absent line rather than stop the test.
Link linkFromLetter(const std::string& s) {
    if (s == "S") return Link::Single;
    if (s == "D") return Link::Double;
    return Link::None;  // "—"
}

// The arms of the forty box characters as the design lists them: code,
// shape, then the arm up, down, left and right.
const char* const ArmText[] = {
    "179 │ S S — —", "180 ┤ S S S —", "181 ╡ S S D —", "182 ╢ D D S —", "183 ╖ — D S —",
    "184 ╕ — S D —", "185 ╣ D D D —", "186 ║ D D — —", "187 ╗ — D D —", "188 ╝ D — D —",
    "189 ╜ D — S —", "190 ╛ S — D —", "191 ┐ — S S —", "192 └ S — — S", "193 ┴ S — S S",
    "194 ┬ — S S S", "195 ├ S S — S", "196 ─ — — S S", "197 ┼ S S S S", "198 ╞ S S — D",
    "199 ╟ D D — S", "200 ╚ D — — D", "201 ╔ — D — D", "202 ╩ D — D D", "203 ╦ — D D D",
    "204 ╠ D D — D", "205 ═ — — D D", "206 ╬ D D D D", "207 ╧ S — D D", "208 ╨ D — S S",
    "209 ╤ — S D D", "210 ╥ — D S S", "211 ╙ D — — S", "212 ╘ S — — D", "213 ╒ — S — D",
    "214 ╓ — D — S", "215 ╫ D D S S", "216 ╪ S S D D", "217 ┘ S — S —", "218 ┌ — S — S",
};

// The expected arms come from ArmText and not from the code under test. For example 218 has arms
// down and right, so it links when it stands above or to the left of the cursor, and not when it
// stands below or to the right.
TEST(BoxCharacters, EveryCodeLinksThroughTheArmFacingTheCursor) {
    std::map<int, BoxArms> listed;
    for (const char* line : ArmText) {
        std::istringstream in(line);
        int code = 0;
        // Extraction stops at white space, so each symbol is one word however many bytes it takes.
        // The shape is read only to step past it to the arms.
        std::string shape, up, down, left, right;
        in >> code >> shape >> up >> down >> left >> right;
        listed[code] = {linkFromLetter(up), linkFromLetter(down), linkFromLetter(left),
                        linkFromLetter(right)};
    }
    // The map keeps one entry for each code, so a code listed twice would leave fewer than forty
    // and stop the test here.
    ASSERT_EQ(listed.size(), 40u);
    for (int code = 0; code <= 255; ++code) {
        // count() is asked first because operator[] would add an entry for a code that is not
        // listed. Such codes, letters among them, must classify as a default BoxArms on all four
        // sides.
        const BoxArms arms = listed.count(code) ? listed[code] : BoxArms{};
        SCOPED_TRACE(code);
        // A neighbour above reaches down to the cursor, one below reaches up,
        // one on the left reaches right, one on the right reaches left.
        EXPECT_EQ(classifyNeighbour(code, Side::Above), arms.down);
        EXPECT_EQ(classifyNeighbour(code, Side::Below), arms.up);
        EXPECT_EQ(classifyNeighbour(code, Side::Left), arms.right);
        EXPECT_EQ(classifyNeighbour(code, Side::Right), arms.left);
    }
}

// Each role's character has exactly the arms its role says, in the set's
// own kind: a wrong code in a set shows up as wrong arms.
TEST(BoxCharacters, EachRoleOfBothSetsHasTheArmsOfItsRole) {
    // The arms are plain yes or no, without a line kind, so that one table serves both the single
    // and the double set.
    struct RoleArms {
        BoxRole role;
        bool up, down, left, right;
    };
    const RoleArms roles[] = {
        {BoxRole::Horizontal, false, false, true, true},
        {BoxRole::Vertical, true, true, false, false},
        {BoxRole::TopLeft, false, true, false, true},
        {BoxRole::TopRight, false, true, true, false},
        {BoxRole::BottomLeft, true, false, false, true},
        {BoxRole::BottomRight, true, false, true, false},
        {BoxRole::Cross, true, true, true, true},
        {BoxRole::LeftTee, true, true, false, true},
        {BoxRole::TopTee, false, true, true, true},
        {BoxRole::RightTee, true, true, true, false},
        {BoxRole::BottomTee, true, false, true, true},
    };
    for (LineKind kind : {LineKind::Single, LineKind::Double}) {
        // Within one set all the arms must be of the set's own kind: a mixed character such as
        // 213, double to the right but single downward, would fail in either set.
        const Link arm = kind == LineKind::Single ? Link::Single : Link::Double;
        const BoxCharSet set = loadBoxCharSet(kind);
        for (const RoleArms& r : roles) {
            const BoxArms got = boxArms(set[r.role]);
            SCOPED_TRACE(static_cast<int>(r.role));
            EXPECT_EQ(got.up, r.up ? arm : Link::None);
            EXPECT_EQ(got.down, r.down ? arm : Link::None);
            EXPECT_EQ(got.left, r.left ? arm : Link::None);
            EXPECT_EQ(got.right, r.right ? arm : Link::None);
        }
    }
    // The loop goes through boxArms, so it compares one part of the code under test with another.
    // These two fixed codes tie the sets to known characters without it.
    EXPECT_EQ(loadBoxCharSet(LineKind::Single)[BoxRole::TopLeft], 218);
    EXPECT_EQ(loadBoxCharSet(LineKind::Double)[BoxRole::TopLeft], 201);
}

// The test assigns only the kind and calls nothing to refresh the rest, so the label and the box
// set must both follow from the kind at the time they are asked for. A new setting starts as
// single.
TEST(BoxCharacters, LineSettingKeepsKindLabelAndSetTogether) {
    LineSetting setting;
    EXPECT_STREQ(setting.label(), "Single");
    EXPECT_EQ(setting.boxes()[BoxRole::Horizontal], 196);
    setting.kind = LineKind::Double;
    EXPECT_EQ(setting.kind, LineKind::Double);
    EXPECT_STREQ(setting.label(), "Double");
    EXPECT_EQ(setting.boxes()[BoxRole::Horizontal], 205);
    // Going back to single shows that the change to double left nothing behind.
    setting.kind = LineKind::Single;
    EXPECT_STREQ(setting.label(), "Single");
    EXPECT_EQ(setting.boxes()[BoxRole::Cross], 197);
}

// The junction rules as plain text, in their order, read below by a small
// parser of this test's own: the implementation's table is not used.
struct RuleText {
    // The rule's number, in step with its place in the array. The place is what decides which rule
    // is tried first.
    int order;
    // The code of the character to draw in the cursor cell when the rule applies.
    int result;
    // The sides that must have no link at all, as letters parted by ", ", or the word "none" when
    // no side is required to be empty.
    const char* mustBeNone;
    // Alternatives parted by "; ", of which one is enough. Each gives a line kind, one or more
    // directions joined by "or", and optionally " with " and conditions parted by ", " that must
    // all hold.
    const char* alternatives;
};
// The first rule that fits wins, so the order matters. A double line going up with single lines
// left and right and nothing above or below fits rule 38, giving 208, but would also fit rule 39,
// giving 215. The separators and spaces must stay exactly as they are, because the parser splits
// on them.
const RuleText RulesText[] = {
    {1, 180, "R", "Single Down with A=S, L=S; Single Up with B=S, L=S; Single Left with A=S, B=S"},
    {2, 185, "R", "Double Down with A=D, L=D; Double Up with B=D, L=D; Double Left with A=D, B=D"},
    {3, 191, "A, R", "Single Down with L=S; Single Left with B=S"},
    {4, 187, "A, R", "Double Down with L=D; Double Left with B=D"},
    {5, 217, "B, R", "Single Left with A=S; Single Up with L=S"},
    {6, 188, "B, R", "Double Left with A=D; Double Up with L=D"},
    {7, 218, "A, L", "Single Down with R=S; Single Right with B=S"},
    {8, 201, "A, L", "Double Down with R=D; Double Right with B=D"},
    {9, 192, "B, L", "Single Right with A=S; Single Up with R=S"},
    {10, 200, "B, L", "Double Right with A=D; Double Up with R=D"},
    {11, 193, "B",
     "Single Up with L=S, R=S; Single Right with A=S, L=S; Single Left with A=S, R=S"},
    {12, 202, "B",
     "Double Up with L=D, R=D; Double Right with A=D, L=D; Double Left with A=D, R=D"},
    {13, 194, "A",
     "Single Down with L=S, R=S; Single Right with B=S, L=S; Single Left with B=S, R=S"},
    {14, 203, "A",
     "Double Down with L=D, R=D; Double Right with B=D, L=D; Double Left with B=D, R=D"},
    {15, 195, "L",
     "Single Down with A=S, R=S; Single Up with B=S, R=S; Single Right with A=S, B=S"},
    {16, 204, "L",
     "Double Down with A=D, R=D; Double Up with B=D, R=D; Double Right with A=D, B=D"},
    {17, 197, "none",
     "Single Down with A=S, L=S, R=S; Single Up with B=S, L=S, R=S; Single Left with A=S, B=S, "
     "R=S; Single Right with A=S, B=S, L=S"},
    {18, 206, "none",
     "Double Down with A=D, L=D, R=D; Double Up with B=D, L=D, R=D; Double Left with A=D, B=D, "
     "R=D; Double Right with A=D, B=D, L=D"},
    {19, 179, "L, R", "Single Up or Down"},
    {20, 186, "L, R", "Double Up or Down"},
    {21, 196, "A, B", "Single Left or Right"},
    {22, 205, "A, B", "Double Left or Right"},
    {23, 213, "A, L", "Double Right with B=S, R≠S; Single Down with B≠D, R=D"},
    {24, 214, "A, L", "Double Down with B≠S, R=S; Single Right with B=D, R≠D"},
    {25, 183, "A, R", "Double Down with B≠S, L=S; Single Left with B=D, L≠D"},
    {26, 184, "A, R", "Double Left with B=S, L≠S; Single Down with B≠D, L=D"},
    {27, 211, "B, L", "Double Up with A≠S, R=S; Single Right with A=D, R≠D"},
    {28, 212, "B, L", "Double Right with A=S, R≠S; Single Up with A≠D, R=D"},
    {29, 189, "B, R", "Double Up with A≠S, L=S; Single Left with A=D, L≠D"},
    {30, 190, "B, R", "Double Left with A=S, L≠S; Single Up with A≠D, L=D"},
    {31, 198, "L", "Double Right with A=S, B=S; Single Up or Down with R=D"},
    {32, 199, "L", "Single Right with A=D, B=D; Double Up or Down with R=S"},
    {33, 209, "A", "Single Down with L=D, R=D; Double Left or Right with B=S"},
    {34, 210, "A", "Double Down with L=S, R=S; Single Left or Right with B=D"},
    {35, 181, "R", "Double Left with A=S, B=S; Single Up or Down with L=D"},
    {36, 182, "R", "Single Left with A=D, B=D; Double Up or Down with L=S"},
    {37, 207, "B", "Single Up with L=D, R=D; Double Left or Right with A=S"},
    {38, 208, "B", "Double Up with A≠S, L=S, R=S; Single Left or Right with A=D, L≠D, R≠D"},
    {39, 215, "none", "Double Up or Down with L=S, R=S; Single Left or Right with A=D, B=D"},
    {40, 216, "none", "Single Up or Down with L=D, R=D; Double Left or Right with A=S, B=S"},
};

// The four links keyed by the letters the rules use.
using Around = std::map<char, Link>;

// Returns at least one part: text without the separator comes back whole, which is how a rule with
// a single alternative or a single side is read. The separator must not be empty, or the search
// would never move forward.
std::vector<std::string> split(const std::string& s, const std::string& by) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = s.find(by, from)) != std::string::npos; from = at + by.size())
        parts.push_back(s.substr(from, at - from));
    // The loop stores only what stands before a separator, so the piece after the last one is
    // added here.
    parts.push_back(s.substr(from));
    return parts;
}

// The names must match the words in RulesText letter for letter, since alternativeHolds compares
// them as strings.
const char* directionName(MoveDirection d) {
    switch (d) {
        case MoveDirection::Up:
            return "Up";
        case MoveDirection::Down:
            return "Down";
        case MoveDirection::Left:
            return "Left";
        case MoveDirection::Right:
            return "Right";
        case MoveDirection::None:
            break;
    }
    // None has no word in the rules. Its empty name serves only the failure message of the
    // exhaustive test.
    return "";
}

// One alternative such as "Single Up or Down with L=D, R≠S".
bool alternativeHolds(const std::string& text, const std::string& direction,
                      const std::string& kind, const Around& around) {
    // For "Single Up or Down with L=D" the head is "Single Up or Down" and the second part "L=D".
    // Without " with " there is only the head.
    const std::vector<std::string> head = split(text, " with ");
    const std::vector<std::string> words = split(head[0], " ");
    if (words[0] != kind) return false;
    bool named = false;
    // The search starts after the line kind. The word "or" is compared as well, but it equals no
    // direction and so does no harm.
    for (size_t i = 1; i < words.size(); ++i) named = named || words[i] == direction;
    if (!named) return false;
    // An alternative without conditions, as in rules 19 to 22, holds on kind and direction alone.
    // The sides it needs empty were already checked by readRules.
    if (head.size() == 1) return true;
    for (const std::string& cond : split(head[1], ", ")) {
        const Link side = around.at(cond[0]);
        // In "R≠S" the sign fills bytes 1 to 3 and the wanted letter is byte 4. In "R=S" the sign
        // is byte 1 and the letter byte 2, which explains the two offsets below.
        const bool negated = cond.substr(1, 3) == "≠";  // three bytes in UTF-8
        const Link wanted = linkFromLetter(cond.substr(negated ? 4 : 2));
        // One failed condition rejects the alternative. A side with no link satisfies "≠": with B
        // empty, "B≠S" holds just as it does with B double.
        if (negated ? side == wanted : side != wanted) return false;
    }
    return true;
}

// Finds the first rule that fits. For a single line going down with a single line on the left
// only, rule 1 has its right side empty but needs A=S, rule 2 is for double lines, and rule 3
// holds, giving 191.
std::optional<int> readRules(MoveDirection d, LineKind k, const Around& around) {
    const std::string direction = directionName(d);
    const std::string kind = k == LineKind::Single ? "Single" : "Double";
    for (const RuleText& rule : RulesText) {
        bool clear = true;
        if (std::string(rule.mustBeNone) != "none")
            for (const std::string& side : split(rule.mustBeNone, ", "))
                clear = clear && around.at(side[0]) == Link::None;
        // A link on a side that must be empty rules out the whole rule, whatever its alternatives
        // say.
        if (!clear) continue;
        for (const std::string& alt : split(rule.alternatives, "; "))
            if (alternativeHolds(alt, direction, kind, around)) return rule.result;
    }
    // Some surroundings fit no rule, such as a single line going up between a double line on the
    // left and a single one on the right. The empty result means there is no junction to draw.
    return std::nullopt;
}

// Runs through 5 directions, 2 kinds and 3 links on each of 4 sides, 810 combinations in all, so a
// changed entry in the implementation's table shows up whenever it alters a result.
TEST(JunctionRules, EveryDirectionKindAndNeighbourCombinationFollowsTheRules) {
    const Link links[] = {Link::None, Link::Single, Link::Double};
    const MoveDirection directions[] = {MoveDirection::Up, MoveDirection::Down, MoveDirection::Left,
                                        MoveDirection::Right, MoveDirection::None};
    int junctions = 0;
    for (MoveDirection d : directions)
        for (LineKind k : {LineKind::Single, LineKind::Double})
            for (Link a : links)
                for (Link b : links)
                    for (Link l : links)
                        for (Link r : links) {
                            // The same four links go to the parser by letter and to chooseJunction
                            // by position, in the order above, below, left, right. Both must keep
                            // that order or the two sides would be answering different questions.
                            const Around around{{'A', a}, {'B', b}, {'L', l}, {'R', r}};
                            // The rules name no direction for None, so the expected answer is set
                            // here without asking the parser.
                            const std::optional<int> want =
                                d == MoveDirection::None ? std::nullopt : readRules(d, k, around);
                            const std::optional<uint8_t> got = chooseJunction(d, k, {a, b, l, r});
                            // The message gives links and kind as their enum numbers, enough to
                            // find the one failing combination among the hundreds.
                            const std::string where = std::string(directionName(d)) + " kind " +
                                                      std::to_string(static_cast<int>(k)) + " A" +
                                                      std::to_string(static_cast<int>(a)) + " B" +
                                                      std::to_string(static_cast<int>(b)) + " L" +
                                                      std::to_string(static_cast<int>(l)) + " R" +
                                                      std::to_string(static_cast<int>(r));
                            // Whether there is a junction is compared before its code. ASSERT
                            // leaves the test on a mismatch, so the results are read below only
                            // when both hold a value.
                            ASSERT_EQ(got.has_value(), want.has_value()) << where;
                            if (want) {
                                ASSERT_EQ(*got, *want) << where;
                                ++junctions;
                            }
                        }
    // Both readings could agree on "never a junction"; they must not.
    EXPECT_GT(junctions, 100);
}

// A few results worked out by hand, so that the reading above is itself
// held to known answers.
TEST(JunctionRules, HandWorkedCases) {
    struct Case {
        const char* what;
        MoveDirection d;
        LineKind k;
        // Listed as above, below, left, right, and {} stands for no lines around the cell.
        Neighbours n;
        std::optional<uint8_t> want;
    };
    const Link N = Link::None, S = Link::Single, D = Link::Double;
    const MoveDirection Up = MoveDirection::Up, Down = MoveDirection::Down;
    const LineKind Sgl = LineKind::Single, Dbl = LineKind::Double;
    // Pairs of cases differ by one link to show what it decides. Going down with a line on the
    // left gives 191 by rule 3, but a line above as well rules that out and rule 1 gives 180. With
    // A and L double, a single line going up fails rule 30 and falls through to rule 35, giving
    // 181.
    const Case cases[] = {
        {"single up alone", Up, Sgl, {}, 179},
        {"single left alone", MoveDirection::Left, Sgl, {}, 196},
        {"double up alone", Up, Dbl, {}, 186},
        {"double right alone", MoveDirection::Right, Dbl, {}, 205},
        {"down, line ends on the left", Down, Sgl, {N, N, S, N}, 191},
        {"the same with a line from above", Down, Sgl, {S, N, S, N}, 180},
        {"up between double and single", Up, Sgl, {N, N, D, S}, std::nullopt},
        {"double up, rule 38 fails on A=S", Up, Dbl, {S, N, S, S}, 215},
        {"single up, L=D A=D: rule 30 needs A≠D", Up, Sgl, {D, N, D, N}, 181},
        {"End is no direction", MoveDirection::None, Sgl, {}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(chooseJunction(c.d, c.k, c.n), c.want) << c.what;
    // Four key codes map to the four directions. 79 gives None, for which chooseJunction returns
    // no junction, as the last case above expects.
    EXPECT_EQ(moveDirectionForKey(72), MoveDirection::Up);
    EXPECT_EQ(moveDirectionForKey(80), MoveDirection::Down);
    EXPECT_EQ(moveDirectionForKey(75), MoveDirection::Left);
    EXPECT_EQ(moveDirectionForKey(77), MoveDirection::Right);
    EXPECT_EQ(moveDirectionForKey(79), MoveDirection::None);
}

// A cross of single lines around (10, 20): a line above and below that
// reach the cell, and lines left and right.
FormDocument crossAround(int row, int col) {
    // The centre cell stays blank, and both row and col must be at least 2, because cells are
    // counted from 1 and the neighbours above and to the left are written too.
    FormDocument doc;
    doc.ch(row - 1, col) = 179;
    doc.ch(row + 1, col) = 179;
    doc.ch(row, col - 1) = 196;
    // The line on the right is a double one, unlike the other three, so a mix-up of left and right
    // would show in the results.
    doc.ch(row, col + 1) = 205;
    // The four lines count as master text, which the filling-in test relies on: they must be
    // ignored there until a cell is marked as filled in.
    for (CellPos p : {CellPos{row - 1, col}, CellPos{row + 1, col}, CellPos{row, col - 1},
                      CellPos{row, col + 1}})
        doc.kind(p.row, p.col) = FieldKind::MasterText;
    return doc;
}

// The cursor stays on form cell (10, 20) in all cases and only its place in the window changes. A
// neighbour past the window's edge must read as None even though the form holds a line there.
TEST(GatherNeighbours, ReadsOnlyCellsInsideTheWindow) {
    const FormDocument doc = crossAround(10, 20);
    const Neighbours all{Link::Single, Link::Single, Link::Single, Link::Double};
    struct Case {
        const char* what;
        // The cursor's place in the window, counted from 1. The edge cases put the window at rows
        // 1 to 23 and columns 1 to 80.
        int screenRow, screenCol;
        Neighbours want;
    };
    // Each edge case loses exactly the one link that lies beyond that edge, and the other three
    // stay as in the first case.
    const Case cases[] = {
        {"inside", 5, 30, all},
        {"top row of the window", 1, 30, {Link::None, Link::Single, Link::Single, Link::Double}},
        {"bottom row", 23, 30, {Link::Single, Link::None, Link::Single, Link::Double}},
        {"left column", 5, 1, {Link::Single, Link::Single, Link::None, Link::Double}},
        {"right column", 5, 80, {Link::Single, Link::Single, Link::Single, Link::None}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gatherNeighbours(doc, {{10, 20}, c.screenRow, c.screenCol}, FormUse::Master),
                  c.want)
            << c.what;
}

// The first half checks that the kind of a cell decides whether it links while filling in, the
// second that the character decides it in master use.
TEST(GatherNeighbours, FillingInIgnoresMasterLinesAndLettersNeverLink) {
    FormDocument doc = crossAround(10, 20);
    doc.kind(11, 20) = FieldKind::FilledIn;  // a line drawn while filling in
    // Only the cell below was marked as filled in, so it alone links, although the characters of
    // the other three still have arms toward the cursor.
    EXPECT_EQ(gatherNeighbours(doc, {{10, 20}, 5, 30}, FormUse::FillingIn),
              (Neighbours{Link::None, Link::Single, Link::None, Link::None}));
    doc.ch(9, 20) = 'A';   // a letter
    doc.ch(10, 21) = 196;  // a horizontal line on the right does reach left
    doc.ch(11, 20) = 196;  // but one below has no arm up
    // The left line from crossAround is unchanged and still links. The right one is now Single
    // instead of Double, because 196 has replaced 205 there.
    EXPECT_EQ(gatherNeighbours(doc, {{10, 20}, 5, 30}, FormUse::Master),
              (Neighbours{Link::None, Link::None, Link::Single, Link::Single}));
}

}  // namespace
}  // namespace kestra
