// The screen services: output wrap, colours, cursor shapes, scrolling,
// direct cell access, formatted fields and the key wait.
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/terminal/headless_console.h"
#include "platform/terminal/key_script.h"
#include "screen/input_loop.h"

namespace kestra {
namespace {

// Records what each present() showed.
class RecordingConsole : public HeadlessConsole {
  public:
    void present(const ScreenView& v) override {
        // 25 rows of 80 cells at two bytes each make 4000 bytes. They are copied, so later drawing
        // cannot change what a test compares.
        shown.assign(v.cells, v.cells + 4000);
        lastView = v;
    }
    std::vector<uint8_t> shown;
    ScreenView lastView;
};

struct ScreenTest : ::testing::Test {
    RecordingConsole console;
    // Must stay declared after the console: members are built in declaration order, and the screen
    // is built on the console.
    Screen s{console};
    void keys(const std::string& script) { console.queue(parseKeyScript(script)); }
    // The next key, read through the input loop as a screen reads it.
    KeyCode key() { return press().key; }
    // Runs a whole one-key screen to its end on each call. Keys it does not read stay queued for
    // the next call or for a direct checkKey(); with nothing left, ScriptExhausted comes out.
    DosKey press() { return runScreens(s, onePress(s)); }
    static Task<DosKey> onePress(Screen& s) { co_return co_await s.nextKeyPress(); }
};

TEST_F(ScreenTest, WritingPastColumn80WrapsToTheNextRowAndNeverScrolls) {
    s.moveCursor(23, 80);
    s.writeText("AB");
    EXPECT_EQ(s.getCell(0, 23, 80).ch, 'A');
    EXPECT_EQ(s.getCell(0, 24, 1).ch, 'B');
    EXPECT_EQ(s.cursorRow(), 24);
    EXPECT_EQ(s.cursorColumn(), 2);

    s.moveCursor(25, 79);
    s.writeText("XY");
    EXPECT_EQ(s.getCell(0, 25, 79).ch, 'X');
    EXPECT_EQ(s.getCell(0, 25, 80).ch, 'Y');
    // A cell never written holds 0, so this shows that nothing reached the top row.
    EXPECT_EQ(s.getCell(0, 1, 1).ch, 0) << "row 25 must not wrap to the top";
}

TEST_F(ScreenTest, AttributesFollowTheBlinkRule) {
    s.setColours(19, 0);
    s.moveCursor(1, 1);
    s.writeText("x");
    // Foreground 19 is 16 + 3: the 16 becomes the blink bit 0x80 and the 3 stays in the low bits,
    // giving 0x83.
    EXPECT_EQ(s.getCell(0, 1, 1).attr, 0x83);
    s.setColours(Keep, 6);  // background alone
    s.writeText("y");
    // The foreground is still 19, so the value is 0x80 + 6 * 16 + 3 = 0xE3. In the next check 14
    // is below 16, so there is no blink bit: 6 * 16 + 14 = 0x6E.
    EXPECT_EQ(s.getCell(0, 1, 2).attr, 0xE3);
    EXPECT_EQ(attributeFor(14, 6), 0x6E);
}

TEST_F(ScreenTest, CursorShapes) {
    // One argument sets both start and stop.
    s.setCursorShape(7);
    EXPECT_EQ(s.shapeStart(), 7);
    EXPECT_EQ(s.shapeStop(), 7);
    s.setCursorShape(0, 6);
    EXPECT_EQ(s.shapeStart(), 0);
    EXPECT_EQ(s.shapeStop(), 6);
}

TEST_F(ScreenTest, ClearRowsFillsWithCurrentColoursAndHomesTheCursor) {
    s.setColours(1, 2);
    s.clearRows(3, 4);
    // Background 2 in the high half and foreground 1 in the low half give 0x21. Both row bounds
    // are included: rows 3 and 4 are filled, row 5 is untouched.
    EXPECT_EQ(s.getCell(0, 3, 1), (Cell{' ', 0x21}));
    EXPECT_EQ(s.getCell(0, 4, 80), (Cell{' ', 0x21}));
    EXPECT_EQ(s.getCell(0, 5, 1), (Cell{0, 0}));
    EXPECT_EQ(s.cursorRow(), 3);
    EXPECT_EQ(s.cursorColumn(), 1);
}

TEST_F(ScreenTest, ScrollingMovesRows1To23OfBothEditorPages) {
    // Each row is marked with a letter made from its own number, so a letter found later tells
    // which row it came from.
    for (int page : {1, 2})
        for (int r = 1; r <= 25; ++r) s.putCell(page, r, 1, static_cast<uint8_t>('A' + r), 7);
    s.scrollWorkAreaUp();
    for (int page : {1, 2}) {
        EXPECT_EQ(s.getCell(page, 1, 1).ch, 'A' + 2);
        EXPECT_EQ(s.getCell(page, 22, 1).ch, 'A' + 23);
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(s.getCell(page, 23, c), (Cell{' ', 3}));
        EXPECT_EQ(s.getCell(page, 24, 1).ch, 'A' + 24);
        EXPECT_EQ(s.getCell(page, 25, 1).ch, 'A' + 25);
    }
    EXPECT_EQ(s.activePage(), 1);
    EXPECT_EQ(s.visiblePage(), 1);

    // The page is already scrolled up once, so its row 1 holds the mark of the former row 2.
    // Moving down puts that mark on row 2 again and leaves row 1 blank; the old row 1 is lost.
    s.scrollWorkAreaDown();
    EXPECT_EQ(s.getCell(1, 1, 1), (Cell{' ', 3}));
    EXPECT_EQ(s.getCell(2, 2, 1).ch, 'A' + 2);
    EXPECT_EQ(s.getCell(1, 24, 1).ch, 'A' + 24);
}

TEST_F(ScreenTest, ACellOnAHiddenPageIsNotShownUntilThatPageIs) {
    s.setPages(1, 1);
    // putCell names its page, so it can draw on page 2 while page 1 is active and visible.
    s.putCell(2, 5, 5, 'Z', 7);
    s.present();
    // Row 5, column 5 counted from 1 lies at 160 * 4 + 2 * 4 in the page bytes.
    EXPECT_NE(console.shown[160 * 4 + 8], 'Z');
    s.setPages(2, 2);
    s.present();
    EXPECT_EQ(console.shown[160 * 4 + 8], 'Z');
}

TEST_F(ScreenTest, FormattedNumberAndTextFields) {
    s.moveCursor(1, 1);
    s.writeFormatted(" ###  ### ", {5, 123});
    // Numbers are set to the right of their ### field, so 5 becomes two blanks and the digit.
    EXPECT_EQ(s.readText(0, 1, 1, 10), "   5  123 ");
    s.moveCursor(2, 1);
    s.writeFormatted("[\\            \\]", {"A LONGER TEXT THAN FITS"});
    // The two backslashes count towards the width: with 12 blanks between them the field has 14
    // characters. Longer text is cut to that, and shorter text, as below, is filled with blanks.
    EXPECT_EQ(s.readText(0, 2, 1, 16), "[A LONGER TEXT ]");
    s.moveCursor(3, 1);
    s.writeFormatted("\\   \\|", {"AB"});
    EXPECT_EQ(s.readText(0, 3, 1, 6), "AB   |");
}

TEST_F(ScreenTest, RubOutBlanksTheCellLeftOfTheCursor) {
    s.setColours(9, 0);
    s.moveCursor(14, 15);
    s.writeText("C:\\X");
    s.rubOut(14);
    // The text ends in column 18 with the cursor at 19, so column 18 is blanked in the current
    // colours and the cursor steps back onto it.
    EXPECT_EQ(s.getCell(0, 14, 18), (Cell{' ', 9}));
    EXPECT_EQ(s.cursorColumn(), 18);
    EXPECT_EQ(s.getCell(0, 14, 17).ch, '\\');
}

TEST_F(ScreenTest, KeyWaitTellsPlainFromExtendedKeys) {
    keys("Right \"M\" S-Right C-a F1");
    KeyCode right = key();
    // Right and a typed M share code 77, so the code alone cannot tell them apart. The extended
    // key has a zero byte before the M in its keyString.
    EXPECT_EQ(right.keyString, std::string({'\0', 'M'}));
    EXPECT_EQ(right.code, 77);
    KeyCode m = key();
    EXPECT_EQ(m.keyString, "M");
    EXPECT_EQ(m.code, 77);
    EXPECT_EQ(press().shift, (ShiftState{0, 1, 0}));
    const DosKey ctrlA = press();
    EXPECT_TRUE(ctrlA.key.isPlain(1));
    EXPECT_EQ(ctrlA.shift.ctrlHeld, 1);
    EXPECT_TRUE(key().isExtended(59)) << "F1 without an assignment is extended";
}

TEST_F(ScreenTest, ProgrammedFunctionKeysArriveAsPlainCharacters) {
    // Built by count because a "\0" literal would convert to an empty string. A single zero byte
    // is a plain key with code 0; an extended key has a second byte after the zero.
    s.assignFunctionKey(10, std::string(1, '\0'));
    s.assignFunctionKey(5, "\x05");
    keys("F10 F5 C-F5");
    KeyCode f10 = key();
    EXPECT_EQ(f10.keyString, std::string(1, '\0'));
    EXPECT_EQ(f10.code, 0);
    const DosKey f5 = press();
    EXPECT_TRUE(f5.key.isPlain(5));
    EXPECT_EQ(f5.shift.ctrlHeld, 0) << "F5 giving code 5 is not Ctrl-E";
    EXPECT_TRUE(key().isExtended(98)) << "Ctrl+F5 keeps its own code";
}

TEST_F(ScreenTest, APasteIsTypedKeyByKeyAndAMouseReportIsNoKey) {
    ScriptKey click;
    click.event = MouseEvent{MouseEvent::Kind::Press, 3, 4, {}};
    console.queue(click);
    ScriptKey paste;
    // The CR LF pair arrives as one Enter. The euro sign has no CP437 character and is dropped
    // with a tone, while the last character, e with an acute accent, is 130 in CP437.
    paste.event = PasteEvent{"a\r\n\xe2\x82\xac\xc3\xa9"};
    console.queue(paste);
    keys("\"z\"");
    EXPECT_TRUE(key().isPlain('a'));
    // The tone has already sounded when the first key is returned, before the keys ahead of the
    // euro sign are read.
    EXPECT_EQ(console.tones(), std::vector<Tone>{Tone::Error}) << "the euro sign is refused";
    EXPECT_TRUE(s.checkKey().value_or(KeyCode{}).isPlain(Ascii::Enter)) << "a paste is waiting";
    EXPECT_TRUE(key().isPlain(130));
    EXPECT_TRUE(key().isPlain('z'));
    EXPECT_EQ(console.tones().size(), 1u) << "one tone for the paste";
}

TEST_F(ScreenTest, ACheckWithoutWaitingTakesOnlyKeysTypedAhead) {
    // The exclamation mark makes Escape a key typed ahead. The x has no mark, so the second check
    // leaves it for the key wait.
    keys("!Escape \"x\"");
    std::optional<KeyCode> first = s.checkKey();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->isPlain(27));
    EXPECT_FALSE(s.checkKey().has_value());
    EXPECT_TRUE(key().isPlain('x'));
    EXPECT_THROW(key(), ScriptExhausted);
}

// The print engine checks the keyboard before every cell: a check shows the
// screen only when something changed since it was last shown.
TEST_F(ScreenTest, ACheckShowsTheScreenOnlyAfterAChange) {
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The order matters: the scroll leaves page 1 active and visible, which makes the return to
    // page 0 after it a real change.
    const Change changes[] = {
        {"text", [&] { s.writeAt(25, 15, "PRINTING"); }},
        {"a cell", [&] { s.putCell(0, 3, 3, 'x', 7); }},
        {"an attribute", [&] { s.putAttribute(0, 3, 3, 0x9B); }},
        {"cleared rows", [&] { s.clearRows(24, 25); }},
        {"a scroll", [&] { s.scrollWorkAreaUp(); }},
        {"the pages", [&] { s.setPages(0, 0); }},
        {"the cursor position", [&] { s.moveCursor(5, 5); }},
        {"the cursor's visibility", [&] { s.setCursorVisible(false); }},
        {"the cursor's shape", [&] { s.setCursorShape(BlockStart, BlockStop); }},
        {"a tone (which shows the screen itself)", [&] { s.errorTone(); }},
    };
    // A screen and console of their own, so that the count starts before anything was shown.
    HeadlessConsole counting;
    Screen c{counting};
    c.checkKey();
    EXPECT_EQ(counting.presents(), 1) << "a new screen has never been shown";
    c.checkKey();
    c.checkKey();
    EXPECT_EQ(counting.presents(), 1) << "nothing changed";
    for (const Change& change : changes) {
        // Shows whatever is still pending, so that the check after the change can only be
        // answering that change.
        s.checkKey();
        change.apply();
        const std::vector<uint8_t> drawn(s.pageBytes(s.visiblePage()),
                                         s.pageBytes(s.visiblePage()) + 4000);
        // Emptied first because a cursor change leaves the cells as they were: only a new
        // present() can fill this again. For the tone it also drops what the tone itself showed.
        console.shown.clear();
        s.checkKey();
        // The branch is chosen by the word "tone" in the entry's text, so no other entry may
        // contain it.
        if (std::string(change.what).find("tone") != std::string::npos) {
            EXPECT_TRUE(console.shown.empty()) << change.what << ": shown again";
        } else {
            EXPECT_EQ(console.shown, drawn) << change.what << ": not shown";
        }
    }
    // A key wait always shows the screen.
    keys("x");
    // The loop ended with nothing left to show, so only the wait itself can fill this.
    console.shown.clear();
    key();
    EXPECT_FALSE(console.shown.empty());
}

TEST_F(ScreenTest, EachPageKeepsItsOwnCursorPosition) {
    s.setPages(0, 0);
    s.moveCursor(19, 52);
    s.setPages(3, 3);
    s.clearPage();
    // Gives page 3 a position different from page 0's, so that a shared cursor would fail the
    // checks below.
    s.moveCursor(24, 1);
    EXPECT_EQ(s.cursorRow(), 24);
    s.setPages(0, 0);
    EXPECT_EQ(s.cursorRow(), 19);
    EXPECT_EQ(s.cursorColumn(), 52);
    // The display shows the cursor of the visible page.
    s.setPages(3, 0);
    s.present();
    EXPECT_EQ(console.lastView.cursorRow, 19);
    EXPECT_EQ(console.lastView.cursorCol, 52);
}

TEST_F(ScreenTest, TonesShowTheScreenFirst) {
    s.putCell(0, 1, 1, 'Q', 7);
    s.errorTone();
    // The test never calls present(), so the Q can only have been shown by errorTone().
    EXPECT_EQ(console.shown[0], 'Q');
    ASSERT_EQ(console.tones().size(), 1u);
    EXPECT_EQ(console.tones()[0], Tone::Error);
}

}  // namespace
}  // namespace kestra
