// The print options dialog on row 25: its layout and colours, the keys
// that change the direction and the pitch, confirming and cancelling.
#include "screens/printing/print_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/print/printer_definition.h"
#include "models/print/tests/pitch_profiles.h"
#include "screens/printing/printing_ui.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

using test::TestProgram;

// Row 25 attributes of the dialog: light cyan on magenta, black on brown,
// light cyan on brown.
constexpr uint8_t TitleAttr = 0x5B, TextAttr = 0x60, ChoiceAttr = 0x6B;
// The PRINTING line: light cyan on magenta, blinking.
constexpr uint8_t PrintingAttr = 0xDB;

using test::withPitches;

// `pc` is built from `t`, so `t` must be declared first. `pc.printerProfile` is a reference:
// assigning to it replaces the program's own active profile, which is how the tests put a printer
// in place before a dialog.
struct PrintOptions : ::testing::Test {
    TestProgram t;
    PrintingUi pc = t.printing();
    PrintChoice choice = PrintChoice::Cancelled;

    // Runs the dialog on `script`; true when it returned (did not wait).
    bool dialog(const std::string& script) {
        // The script is queued first, then the dialog is started from its beginning. If the keys
        // run out before Enter or Esc, the run ends as waiting and `choice` keeps its former
        // value, so only check `choice` after a true result.
        t.keys(script);
        return !t.run([&] {
                     choice = runScreens(pc.files.ui.screen,
                                         printOptions(pc.files.ui, pc.printerProfile));
                 }).waiting;
    }
    // Four columns hold the part that changes, "  Bi" or " Uni"; "-Directional" follows from
    // column 56.
    std::string direction() const { return t.text(25, 52, 4); }
    // Columns 72 to 75, right-aligned: " Off", "  10", "  12" or "  15".
    std::string pitch() const { return t.text(25, 72, 4); }
};

TEST_F(PrintOptions, LayoutAndColoursAfterALoad) {
    pc.printerProfile = withPitches("P10", "P12", "P15");
    // Fills the row with a marker so that any column the dialog does not draw still shows '#'.
    pc.files.ui.screen.writeAt(25, 1, std::string(80, '#'), 7, 0);
    ASSERT_FALSE(dialog(""));
    // 65 characters for columns 15 to 79: the title takes 7 (15 to 21), the key hint with its
    // arrows 30 (22 to 51), and the two choices with their captions 28 (52 to 79).
    const std::string line = std::string(" PRINT ") + "\xDD Cursor Keys Change Mode \xDD \x1B\x1A" +
                             "  Bi-Directional \xDD\x18\x19 Off CPI";
    EXPECT_EQ(t.text(25, 15, 65), line);
    EXPECT_EQ(t.text(25, 1, 14), std::string(14, '#'));  // the title's place is left alone
    EXPECT_EQ(t.text(25, 80, 1), "#");
    // The spans join without a gap from column 15 to 79, so each cell the dialog draws has its
    // colour checked.
    struct Span {
        int from, to;
        uint8_t attr;
    } spans[] = {{15, 21, TitleAttr}, {22, 51, TextAttr},   {52, 55, ChoiceAttr},
                 {56, 71, TextAttr},  {72, 75, ChoiceAttr}, {76, 79, TextAttr}};
    for (const Span& span : spans)
        for (int col = span.from; col <= span.to; ++col)
            EXPECT_EQ(t.attr(25, col), span.attr) << col;
    EXPECT_EQ(t.takeTones(), "");
}

