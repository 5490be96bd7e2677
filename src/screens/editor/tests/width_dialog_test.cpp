// The form width dialog, as the new-form flow and the editor run it.
#include "screens/editor/width_dialog.h"

#include <gtest/gtest.h>

#include "tests/support/program_object.h"

namespace kestra::test {
namespace {

class WidthDialogTest : public ::testing::Test {
  protected:
    TestProgram tp;
    Program& p = tp.program();
    FormDocument& doc = p.doc;
    EditorState& ed = p.editor;

    // A blank 80-column master on the editor page.
    void newForm() {
        doc.reset();
        // Width choices 1 to 4 are 80, 110, 132 and 136 columns.
        doc.setWidth(1);
        p.formMode = FormMode::NewMaster;
        p.workPage = ScreenPage::Editor;
        p.screen.setPages(ScreenPage::Editor, ScreenPage::Editor);
    }
};

// Each move of the highlight sets the form's width at once, and Escape does not undo it: from
// choice 1, two Downs reach 132 and the cancelled form still has 132.
TEST_F(WidthDialogTest, TheWidthFollowsTheHighlight) {
    struct Case {
        int startChoice;
        const char* keys;
        WidthDialogResult want;
        int wantWidth;
    } cases[] = {
        {1, "Down Enter", WidthDialogResult::Accepted, 110},
        {1, "Down Down Escape", WidthDialogResult::Cancelled, 132},
        {1, "Up Enter", WidthDialogResult::Accepted, 80},                  // no wrap at the top
        {4, "Down Enter", WidthDialogResult::Accepted, 136},               // nor at the bottom
        {2, "\"x\" Right Tab Up Enter", WidthDialogResult::Accepted, 80},  // other keys ignored
    };
    for (const Case& c : cases) {
        newForm();
        doc.setWidth(c.startChoice);
        p.screen.setPages(ScreenPage::Shell, ScreenPage::Shell);
        // Starts as Cancelled so that an Accepted case cannot pass unless the dialog returned it.
        WidthDialogResult got = WidthDialogResult::Cancelled;
        tp.keys(c.keys);
        RunEnd end =
            tp.run([&] { got = runScreens(p.screen, widthDialog(p.ui(), doc, ed.style, false)); });
        SCOPED_TRACE(c.keys);
        // The script ended the dialog; it was not left waiting for another key.
        EXPECT_FALSE(end.waiting);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(doc.width, c.wantWidth);
        EXPECT_EQ(tp.takeTones(), "");
    }
}

TEST_F(WidthDialogTest, ChoicesOnTheMenuPageWithoutAFrame) {
    newForm();
    doc.setWidth(2);
    p.workPage = ScreenPage::Shell;  // as from the main menu
    p.screen.setPages(ScreenPage::Shell, ScreenPage::Shell);
    // With no key to end it the dialog is still waiting when the run returns, so the choices can
    // be read off the screen. Down has moved from choice 2 to 3, which is index 2 in the loop.
    tp.keys("Down");
    tp.run([&] { runScreens(p.screen, widthDialog(p.ui(), doc, ed.style, false)); });
    EXPECT_EQ(tp.text(3, 63, 7, 0), "Columns");
    EXPECT_EQ(tp.attr(3, 63, 0), 2);
    const char* labels[] = {" 80  ", " 110 ", " 132 ", " 136 "};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tp.text(5 + i, 64, 5, 0), labels[i]);
        // 0x17 is 7 on 1 for the highlighted choice, 0x09 is 9 on black for the others.
        EXPECT_EQ(tp.attr(5 + i, 64, 0), i == 2 ? 0x17 : 0x09) << i;
    }
    EXPECT_EQ(tp.attr(2, 60, 0), 0);  // no frame
    tp.keys("M-h Escape Enter");
    tp.run([&] { runScreens(p.screen, widthDialog(p.ui(), doc, ed.style, false)); });
    EXPECT_EQ(p.help.lastTopic, HelpTopics::FormWidth);
    EXPECT_EQ(tp.text(5, 63, 7, 0), std::string(7, ' '));  // the choices are blanked
    EXPECT_EQ(p.screen.foreground(), ed.style.fg);
}

}  // namespace
}  // namespace kestra::test
