// Typing, the fill-in rules and the editing keys.
#include "editor_fixture.h"

namespace kestra::test {
namespace {

using TypingTest = EditorTest;

// Text in place on a fill-in form refuses a letter: the error tone sounds, the text stays and the
// cursor does not move. The field cells after it do accept one.
TEST_F(TypingTest, MasterTextIsProtectedWhileFillingIn) {
    newForm(80, FormMode::FillIn);
    put(2, 1, "Name:");
    field(2, 7, 5);
    at(0, 0, 2, 2);
    resume("\"x\"");
    EXPECT_EQ(tp.takeTones(), "error");
    EXPECT_EQ(formText(2, 1, 5), "Name:");
    EXPECT_EQ(ed.curCol, 2);

    // The space bar steps over the text, then a letter goes into the field.
    resume("Space Space Space Space Space \"A\"");
    // Five spaces carry the cursor from column 2 to column 7, over the rest of the text and the
    // blank in column 6, without a tone or a changed cell.
    EXPECT_EQ(tp.takeTones(), "");
    EXPECT_EQ(formText(2, 1, 12), "Name: A____ ");
    // The typed cell takes the normal style but stays a field position. That kind is what tells a
    // later erase to put the underscore back instead of a blank.
    EXPECT_EQ(doc.kind(2, 7), FieldKind::FieldPosition);
    EXPECT_EQ(doc.style(2, 7), NormalStyle);
    EXPECT_TRUE(doc.modified());
    EXPECT_TRUE(pagesShowForm());
}

TEST_F(TypingTest, FieldUnderscoresComeBack) {
    newForm(80, FormMode::FillIn);
    field(4, 10, 6);
    at(0, 0, 4, 10);
    // A letter, a blank over the next letter, Backspace over the first.
    resume("\"AB\" Left Space BSpace BSpace");
    // AB fills columns 10 and 11, Left returns to 11, and the space puts an underscore over the B
    // and moves to 12. The two Backspaces then go through 11 and 10, so the whole field is
    // underscores again and the cursor is back on its first cell.
    EXPECT_EQ(formText(4, 10, 6), "______");
    for (int c = 10; c <= 15; ++c) {
        EXPECT_EQ(doc.style(4, c), LineStyle) << c;
        EXPECT_EQ(doc.kind(4, c), FieldKind::FieldPosition) << c;
    }
    EXPECT_EQ(ed.curCol, 10);
    EXPECT_EQ(tp.attr(4, 10, 1), 3);
    EXPECT_TRUE(pagesShowForm());

    // Ctrl+E keeps the master text of the row and restores its fields.
    put(4, 1, "Date");
    at(0, 0, 4, 10);
    resume("\"12\" Home");
    at(0, 0, 4, 1);
    resume("C-e");
    // The 16 columns are the four letters of Date, five blanks, the six field cells in columns 10
    // to 15 and one blank. The typed 12 is gone.
    EXPECT_EQ(formText(4, 1, 16), "Date     ______ ");
    EXPECT_TRUE(pagesShowForm());
}

// What a cell becomes depends on what it was: a letter turns a blank cell into a filled-in one,
// while a tab stop outlives both a blank typed on it and a Backspace over it.
TEST_F(TypingTest, FillInKindsByCell) {
    newForm(80, FormMode::FillIn);
    doc.kind(6, 3) = FieldKind::TabStop;
    at(0, 0, 6, 1);
    resume("\"ab\" Space");
    EXPECT_EQ(doc.kind(6, 1), FieldKind::FilledIn);
    EXPECT_EQ(doc.kind(6, 2), FieldKind::FilledIn);
    EXPECT_EQ(doc.kind(6, 3), FieldKind::TabStop);  // a blank keeps the stop
    // Backspace over a filled-in cell frees it; over the stop keeps it.
    resume("BSpace BSpace");
    // The cursor stood on column 4, so the first Backspace goes over the stop in column 3 and the
    // second over the b in column 2.
    EXPECT_EQ(doc.kind(6, 3), FieldKind::TabStop);
    EXPECT_EQ(doc.kind(6, 2), FieldKind::Blank);
}

// The current style decides which character, style and kind a master key stores. An underscore
// makes a field position in style 3 in both styles tried here, but a space is an empty cell only
// in style 2; the other styles store a visible or special blank as master text.
TEST_F(TypingTest, MasterCharactersByStyle) {
    struct Case {
        uint16_t style;
        const char* keys;
        uint16_t wantChar;
        uint16_t wantStyle;
        FieldKind wantKind;
    } cases[] = {
        {2, "\"_\"", '_', 3, FieldKind::FieldPosition},
        {2, "\"k\"", 'k', 2, FieldKind::MasterText},
        {2, "Space", ' ', 2, FieldKind::Blank},
        {10, "Space", '_', 10, FieldKind::MasterText},  // underlined blank: plain text
        {10, "\"_\"", '_', 3, FieldKind::FieldPosition},
        {18, "Space", BoldBlank, 18, FieldKind::MasterText},
        {28, "Space", '_', 28, FieldKind::MasterText},
        {12, "Space", '_', 12, FieldKind::MasterText},
    };
    for (const Case& c : cases) {
        // Each case starts on a new form, so the row length checked below comes from this one key
        // alone.
        newForm();
        ed.style.setCode(c.style);
        at(0, 0, 3, 30);
        resume(c.keys);
        SCOPED_TRACE(std::string(c.keys) + " in style " + std::to_string(c.style));
        EXPECT_EQ(doc.ch(3, 30), c.wantChar);
        EXPECT_EQ(doc.style(3, 30), c.wantStyle);
        EXPECT_EQ(doc.kind(3, 30), c.wantKind);
        EXPECT_EQ(ed.curCol, 31);
        // Just the plain blank leaves the row empty. An underlined or bold blank counts as text,
        // so the row then reaches column 30.
        EXPECT_EQ(doc.rowLength[3], c.wantChar == ' ' ? 0 : 30);
        EXPECT_TRUE(pagesShowForm());
    }
}

// A double-width character stores its code in the left cell and a filler in the right one, both in
// the same style, and moves the cursor on by two: from column 10 to 12.
TEST_F(TypingTest, DoubleWidthTakesTwoCells) {
    newForm(110);
    ed.style.setCode(6);
    at(0, 0, 2, 10);
    resume("\"A\"");
    EXPECT_EQ(doc.ch(2, 10), 'A');
    EXPECT_EQ(doc.ch(2, 11), WideFiller);
    EXPECT_EQ(doc.style(2, 10), 6);
    EXPECT_EQ(doc.style(2, 11), 6);
    EXPECT_EQ(ed.curCol, 12);
    EXPECT_TRUE(pagesShowForm());

    // At the last column: refused. At the next-to-last the cursor stays on
    // the character.
    at(0, 30, 5, 80);
    // View column 30 plus screen column 80 is form column 110, the last one, so there is no cell
    // left for the filler.
    resume("\"B\"");
    EXPECT_EQ(tp.takeTones(), "error");
    EXPECT_EQ(doc.ch(5, 110), ' ');
    at(0, 30, 5, 79);
    resume("\"C\"");
    // From screen column 79 the character takes form columns 109 and 110 and just fits. Two
    // columns further on lies outside the form, so the cursor does not advance.
    EXPECT_EQ(formText(5, 109, 2), "C\xF9");
    EXPECT_EQ(ed.curCol, 79);
    EXPECT_EQ(ed.formCol(), 109);
    EXPECT_TRUE(pagesShowForm());
}

// The character covers columns 80 and 81 and the cursor moves on to form column 82, so the view
// scrolls by two to keep it on screen column 80.
TEST_F(TypingTest, DoubleWidthAutoScrollAtTheScreenEdge) {
    newForm(136);
    ed.style.setCode(6);
    at(0, 0, 2, 80);
    resume("\"Q\"");
    EXPECT_EQ(ed.viewCol, 2);
    EXPECT_EQ(formText(2, 80, 2), "Q\xF9");
    EXPECT_EQ(ed.formCol(), 82);
    EXPECT_TRUE(pagesShowForm());
}

// A wide character is changed as a whole or not at all: a narrow letter on either half is refused,
// while a space clears both halves and steps over both, from column 10 to 12.
TEST_F(TypingTest, NarrowKeysOnADoubleWidthCharacter) {
    newForm();
    put(3, 10, "W\xF9", 6);
    at(0, 0, 3, 10);
    resume("\"B\"");  // would split the character
    EXPECT_EQ(tp.takeTones(), "error");
    EXPECT_EQ(formText(3, 10, 2), "W\xF9");
    at(0, 0, 3, 11);
    resume("\"B\"");  // on the filler
    EXPECT_EQ(tp.takeTones(), "error");
    at(0, 0, 3, 10);
    resume("Space");  // a blank blanks both halves
    EXPECT_EQ(tp.takeTones(), "");
    EXPECT_EQ(formText(3, 10, 2), "  ");
    EXPECT_EQ(ed.curCol, 12);
    EXPECT_TRUE(pagesShowForm());
}

TEST_F(TypingTest, DoubleWidthMayNotSplitTheNextCharacter) {
    newForm();
    put(3, 12, "W\xF9", 6);
    ed.style.setCode(6);
    at(0, 0, 3, 11);
    // The new character would need columns 11 and 12, but 12 holds the left half of the W, whose
    // filler in 13 would be left alone.
    resume("\"A\"");
    EXPECT_EQ(tp.takeTones(), "error");
    EXPECT_EQ(formText(3, 11, 3), " W\xF9");
    ed.style.setCode(7);  // D-Wide D-High is refused on form row 1
    at(0, 0, 1, 5);
    resume("\"A\"");
    EXPECT_EQ(tp.takeTones(), "error");
}

TEST_F(TypingTest, BackspaceErasesBothHalves) {
    newForm();
    put(3, 10, "W\xF9", 6);
    put(3, 9, "a");
    at(0, 0, 3, 12);
    resume("BSpace");
    // One Backspace from column 12 clears columns 10 and 11 and lands on 10; the a in column 9 is
    // untouched.
    EXPECT_EQ(formText(3, 9, 3), "a  ");
    EXPECT_EQ(doc.style(3, 10), NormalStyle);
    EXPECT_EQ(doc.kind(3, 10), FieldKind::Blank);
    EXPECT_EQ(ed.curCol, 10);
    EXPECT_TRUE(pagesShowForm());
    // Backspace on a filler is refused, at column 1 it does nothing.
    put(3, 10, "W\xF9", 6);
    at(0, 0, 3, 11);
    resume("BSpace");
    EXPECT_EQ(tp.takeTones(), "error");
    at(0, 0, 3, 1);
    resume("BSpace");
    EXPECT_EQ(tp.takeTones(), "");
}

TEST_F(TypingTest, BackspaceAtTheLeftScreenEdgeBringsTheCellIntoView) {
    newForm(136);
    put(3, 20, "xy");
    at(0, 20, 3, 1);  // on form column 21
    resume("BSpace");
    // Form column 20 lies just left of the view, so the view moves back one column and shows the
    // erased cell on screen column 1.
    EXPECT_EQ(ed.viewCol, 19);
    EXPECT_EQ(ed.curCol, 1);
    EXPECT_EQ(formText(3, 20, 2), " y");
    EXPECT_TRUE(pagesShowForm());
}

// The X goes into column 5 and abc moves to columns 6 to 8. The Z in column 80 has nowhere to go
// and is dropped. The mode stays on after a typed key, and the cursor shape shows it.
TEST_F(TypingTest, InsertModePushesTheRowAndLosesTheLastCell) {
    newForm();
    put(1, 5, "abc");
    put(1, 80, "Z");
    at(0, 0, 1, 5);
    resume("Insert \"X\"");
    EXPECT_TRUE(ed.insertMode);
    EXPECT_EQ(p.screen.shapeStart(), BlockStart);
    EXPECT_EQ(p.screen.shapeStop(), BlockStop);
    EXPECT_EQ(formText(1, 5, 4), "Xabc");
    EXPECT_EQ(doc.ch(1, 80), ' ');
    EXPECT_TRUE(pagesShowForm());
    resume("Right");  // a movement key ends insert mode
    EXPECT_FALSE(ed.insertMode);
    EXPECT_EQ(p.screen.shapeStart(), UnderlineStart);
}

TEST_F(TypingTest, InsertCannotBeSwitchedOnWhileFillingIn) {
    newForm(80, FormMode::FillIn);
    edit("Insert");
    EXPECT_FALSE(ed.insertMode);
}

// Deleting the b closes the gap up to the last column. Kinds move along with the characters, so
// the stop in column 80 ends up in 79 and a blank cell comes in behind it.
TEST_F(TypingTest, DelPullsTheRowLeft) {
    newForm();
    put(2, 3, "abcd");
    doc.kind(2, 80) = FieldKind::TabStop;
    at(0, 0, 2, 4);
    resume("DC");
    EXPECT_EQ(formText(2, 3, 4), "acd ");
    EXPECT_EQ(doc.kind(2, 79), FieldKind::TabStop);
    EXPECT_EQ(doc.kind(2, 80), FieldKind::Blank);
    EXPECT_EQ(ed.curCol, 4);
    EXPECT_TRUE(doc.modified());
    EXPECT_TRUE(pagesShowForm());
}

// The text starts at half the free width, rounded down, plus one: (80 - 3) / 2 gives 38, so ABC
// starts in column 39, and (136 - 2) / 2 gives 67, so AB starts in 68. The cursor keeps its
// column.
TEST_F(TypingTest, CtrlCCentresTheRow) {
    struct Case {
        int width, first;
        const char* text;
        int wantFirst;
    } cases[] = {
        {80, 1, "ABC", 39},
        {80, 70, "ABCD", 39},
        {136, 1, "AB", 68},
    };
    for (const Case& c : cases) {
        newForm(c.width);
        put(7, c.first, c.text);
        at(0, 0, 7, 2);
        resume("C-c");
        SCOPED_TRACE(c.text);
        const int n = static_cast<int>(std::string(c.text).size());
        EXPECT_EQ(formText(7, c.wantFirst, n), c.text);
        EXPECT_EQ(formText(7, 1, c.wantFirst - 1), std::string(c.wantFirst - 1, ' '));
        EXPECT_EQ(ed.curCol, 2);
        EXPECT_TRUE(pagesShowForm());
    }
    newForm(80, FormMode::FillIn);
    put(7, 1, "ABC");
    at(0, 0, 7, 2);
    resume("C-c");
    EXPECT_EQ(tp.takeTones(), "error");
    EXPECT_EQ(formText(7, 1, 3), "ABC");
}

// The cell kinds decide what is cleared: Total stays, the field gets its underscores back, and the
// filled-in text on row 9 becomes blanks.
TEST_F(TypingTest, CtrlAWhileFillingInKeepsTheMaster) {
    newForm(80, FormMode::FillIn);
    put(5, 1, "Total");
    field(5, 7, 3);
    put(9, 1, "typed", NormalStyle, FieldKind::FilledIn);
    at(0, 0, 5, 7);
    resume("\"12\" Home");
    at(0, 0, 1, 1);
    resume("C-a");
    EXPECT_EQ(formText(5, 1, 9), "Total ___");
    EXPECT_EQ(formText(9, 1, 5), "     ");
    EXPECT_TRUE(pagesShowForm());
}

TEST_F(TypingTest, ControlCodesFromFunctionKeys) {
    newForm();
    p.screen.assignFunctionKey(1, std::string(1, '\x07'));
    // The length is given explicitly because a plain literal holding code 0 would be taken as an
    // empty string.
    p.screen.assignFunctionKey(2, std::string(1, '\0'));
    p.screen.assignFunctionKey(3, std::string(1, '\x1C'));
    p.screen.assignFunctionKey(4, std::string(1, '\x10'));
    at(0, 0, 1, 1);
    // The keys for codes 7 and 28 come first: they type nothing, so the other two codes land in
    // columns 1 and 2.
    resume("F1 F3 F2 F4");
    EXPECT_EQ(tp.takeTones(), "");
    EXPECT_EQ(doc.ch(1, 1), 27);  // code 0 is typed as the left arrow
    EXPECT_EQ(doc.ch(1, 2), 16);
    EXPECT_EQ(ed.curCol, 3);
}

TEST_F(TypingTest, ShiftEnterPicksUpTheCell) {
    newForm();
    put(2, 2, "A", 14);
    at(0, 0, 2, 2);
    resume("S-Enter");
    EXPECT_EQ(ed.currentChar.ch, 'A');
    EXPECT_EQ(ed.currentChar.style, 14);
    EXPECT_EQ(tp.takeTones(), "pickup");
    // Plain Enter would have moved the cursor to another row.
    EXPECT_EQ(ed.curRow, 2);
    // Shift+Enter also picks up while filling in instead of searching for
    // a stop. (A terminal's Alt+Enter arrives as Shift+Enter.)
    p.formMode = FormMode::FillIn;
    put(3, 5, "b", 4);
    at(0, 0, 3, 5);
    resume("S-Enter");
    EXPECT_EQ(ed.currentChar.ch, 'b');
    EXPECT_EQ(tp.takeTones(), "pickup");
}

// The x goes into column 79 and the y into 80, where the cursor then stays because the form has no
// further column.
TEST_F(TypingTest, TypingAtTheLastColumnKeepsTheCursorThere) {
    newForm(80);
    at(0, 0, 23, 79);
    resume("\"xyz\"");
    EXPECT_EQ(formText(23, 79, 2), "xz");  // the third key overwrites column 80
    EXPECT_EQ(ed.curRow, 23);
    EXPECT_EQ(ed.curCol, 80);
    EXPECT_EQ(tp.text(25, 71, 10, 1), "  23   80 ");
}

TEST_F(TypingTest, TypingAtScreenColumn80ScrollsTheView) {
    newForm(110);
    at(0, 0, 2, 80);
    resume("\"xy\"");
    EXPECT_EQ(formText(2, 80, 2), "xy");
    // Each of the two letters scrolls the view by one, so the cursor stays on screen column 80
    // while its form column goes from 80 to 82.
    EXPECT_EQ(ed.viewCol, 2);
    EXPECT_EQ(ed.curCol, 80);
    EXPECT_TRUE(pagesShowForm());
}

}  // namespace
}  // namespace kestra::test
