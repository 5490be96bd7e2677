// The editing operations on the document: the field kind a stored character
// gives its cell, what a typed key is stored as, insert and delete in a row,
// centring, erasing, and the tab stops.
#include "models/form/editing.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

constexpr uint16_t Underscore = UnderscoreChar;
constexpr uint16_t Blank = BlankChar;

std::string rowText(const FormDocument& d, int row, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(d.ch(row, c));
    return s;
}

void put(FormDocument& d, int row, int col, const std::string& text,
         FieldKind kind = FieldKind::MasterText, uint16_t style = NormalStyle) {
    for (size_t i = 0; i < text.size(); ++i) {
        const int c = col + static_cast<int>(i);
        d.ch(row, c) = static_cast<uint8_t>(text[i]);
        d.style(row, c) = style;
        d.kind(row, c) = kind;
    }
}

// Every row of the stored-kind rules, in their order: the first that
// matches wins, so each case below would come out otherwise under a later
// rule.
TEST(StoredKind, FirstMatchingRuleWins) {
    using K = FieldKind;
    struct Case {
        FormUse use;
        uint16_t t;
        uint16_t style;
        K old;
        K want;
    } cases[] = {
        {FormUse::Master, Underscore, NormalStyle, K::Blank, K::MasterText},  // an underlined blank
        {FormUse::Master, Underscore, LineStyle, K::FieldTabStop, K::FieldTabStop},
        {FormUse::FillingIn, Underscore, LineStyle, K::FieldPosition, K::FieldPosition},
        {FormUse::Master, Blank, NormalStyle, K::TabStop, K::TabStop},
        {FormUse::Master, Blank, NormalStyle, K::MasterText, K::Blank},
        {FormUse::FillingIn, 'A', NormalStyle, K::FieldPosition, K::FieldPosition},
        {FormUse::FillingIn, 'A', NormalStyle, K::TabStop, K::TabStop},
        {FormUse::FillingIn, Blank, NormalStyle, K::FilledIn, K::Blank},
        {FormUse::FillingIn, Underscore, LineStyle, K::Blank, K::FilledIn},
        {FormUse::Master, Underscore, LineStyle, K::Blank, K::FieldPosition},
        {FormUse::FillingIn, 'A', NormalStyle, K::Blank, K::FilledIn},
        {FormUse::Master, 'A', NormalStyle, K::FieldPosition, K::MasterText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.t) + " over " + std::to_string(static_cast<int>(c.old)));
        EXPECT_EQ(storedKindFor(c.use, c.t, c.style, c.old), c.want);
    }
}

TEST(TypedChar, StyleRulesOfATypedKey) {
    CurrentStyle normal, underlined, bold, italic;
    resetCurrentStyle(normal);
    underlined.setCode(NormalStyle + 8);
    bold.setCode(NormalStyle + 16);
    italic.setCode(4);
    struct Case {
        uint16_t key;
        bool lineChar;
        const CurrentStyle& style;
        StyledChar want;
    } cases[] = {
        {Underscore, false, italic, {Underscore, LineStyle}},  // a typed "_" is a field position
        {'X', true, italic, {'X', LineStyle}},                 // a character of the line tool
        {Blank, false, underlined, {Underscore, NormalStyle + 8}},
        {Blank, false, bold, {BoldBlank, NormalStyle + 16}},
        {Blank, false, normal, {Blank, NormalStyle}},
        {'A', false, italic, {'A', 4}},
    };
    for (const Case& c : cases) EXPECT_EQ(typedChar(c.key, c.lineChar, c.style), c.want) << c.key;
}

