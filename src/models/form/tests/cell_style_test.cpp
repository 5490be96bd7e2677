// Print styles: the table, the selection keys and the typing rules.
#include "models/form/cell_style.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kestra {
namespace {

// Checks the table of print styles and the rules built on it: which codes exist, how selection
// keys move from one code to another, what a typed character is stored as, and which printer items
// a code yields. The table is the reference for the rest, so after each key the current style is
// compared with the entry for its code. A code carries its variant in its value: 8 more for
// underline and 16 more for bold, on those styles that have variants. Each test builds its own
// current style and sets a code before using it, so the tests don't depend on their order.
TEST(CellStyle, TableNamesAndFamilies) {
    struct Row {
        uint16_t code;
        const char* name;
        StyleFamily family;
    };
    using F = StyleFamily;
    const Row rows[] = {
        {1, "Subscript", F::Subscript},
        {2, "Normal", F::Normal},
        {4, "Italic", F::Italic},
        {5, "Double Height", F::DoubleHeight},
        {6, "Double Width", F::DoubleWidth},
        {7, "D-Wide  D-High", F::DWideDHigh},
        {8, "Condensed", F::Condensed},
        {9, "Superscript", F::Superscript},
        {10, "Normal  Underline ", F::Normal},
        {12, "Italic  Underline ", F::Italic},
        {13, "Double Height  Underline ", F::DoubleHeight},
        {14, "Double Width  Underline ", F::DoubleWidth},
        {15, "D-Wide  D-High  Underline ", F::DWideDHigh},
        {18, " Normal  BOLD ", F::Normal},
        {20, " Italic  BOLD ", F::Italic},
        {21, " Double Height  BOLD ", F::DoubleHeight},
        {22, " Double Width  BOLD ", F::DoubleWidth},
        {23, " D-Wide  D-High  BOLD ", F::DWideDHigh},
        {26, " Normal  BOLD  Underline ", F::Normal},
        {28, " Italic  BOLD  Underline ", F::Italic},
        {29, " Double Height BOLD Underline", F::DoubleHeight},
        {30, "Double Width  BOLD  Underline", F::DoubleWidth},
        {31, "D-Wide D-High  BOLD Underline", F::DWideDHigh},
    };
    // Worked for code 26: 26 % 16 is 10, so it is underlined, and 26 >= 16, so it is bold. Code 9
    // stays below 10 and is plain.
    for (const Row& r : rows) {
        const CellStyle* s = findCellStyle(r.code);
        // Stops the test here, because the lines below dereference the pointer.
        ASSERT_NE(s, nullptr) << r.code;
        // The names must match to the blank, and their spacing is irregular, so tidying a name in
        // the table breaks this.
        EXPECT_STREQ(s->name, r.name) << r.code;
        EXPECT_EQ(s->family, r.family) << r.code;
        // Underline is +8 on the foreground, BOLD is background 1.
        EXPECT_EQ(s->underline, r.code % 16 >= 10) << r.code;
        EXPECT_EQ(s->bold, r.code >= 16) << r.code;
    }
    // Code 3 has an entry but an empty name, so it is checked apart from the rows.
    ASSERT_NE(findCellStyle(3), nullptr);
    EXPECT_STREQ(findCellStyle(3)->name, "");
    // Adding 8 or 16 doesn't give a style for every base: 17 is 1 + 16, 19 is 3 + 16 and 25 is 9 +
    // 16, and none of them has an entry.
    for (uint16_t code : {0, 11, 16, 17, 19, 24, 25, 27, 32, 98, 111})
        EXPECT_EQ(findCellStyle(code), nullptr) << code;
    // The 23 rows above plus code 3.
    EXPECT_EQ(allCellStyles().size(), 24u);
}

TEST(CellStyle, ResetIsNormal) {
    CurrentStyle s;
    s.setCode(31);
    // The colour is changed directly, without setCode, so the reset has to restore the colours as
    // well as the name, family and flags.
    s.fg = 7;  // a tool changed the colours
    resetCurrentStyle(s);
    EXPECT_EQ(s.code(), 2);
    EXPECT_EQ(s.name, "Normal");
    EXPECT_EQ(s.family, StyleFamily::Normal);
    EXPECT_FALSE(s.underline);
    EXPECT_FALSE(s.bold);
}

// Runs a key sequence from a starting code and returns the codes after each key.
std::vector<int> run(uint16_t start, std::initializer_list<int> keys) {
    CurrentStyle s;
    s.setCode(start);
    std::vector<int> codes;
    for (int k : keys) {
        selectStyle(s, k);
        codes.push_back(s.code());
        // The members always follow the resulting code.
        const CellStyle* entry = findCellStyle(s.code());
        // An ASSERT can't be used here, since it returns without a value and this function returns
        // a vector. The test therefore carries on, and the check below guards the dereference.
        EXPECT_NE(entry, nullptr);
        if (entry) {
            EXPECT_EQ(s.name, entry->name);
            EXPECT_EQ(s.underline, entry->underline);
            EXPECT_EQ(s.bold, entry->bold);
        }
    }
    return codes;
}

TEST(CellStyle, UnderlineAndBoldTransitions) {
    using namespace StyleKeys;
    // The keys are not toggles. From 2, AltU gives 10 and AltB adds bold for 26; AltU then drops
    // the bold for 10, AltB gives 26 again, and a second AltB drops the underline for 18.
    EXPECT_EQ(run(2, {AltU, AltB, AltU, AltB, AltB}), (std::vector<int>{10, 26, 10, 26, 18}));
    // Per family: plain, Underline, BOLD, BOLD Underline under each key.
    for (int base : {2, 4, 5, 6, 7}) {
        // For base 5 the four codes are 5, 13, 21 and 29. From 29, AltU leads to 13 and AltB to
        // 21, while a key pressed on its own plain variant changes nothing.
        const int u = base + 8;
        EXPECT_EQ(run(base, {AltU}), std::vector<int>{u}) << base;
        EXPECT_EQ(run(base, {AltB}), std::vector<int>{base + 16}) << base;
        EXPECT_EQ(run(u, {AltU}), std::vector<int>{u}) << base;
        EXPECT_EQ(run(u, {AltB}), std::vector<int>{u + 16}) << base;
        EXPECT_EQ(run(base + 16, {AltU}), std::vector<int>{u + 16}) << base;
        EXPECT_EQ(run(base + 16, {AltB}), std::vector<int>{base + 16}) << base;
        EXPECT_EQ(run(u + 16, {AltU}), std::vector<int>{u}) << base;
        EXPECT_EQ(run(u + 16, {AltB}), std::vector<int>{base + 16}) << base;
    }
}

TEST(CellStyle, SelectionKeys) {
    using namespace StyleKeys;
    const std::pair<int, int> keys[] = {{AltN, 2}, {AltI, 4}, {AltW, 6}, {AltT, 5},
                                        {AltX, 7}, {AltL, 1}, {AltS, 9}, {AltC, 8}};
    for (auto [key, code] : keys) {
        CurrentStyle s;
        // Code 31 is both bold and underlined, so every key here has to clear both, even AltX,
        // which stays in the same family and goes to 7.
        s.setCode(31);
        EXPECT_TRUE(selectStyle(s, key)) << key;
        EXPECT_EQ(s.code(), code) << key;
        EXPECT_EQ(s.bg, 0);
        EXPECT_FALSE(s.underline);
        EXPECT_FALSE(s.bold);
    }
    // No variants of the single styles; keys that are not style keys.
    for (uint16_t single : {1, 8, 9}) {
        for (int key : {AltU, AltB}) {
            CurrentStyle s;
            s.setCode(single);
            // Simply adding 8 to code 1 would land on 9, which is Superscript and not an
            // underlined Subscript, so the key must be refused.
            EXPECT_FALSE(selectStyle(s, key));
            EXPECT_EQ(s.code(), single);
        }
    }
    for (int key : {16, 18, 19, 24, 32, 47, 50, 35}) {
        CurrentStyle s;
        // An underlined start shows up a refused key that resets the style anyway.
        s.setCode(12);
        EXPECT_FALSE(selectStyle(s, key)) << key;
        EXPECT_EQ(s.code(), 12) << key;
        EXPECT_EQ(s.name, "Italic  Underline ");
    }
}

TEST(CellStyle, DoubleWidthFamilyIgnoresToolColours) {
    CurrentStyle s;
    s.setCode(22);
    EXPECT_TRUE(s.doubleWidthFamily());
    // These are the colours of code 2, yet the answer must still come from the style chosen
    // through setCode.
    s.fg = 2;
    s.bg = 0;  // a tool drawing in Normal colours does not change the family
    EXPECT_TRUE(s.doubleWidthFamily());
    for (uint16_t code : {7, 15, 23, 31, 6, 14, 30}) {
        s.setCode(code);
        EXPECT_TRUE(s.doubleWidthFamily()) << code;
    }
    // Double height alone doesn't count as wide, whether plain, underlined or bold (5, 13, 21,
    // 29).
    for (uint16_t code : {1, 2, 4, 5, 8, 9, 13, 21, 29}) {
        s.setCode(code);
        EXPECT_FALSE(s.doubleWidthFamily()) << code;
    }
}

TEST(CellStyle, TypingRules) {
    CurrentStyle s;
    struct Case {
        uint16_t code;
        uint8_t typed;
        uint16_t ch;
        uint16_t style;
    };
    // A blank is stored as 32 when plain, 255 when bold and 95 when underlined, and underline wins
    // when both apply, as with 28. A typed underscore is also 95 but always takes style 3, so only
    // the style tells it from an underlined blank.
    const Case cases[] = {
        {2, ' ', 32, 2},    {20, ' ', 255, 20}, {12, ' ', 95, 12},
        {28, ' ', 95, 28},  {10, '_', 95, 3},   {2, '_', 95, 3},
        {20, 'A', 'A', 20}, {6, 'A', 'A', 6},   {18, 0xDB, 0xDB, 18},
    };
    for (const Case& c : cases) {
        s.setCode(c.code);
        // The cast makes a failure print the typed code as a number, not as a character.
        EXPECT_EQ(storedCharFor(c.typed, s), c.ch) << c.code << " " << int(c.typed);
        EXPECT_EQ(storedStyleFor(c.typed, s), c.style) << c.code << " " << int(c.typed);
    }
    // After an underlined style is left through a reset, a blank is plain again.
    s.setCode(10);
    resetCurrentStyle(s);
    EXPECT_EQ(storedCharFor(' ', s), 32);
}

TEST(CellStyle, PrinterItems) {
    using P = PrinterItem;
    auto items = [](uint16_t code) {
        auto span = printerItemsFor(code);
        return std::vector<P>(span.begin(), span.end());
    };
    EXPECT_TRUE(items(2).empty());
    EXPECT_TRUE(items(3).empty());
    EXPECT_TRUE(items(8).empty());
    // Code 11 has no table entry and yields an empty list, just like a style that sends nothing.
    EXPECT_TRUE(items(11).empty());
    EXPECT_EQ(items(1), std::vector<P>{P::SubOn});
    EXPECT_EQ(items(9), std::vector<P>{P::SuperOn});
    EXPECT_EQ(items(7), (std::vector<P>{P::WideOn, P::HighOn, P::WideHighExtra}));
    EXPECT_EQ(items(12), (std::vector<P>{P::ItalicOn, P::UnderlineOn}));
    EXPECT_EQ(items(26), (std::vector<P>{P::BoldOnA, P::BoldOnB, P::UnderlineOn}));
    EXPECT_EQ(items(29), (std::vector<P>{P::HighOn, P::BoldOnA, P::BoldOnB, P::UnderlineOn}));
    // The longest list fixes the whole order: width, height, the bold pair, underline, then the
    // extra item last.
    EXPECT_EQ(items(31), (std::vector<P>{P::WideOn, P::HighOn, P::BoldOnA, P::BoldOnB,
                                         P::UnderlineOn, P::WideHighExtra}));
    // Every selectable style except Normal and Condensed sends something, and
    // underlined styles always end their own items with UnderlineOn before
    // any WideHighExtra.
    for (const CellStyle& s : allCellStyles()) {
        auto v = items(s.code);
        if (s.code == 2 || s.code == 3 || s.code == 8) continue;
        EXPECT_FALSE(v.empty()) << s.code;
        // These searches test presence only; the order is held by the exact lists above.
        bool hasUnderline = std::find(v.begin(), v.end(), P::UnderlineOn) != v.end();
        bool hasBold = std::find(v.begin(), v.end(), P::BoldOnA) != v.end();
        EXPECT_EQ(hasUnderline, s.underline) << s.code;
        EXPECT_EQ(hasBold, s.bold) << s.code;
        bool hasExtra = std::find(v.begin(), v.end(), P::WideHighExtra) != v.end();
        EXPECT_EQ(hasExtra, s.family == StyleFamily::DWideDHigh) << s.code;
    }
}

}  // namespace
}  // namespace kestra
