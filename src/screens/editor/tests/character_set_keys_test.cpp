// The character sets on the function keys through the editor: Alt+= and
// Alt+- through the fifteen sets, F1 to F10 typing the current set, and
// Alt+0 showing the set on the status area.
#include "screens/editor/character_set_keys.h"

#include <string>

#include "tests/support/editor_fixture.h"

namespace kestra::test {
namespace {

class CharacterSetKeysTest : public EditorTest {
  protected:
    void SetUp() override {
        newForm();
        doc.title = "SETS    .FM_";
        at(0, 0, 2, 1);
        // As at start-up: set 1, not shown.
        ed.tools.charSetShown = false;
        loadCharacterSet(p.view(), 1);
    }
    std::string typed(int count) const { return formText(2, 1, count); }
};

// The whole program from start-up: set 1 is on the function keys.
TEST(CharacterSetsAtStartUp, F1TypesOneAndF10Seventeen) {
    TestProgram tp;
    tp.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
    tp.keys("Space Down Enter Enter F1 F10");  // New Master Form, 80 columns
    ASSERT_TRUE(tp.runProgram().waiting);
    const FormDocument& doc = tp.program().doc;
    EXPECT_EQ(doc.ch(1, 1), 1);
    EXPECT_EQ(doc.ch(1, 2), 17);
    EXPECT_EQ(tp.program().editor.tools.charSetNumber, 1);
}

TEST_F(CharacterSetKeysTest, SteppingWrapsRoundTheFifteenSets) {
    struct Case {
        std::string keys;
        int set;
    };
    std::string fourteen;
    for (int i = 0; i < 14; ++i) fourteen += "M-= ";
    for (const Case& c : {Case{"M--", 15}, Case{fourteen, 15}, Case{fourteen + "M-=", 1},
                          Case{"M-= M-= M--", 2}, Case{"M-- M-- M-=", 15}}) {
        SetUp();
        resume(c.keys);
        EXPECT_EQ(ed.tools.charSetNumber, c.set) << c.keys;
    }
}

TEST_F(CharacterSetKeysTest, TheFunctionKeysTypeTheCurrentSet) {
    struct Case {
        const char* keys;
        std::string text;
    };
    const Case cases[] = {
        // Set 15 ends in three blanks; set 1 is back after one more step.
        {"M-- F1 F7 F8 F9 F10", "\xEA\xA8   "},
        {"M-- M-= F1", "\x01"},
        // Set 2's tenth key types the left arrow, code 27.
        {"M-= F9 F10", "\x1A\x1B"},
        {"M-= M-= M-= M-= M-= F3 F10", "\xDA\xB4"},
    };
    for (const Case& c : cases) {
        SetUp();
        put(2, 1, "xxxxxx");
        at(0, 0, 2, 1);
        resume(c.keys);
        EXPECT_EQ(typed(static_cast<int>(c.text.size())), c.text) << c.keys;
        EXPECT_EQ(tp.takeTones(), "") << c.keys;
    }
}

// Alt+0 shows the set's number row and characters on the status area; a
// printer that prints some control codes shows those in cyan, the others
// in dark grey; Alt+0 again covers the number row with the grey bar and
// brings the mode tag and the width back.
TEST_F(CharacterSetKeysTest, AltZeroShowsAndHidesTheSet) {
    p.printerProfile.glyphLow = 20;
    p.printerProfile.glyphHigh = 27;
    placeAndDraw();
    resume("M-= M-0");
    EXPECT_TRUE(ed.tools.charSetShown);
    for (int page : {1, 2}) {
        EXPECT_EQ(tp.text(24, 16, 22, page), " 1 2 3 4 5 6 7 8 9 10 ");
        EXPECT_EQ(tp.attr(24, 16, page), 0x60);
        EXPECT_EQ(tp.text(25, 16, 22, page),
                  " \x12 \x13 \x14 \x15 \x16 \x17 \x18 \x19 \x1A \x1B  ");
    }
    EXPECT_EQ(tp.attr(25, 17, 1), 8);  // 18: not printed by this printer
    EXPECT_EQ(tp.attr(25, 19, 1), 8);  // 19
    EXPECT_EQ(tp.attr(25, 21, 1), 3);  // 20
    EXPECT_EQ(tp.attr(25, 35, 1), 3);  // the tenth place, 0 shown as 27
    // The next set is shown at once.
    resume("M-=");
    EXPECT_EQ(tp.text(25, 17, 1, 1), "\xB0");
    EXPECT_EQ(tp.attr(25, 17, 1), 3);

    resume("M-0");
    EXPECT_FALSE(ed.tools.charSetShown);
    for (int page : {1, 2}) {
        EXPECT_EQ(tp.text(24, 16, 22, page),
                  std::string(8, '\xDF') + "\xDB" + std::string(13, '\xDF'));
        EXPECT_EQ(tp.attr(24, 17, page), 8);
        EXPECT_EQ(tp.text(25, 16, 22, page), " MASTER \xDB  80 Columns ");
    }
    EXPECT_TRUE(pagesShowForm());
}

// Without a printer range the control codes of set 2 are all grey, and so
// is its tenth place.
TEST_F(CharacterSetKeysTest, PlainPrinterGreysEveryControlCode) {
    resume("M-= M-0");
    for (int col = 17; col <= 35; col += 2) EXPECT_EQ(tp.attr(25, col, 1), 8) << col;
}

}  // namespace
}  // namespace kestra::test