TEST(RowEdits, InsertLosesTheLastCellAndDeleteBlanksIt) {
    FormDocument d;
    d.setWidth(1);
    put(d, 5, 1, "ABCD");
    put(d, 5, 80, "ZQ");  // the Q lies beyond the width
    openGap(d, 5, 2);
    EXPECT_EQ(rowText(d, 5, 1, 5), "ABBCD");  // the cell itself stays until it is typed over
    EXPECT_EQ(d.ch(5, 80), ' ');              // the "Z" at the width is gone
    EXPECT_EQ(d.ch(5, 81), 'Q');              // nothing beyond the width is touched
    deleteCell(d, 5, 1);
    EXPECT_EQ(rowText(d, 5, 1, 4), "BBCD");
    EXPECT_EQ(d.ch(5, 81), 'Q');
    EXPECT_EQ(d.ch(5, 80), ' ');
    EXPECT_EQ(d.kind(5, 80), FieldKind::Blank);
    EXPECT_EQ(d.style(5, 80), NormalStyle);
}

TEST(RowEdits, CentreRow) {
    struct Case {
        int width;
        int first;
        std::string text;
        int wantFirst;
    } cases[] = {
        {80, 1, "ABC", 39},    // (80 - 3) div 2 + 1
        {80, 70, "ABC", 39},   // from the right
        {132, 1, "ABCD", 65},  // (132 - 4) div 2 + 1
        {80, 39, "ABC", 39},   // already centred
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " at " + std::to_string(c.first));
        FormDocument d;
        d.setWidth(FormDocument::widthChoiceFor(c.width));
        put(d, 2, c.first, c.text, FieldKind::MasterText, 4);
        centreRow(d, 2);
        EXPECT_EQ(rowText(d, 2, c.wantFirst, c.wantFirst + 2), c.text.substr(0, 3));
        EXPECT_EQ(d.style(2, c.wantFirst), 4);  // style and kind move with the character
        EXPECT_EQ(d.kind(2, c.wantFirst), FieldKind::MasterText);
        if (c.first != c.wantFirst) {
            EXPECT_EQ(d.ch(2, c.first), ' ');
            EXPECT_EQ(d.kind(2, c.first), FieldKind::Blank);
        }
    }
    FormDocument empty;
    centreRow(empty, 3);
    EXPECT_EQ(empty.rowLength[3], 0);
}

TEST(Erasing, BackspaceCellWhileFillingInAndInMasterEditing) {
    using K = FieldKind;
    struct Case {
        FormUse use;
        K kind;
        StyledChar want;
        K wantKind;
    } cases[] = {
        {FormUse::FillingIn, K::FieldPosition, {Underscore, LineStyle}, K::FieldPosition},
        {FormUse::FillingIn, K::FieldTabStop, {Underscore, LineStyle}, K::FieldTabStop},
        {FormUse::FillingIn, K::TabStop, {Blank, NormalStyle}, K::TabStop},
        {FormUse::FillingIn, K::FilledIn, {Blank, NormalStyle}, K::Blank},
        {FormUse::Master, K::FieldPosition, {Blank, NormalStyle}, K::Blank},
        {FormUse::Master, K::TabStop, {Blank, NormalStyle}, K::Blank},
    };
    for (const Case& c : cases) {
        FormDocument d;
        put(d, 1, 4, "X", c.kind, 4);
        d.recomputeRowLengths();
        EXPECT_EQ(eraseCell(d, c.use, 1, 4, false), c.want);
        EXPECT_EQ(d.ch(1, 4), c.want.ch);
        EXPECT_EQ(d.style(1, 4), c.want.style);
        EXPECT_EQ(d.kind(1, 4), c.wantKind);
    }
}