TEST_F(PrintOptions, CursorKeysChangeTheChoicesInTheProfile) {
    struct Case {
        const char* what;
        PrinterProfile profile;
        std::string keys;
        std::string direction, pitch, pending;
    };
    // Up and Down both step the pitch forward, Off, 10, 12, 15 and Off again, leaving out pitches
    // the printer lacks. "Up Down Up Up Up" therefore goes 10, 12, 15, Off, 10. A fresh profile
    // shows " Off" while its pendingPitch is already "P10"; only stepping round to Off empties it,
    // as "Up Up" with 10 CPI alone shows.
    const Case cases[] = {
        {"Up from the start", withPitches("P10", "P12", "P15"), "Up", "  Bi", "  10", "P10"},
        {"all three, then off and round again", withPitches("P10", "P12", "P15"),
         "Up Down Up Up Up", "  Bi", "  10", "P10"},
        {"all three, 15 CPI", withPitches("P10", "P12", "P15"), "Down Down Down", "  Bi", "  15",
         "P15"},
        {"only 10 CPI: off again", withPitches("P10", "", ""), "Up Up", "  Bi", " Off", ""},
        {"only 10 CPI: 10 again", withPitches("P10", "", ""), "Up Up Down", "  Bi", "  10", "P10"},
        {"PLAIN stays off", plainPrinterProfile(), "Up Down Up", "  Bi", " Off", ""},
        {"Left once: unidirectional", withPitches("P10", "", ""), "Left", " Uni", " Off", "P10"},
        {"Left twice: back", withPitches("P10", "", ""), "Left Left", "  Bi", " Off", "P10"},
        {"Right toggles too", withPitches("P10", "", ""), "Right", " Uni", " Off", "P10"},
        {"other keys are ignored", withPitches("P10", "", ""), "\"x\" Home F1 Tab BSpace", "  Bi",
         " Off", "P10"},
        {"a click on the direction toggles it", withPitches("P10", "", ""), "Click:25,50", " Uni",
         " Off", "P10"},
        {"a click on the pitch steps it", withPitches("P10", "P12", ""), "Click:25,72 Click:25,79",
         "  Bi", "  12", "P12"},
        {"clicks beside the choices are nothing", withPitches("P10", "", ""),
         "Click:25,30 Click:24,55 Click:25,1 WheelUp:25,55", "  Bi", " Off", "P10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the whole profile, so neither the direction nor the pitch of the case before
        // carries over.
        pc.printerProfile = c.profile;
        // No script here holds Enter or Esc, so the dialog must still be open, with its row on
        // screen to be read.
        ASSERT_FALSE(dialog(c.keys));
        EXPECT_EQ(direction(), c.direction);
        EXPECT_EQ(pitch(), c.pitch);
        EXPECT_EQ(pc.printerProfile.pendingPitch, c.pending);
        EXPECT_EQ(pc.printerProfile.unidirectional, c.direction == " Uni");
        EXPECT_EQ(t.attr(25, 53), ChoiceAttr);
        EXPECT_EQ(t.attr(25, 72), ChoiceAttr);
        EXPECT_EQ(t.takeTones(), "");
    }
}

TEST_F(PrintOptions, EnterOrPConfirmsWithThePrintingLine) {
    for (const char* key : {"Enter", "\"P\"", "\"p\"", "Click:25,18"}) {
        SCOPED_TRACE(key);
        pc.printerProfile = withPitches("P10", "", "");
        // The Down sets 10 CPI first, so the untouched right part of the row can be told from a
        // freshly drawn one.
        ASSERT_TRUE(dialog(std::string("Down ") + key));
        EXPECT_EQ(choice, PrintChoice::Confirmed);
        // 12 blanks, the word and 13 blanks make 33 characters, columns 15 to 47; the separator at
        // column 48 is the first cell kept.
        EXPECT_EQ(t.text(25, 15, 33), "            PRINTING             ");
        for (int col = 15; col <= 47; ++col) EXPECT_EQ(t.attr(25, col), PrintingAttr) << col;
        // The rest of the line stays as it was.
        EXPECT_EQ(t.text(25, 48, 32), "\xDD \x1B\x1A  Bi-Directional \xDD\x18\x19  10 CPI");
    }
}

TEST_F(PrintOptions, EscCancelsAndKeepsTheChoices) {
    pc.printerProfile = withPitches("P10", "P12", "");
    // Up twice goes from Off to 10 and then 12; Left turns the direction to Uni. Both go straight
    // into the profile, so Esc has nothing to undo.
    ASSERT_TRUE(dialog("Up Up Left Escape"));
    EXPECT_EQ(choice, PrintChoice::Cancelled);
    EXPECT_EQ(t.text(25, 15, 7), " PRINT ");
    // The next dialog starts from them.
    ASSERT_FALSE(dialog(""));
    EXPECT_EQ(direction(), " Uni");
    EXPECT_EQ(pitch(), "  12");
    EXPECT_EQ(pc.printerProfile.pendingPitch, "P12");
}

TEST_F(PrintOptions, AltHShowsTheDialogsHelpAndComesBack) {
    pc.printerProfile = withPitches("P10", "", "");
    // With no key after Alt-H the help page itself is left waiting.
    ASSERT_FALSE(dialog("M-h"));
    EXPECT_EQ(pc.files.ui.screen.visiblePage(), ScreenPage::Help);
    EXPECT_EQ(pc.files.ui.help.lastTopic, HelpTopics::PrintOptions);
    // The Escape closes the help only. Had it reached the dialog, the result would be Cancelled
    // and the Up and Enter after it would go unread.
    ASSERT_TRUE(dialog("M-h Escape Up Enter"));
    EXPECT_EQ(pc.files.ui.screen.visiblePage(), ScreenPage::Shell);
    EXPECT_EQ(choice, PrintChoice::Confirmed);
    EXPECT_EQ(pitch(), "  10");
}

}  // namespace
}  // namespace kestra