TEST(Erasing, ToTheEndOfTheRowAndOfTheForm) {
    FormDocument d;
    put(d, 1, 1, "Name:", FieldKind::MasterText);
    put(d, 1, 7, "ab", FieldKind::FieldPosition, NormalStyle);
    put(d, 1, 9, " ", FieldKind::TabStop, 4);
    put(d, 2, 1, "next", FieldKind::FilledIn);
    eraseToEnd(d, FormUse::FillingIn, 1, 2, 1);
    EXPECT_EQ(rowText(d, 1, 1, 9), "Name: __ ");  // the master text stays, the field is back
    EXPECT_EQ(d.style(1, 7), LineStyle);
    EXPECT_EQ(d.kind(1, 7), FieldKind::FieldPosition);
    EXPECT_EQ(d.kind(1, 9), FieldKind::TabStop);
    EXPECT_EQ(d.style(1, 9), NormalStyle);
    EXPECT_EQ(rowText(d, 2, 1, 4), "next");  // Ctrl+E stops at its row

    eraseToEnd(d, FormUse::Master, 1, 3, FormRows);
    EXPECT_EQ(rowText(d, 1, 1, 3), "Na ");
    EXPECT_EQ(d.kind(1, 7), FieldKind::Blank);
    EXPECT_EQ(rowText(d, 2, 1, 4), "    ");
    EXPECT_EQ(d.kind(2, 1), FieldKind::Blank);
}

TEST(TabStops, ToggleHighlightAndClear) {
    FormDocument d;
    put(d, 3, 5, "_", FieldKind::FieldPosition, LineStyle);
    put(d, 3, 9, "x", FieldKind::MasterText);
    d.recomputeRowLengths();
    addTabHighlight(d);  // none yet
    EXPECT_EQ(d.style(3, 5), LineStyle);

    toggleTabStop(d, 3, 5, false);
    EXPECT_EQ(d.kind(3, 5), FieldKind::FieldTabStop);
    EXPECT_EQ(d.style(3, 5), LineStyle + TabHighlight);
    toggleTabStop(d, 3, 7, true);  // the space bar sets nothing
    EXPECT_EQ(d.kind(3, 7), FieldKind::Blank);
    toggleTabStop(d, 3, 7, false);
    EXPECT_EQ(d.kind(3, 7), FieldKind::TabStop);
    toggleTabStop(d, 3, 7, true);  // but it clears a stop
    EXPECT_EQ(d.kind(3, 7), FieldKind::Blank);
    EXPECT_EQ(d.style(3, 7), NormalStyle);

    toggleTabStop(d, 3, 8, false);
    removeTabHighlight(d);
    EXPECT_EQ(d.style(3, 5), LineStyle);
    addTabHighlight(d);
    EXPECT_EQ(d.style(3, 8), NormalStyle + TabHighlight);
    EXPECT_TRUE(clearAllTabStops(d));
    EXPECT_EQ(d.kind(3, 5), FieldKind::FieldPosition);
    EXPECT_EQ(d.kind(3, 8), FieldKind::Blank);
    EXPECT_EQ(d.style(3, 8), NormalStyle);
    EXPECT_FALSE(clearAllTabStops(d));
}

TEST(TabStops, NavigationBetweenStops) {
    FormDocument d;
    d.kind(2, 10) = FieldKind::TabStop;
    d.kind(3, 1) = FieldKind::FieldTabStop;
    d.kind(5, 4) = FieldKind::TabStop;
    d.kind(63, 80) = FieldKind::TabStop;
    struct Case {
        CellPos from;
        TabKey key;
        std::optional<CellPos> want;
    } cases[] = {
        {{1, 1}, TabKey::Tab, CellPos{2, 10}},
        {{2, 10}, TabKey::Tab, CellPos{3, 1}},   // the stop itself is passed
        {{2, 80}, TabKey::Tab, CellPos{3, 1}},   // from the last column: the next row
        {{1, 1}, TabKey::Enter, CellPos{3, 1}},  // Enter skips the row right below
        {{2, 50}, TabKey::Enter, CellPos{5, 4}},
        {{62, 1}, TabKey::Enter, CellPos{63, 80}},  // the row below when it is the last
        {{63, 80}, TabKey::Tab, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextTabStop(d, c.from, c.key), c.want) << c.from.row << "," << c.from.col;
    EXPECT_EQ(previousTabStop(d, {5, 4}), (CellPos{3, 1}));
    EXPECT_EQ(previousTabStop(d, {3, 1}), (CellPos{2, 10}));  // column 1: the row above
    EXPECT_EQ(previousTabStop(d, {2, 10}), std::nullopt);
}

// A key typed while filling in, by the rules the editor types with: the
// verdict, what the cell holds afterwards and where the cursor goes.
TEST(FillInTyping, KeysOnFieldsFreeCellsAndMasterText) {
    using K = FieldKind;
    struct Case {
        const char* what;
        int key;
        uint16_t oldCh;
        K oldKind;
        TypingVerdict verdict;
        uint16_t ch;
        uint16_t style;
        K kind;
        int nextCol;
    } cases[] = {
        {"a letter into a field", 'A', Underscore, K::FieldPosition, TypingVerdict::Type, 'A',
         NormalStyle, K::FieldPosition, 6},
        {"a blank into a field", ' ', 'A', K::FieldPosition, TypingVerdict::Type, Underscore,
         LineStyle, K::FieldPosition, 6},
        {"a letter on a stop", 'A', Underscore, K::FieldTabStop, TypingVerdict::Type, 'A',
         NormalStyle, K::FieldTabStop, 6},
        {"a letter into a free cell", 'x', Blank, K::Blank, TypingVerdict::Type, 'x', NormalStyle,
         K::FilledIn, 6},
        {"code 0 types the left arrow", 0, Underscore, K::FieldPosition, TypingVerdict::Type, 27,
         NormalStyle, K::FieldPosition, 6},
        {"master text is protected", 'A', 'M', K::MasterText, TypingVerdict::Refuse, 'M',
         NormalStyle, K::MasterText, 5},
        {"a tab is no character", 9, Underscore, K::FieldPosition, TypingVerdict::Ignore,
         Underscore, LineStyle, K::FieldPosition, 5},
        {"code 30 neither", 30, Underscore, K::FieldPosition, TypingVerdict::Ignore, Underscore,
         LineStyle, K::FieldPosition, 5},
        {"a filler is never typed over", 'A', WideFiller, K::FieldPosition, TypingVerdict::Refuse,
         WideFiller, LineStyle, K::FieldPosition, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormDocument d;
        d.ch(2, 5) = c.oldCh;
        d.kind(2, 5) = c.oldKind;
        d.style(2, 5) = c.oldCh == Underscore || c.oldCh == WideFiller ? LineStyle : NormalStyle;
        const FillInTyping got = typeFillInKey(d, {2, 5}, c.key);
        EXPECT_EQ(got.verdict, c.verdict);
        EXPECT_EQ(got.nextCol, c.nextCol);
        EXPECT_EQ(d.ch(2, 5), c.ch);
        EXPECT_EQ(d.style(2, 5), c.style);
        EXPECT_EQ(d.kind(2, 5), c.kind);
    }
}

// A double-width character in a field (typed there in a wide style): a
// narrow letter may not replace its left half, a blank blanks both halves,
// and the cursor stays on the form's last column.
TEST(FillInTyping, DoubleWidthCharactersAndTheLastColumn) {
    FormDocument d;
    put(d, 1, 1, "___", FieldKind::FieldPosition, LineStyle);
    put(d, 1, 2, "W", FieldKind::FieldPosition, 6);
    d.ch(1, 3) = WideFiller;
    d.style(1, 3) = 6;
    EXPECT_EQ(typeFillInKey(d, {1, 2}, 'B').verdict, TypingVerdict::Refuse);
    const FillInTyping blank = typeFillInKey(d, {1, 2}, ' ');
    EXPECT_EQ(blank.verdict, TypingVerdict::Type);
    EXPECT_EQ(blank.nextCol, 4);
    EXPECT_EQ(rowText(d, 1, 1, 3), "___");
    EXPECT_EQ(d.style(1, 3), LineStyle);

    put(d, 1, 80, "_", FieldKind::FieldPosition, LineStyle);
    EXPECT_EQ(typeFillInKey(d, {1, 80}, 'Z').nextCol, 80);
    EXPECT_EQ(d.ch(1, 80), 'Z');
}

}  // namespace
}  // namespace kestra
