// The forms directory: the separator rule, the path field's keys, the check
// of a typed path and its messages, on the main menu and on the save line,
// and the two screen services used around opening a form.
#include "screens/files/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/terminal/headless_console.h"
#include "platform/terminal/key_script.h"
#include "screens/files/files_ui.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

using test::RunEnd;
using test::TestProgram;

// Text attributes in the PC's form: the low four bits hold the foreground colour, and the high
// bits, zero in these three, give a black background.
constexpr uint8_t Red = 0x04, LightRed = 0x0C, LightBlue = 0x09;

// Text typed as a key-script quote ("\\" types one backslash).
std::string typed(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

TEST(SeparatorRule, OnlyBareDrivesAndRootsGoWithoutBackslash) {
    struct Case {
        const char* path;
        const char* separator;
    };
    const Case cases[] = {
        {"A:", ""},
        {"C:\\", ""},
        {"C:\\FORMS", "\\"},
        {"C:\\FORMS\\", "\\"},
        {"C:\\F\\JOBS", "\\"},
        {"C:X", "\\"},
        {"", "\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(separatorFor(c.path), c.separator) << c.path;
}

// A program started in C:\FORMS with the paths set up as start-up does and
// the directories DATA and FORMS\JOBS present.
class PathField : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(t.hostPath("DATA"));
        // create_directories also makes the parent FORMS, the directory the program starts in.
        std::filesystem::create_directories(t.hostPath("FORMS/JOBS"));
        t.initPaths();
    }
    // Builds a new FilesUi on each call. saveLine sets workPage through one call and gives
    // editPath the result of another, so the helper relies on the parts referring to state kept in
    // t.
    FilesUi p() { return t.files(); }
    // Runs the main menu's Alt-C: the dialog and the field.
    RunEnd mainMenu(const std::string& script) {
        t.keys(script);
        // The run stops when the screens return or when they want a key and the script has none
        // left. In the second case waiting is true, which the tests read as the field still being
        // open.
        return t.run([&] {
            changePathDialog(p().ui.screen, p().ui.paths);
            exit = runScreens(p().ui.screen, editPath(p(), PathPlace::MainMenu)).exit;
        });
    }
    // Runs the save line's path field on the editor page.
    RunEnd saveLine(const std::string& script) {
        // The field works on the editor's page, so the work page and the screen's pages are
        // switched to 1 before it starts.
        p().ui.workPage = 1;
        p().ui.screen.setPages(1, 1);
        t.keys(script);
        return t.run([&] {
            // The result is copied into the fixture's members because run hands back a RunEnd, not
            // what the field returned.
            const PathFieldResult result =
                runScreens(p().ui.screen, editPath(p(), PathPlace::SaveLine));
            exit = result.exit;
            changed = result.changed;
        });
    }
    TestProgram t;
    PathExit exit = PathExit::Escape;
    bool changed = false;
};

TEST_F(PathField, ChangePathDialogDrawsPathAndHints) {
    // An empty script stops the run at the first wait for a key, so the checks see the dialog as
    // it was first drawn.
    RunEnd end = mainMenu("");
    EXPECT_TRUE(end.waiting);
    EXPECT_EQ(t.text(14, 1, 22), "Change Path:  C:\\FORMS");
    EXPECT_EQ(t.attr(14, 1), 0x02);
    EXPECT_EQ(t.attr(14, 15), LightBlue);
    EXPECT_EQ(t.text(17, 1, 13), "Enter  ?  for");
    EXPECT_EQ(t.attr(17, 8), LightBlue);
    EXPECT_EQ(t.attr(17, 1), 0x03);
    EXPECT_EQ(t.text(18, 1, 12), "Default Path");
    EXPECT_EQ(t.text(20, 1, 10), "Ctrl-E  to");
    EXPECT_EQ(t.text(21, 1, 10), "Erase Path");
    // The cursor waits after the path.
    EXPECT_TRUE(t.screen().cursorVisible());
    EXPECT_EQ(t.screen().cursorRow(), 14);
    // The label fills columns 1 to 14 and the path starts at column 15. C:\FORMS has eight
    // characters, so the cursor stands at 15 + 8 = 23.
    EXPECT_EQ(t.screen().cursorColumn(), 23);
}

TEST_F(PathField, ValidPathIsTakenAndListed) {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Enter makes the listing that has to find it.
    std::ofstream(t.hostPath("DATA/ONE.FM_")) << "x";
    // Ctrl-E empties the field first; without it the text would be added to C:\FORMS. The
    // lower-case letters arrive in the path as capitals.
    RunEnd end = mainMenu("C-e " + typed("c:\\data") + " Enter");
    EXPECT_FALSE(end.waiting);
    EXPECT_EQ(exit, PathExit::Enter);
    EXPECT_EQ(p().ui.paths.currentPath, "C:\\DATA");
    EXPECT_EQ(p().ui.paths.separator, "\\");
    EXPECT_FALSE(p().pathEdit.pathModified);
    EXPECT_EQ(p().browser.findResult, 0);  // the new listing found the form
    EXPECT_EQ(t.text(12, 1, 7), "C:\\DATA");
    EXPECT_EQ(t.text(14, 2, 12), "ONE     .FM_");
    EXPECT_EQ(t.takeTones(), "");
}

TEST_F(PathField, RootIsAccepted) {
    // Five backspaces take FORMS off C:\FORMS and leave C:\, whose own backslash already divides
    // it from a file name, hence the empty separator below.
    RunEnd end = mainMenu("BSpace BSpace BSpace BSpace BSpace Enter");
    EXPECT_FALSE(end.waiting);
    EXPECT_EQ(p().ui.paths.currentPath, "C:\\");
    EXPECT_EQ(p().ui.paths.separator, "");
}

TEST_F(PathField, RefusedPathsShowTheirMessage) {
    struct Case {
        const char* typed;
        const char* message;  // at row 17, column 30
        int outcome;
    };
    // The first and last messages are the same for 76 and 64, so only findResult tells those
    // refusals apart. The trailing blanks belong to the expected text and are compared too.
    const Case cases[] = {
        {"C:\\FORMS\\", "Not a Valid Path ", 76},     {"C:\\NOPE", "Not a Valid Path ", 76},
        {"FORMS", "Not a Valid Drive          ", 68}, {"Q:\\", "Not a Valid Drive          ", 68},
        {"C:\\F*", "Not a Valid Path ", 64},
    };
    for (const Case& c : cases) {
        // A new program for each case keeps the path, message and tones of one refusal out of the
        // next. Only FORMS is created in it, so C:\NOPE does not exist.
        TestProgram fresh;
        std::filesystem::create_directories(fresh.hostPath("FORMS"));
        fresh.initPaths();
        fresh.keys("C-e " + typed(c.typed) + " Enter");
        RunEnd end = fresh.run([&] {
            changePathDialog(fresh.ui().screen, fresh.ui().paths);
            runScreens(fresh.ui().screen, editPath(fresh.files(), PathPlace::MainMenu));
        });
        SCOPED_TRACE(c.typed);
        EXPECT_TRUE(end.waiting);  // the field stays open
        const std::string message = c.message;
        EXPECT_EQ(fresh.text(17, 30, static_cast<int>(message.size())), message);
        EXPECT_EQ(fresh.attr(17, 30), Red);
        EXPECT_EQ(fresh.files().browser.findResult, c.outcome);
        EXPECT_EQ(fresh.takeTones(), "error");
        // The refused text stays in currentPath, so the user can mend it instead of typing it
        // again, and pathModified stays set because no check has passed yet.
        EXPECT_EQ(fresh.ui().paths.currentPath, c.typed);
        EXPECT_TRUE(fresh.files().pathEdit.pathModified);
    }
}

TEST_F(PathField, TrailingBackslashIsMarkedAndCanBeMended) {
    // The backslash is added to C:\FORMS, making nine characters in columns 15 to 23.
    RunEnd end = mainMenu(typed("\\") + " Enter");
    ASSERT_TRUE(end.waiting);
    // "C:\FORMS\": the last character, at column 23, turns light red.
    EXPECT_EQ(t.ch(14, 23), '\\');
    EXPECT_EQ(t.attr(14, 23), LightRed);
    EXPECT_EQ(t.attr(14, 22), LightBlue);

    TestProgram& again = t;
    // The second run continues in the same program without drawing the dialog again: the field
    // opens on the refused path, one backspace removes the backslash, and Enter now succeeds.
    again.keys("BSpace Enter");
    end = again.run(
        [&] { exit = runScreens(p().ui.screen, editPath(p(), PathPlace::MainMenu)).exit; });
    EXPECT_FALSE(end.waiting);
    EXPECT_EQ(p().ui.paths.currentPath, "C:\\FORMS");
}

TEST_F(PathField, WithoutDriveTheDriveIsMarked) {
    RunEnd end = mainMenu("C-e \"FORMS\" Enter");
    ASSERT_TRUE(end.waiting);
    // Columns 15 and 16 are where a drive letter and its colon belong, so these two are marked and
    // the rest of the text keeps its colour.
    EXPECT_EQ(t.attr(14, 15), LightRed);
    EXPECT_EQ(t.attr(14, 16), LightRed);
    EXPECT_EQ(t.attr(14, 17), LightBlue);
}

TEST_F(PathField, QuestionMarkRestoresTheStartupPath) {
    // Only the path in force is changed; the start-up path is still C:\FORMS, which is what "?"
    // has to bring back.
    p().ui.paths.currentPath = "C:\\DATA";
    p().ui.paths.separator = "\\";
    RunEnd end = mainMenu("\"?\" Enter");
    EXPECT_FALSE(end.waiting);
    EXPECT_EQ(exit, PathExit::Enter);
    EXPECT_EQ(p().ui.paths.currentPath, "C:\\FORMS");
    EXPECT_FALSE(p().pathEdit.pathModified);
    EXPECT_EQ(t.text(12, 1, 8), "C:\\FORMS");
}

TEST_F(PathField, KeyRules) {
    struct Case {
        const char* keys;
        const char* path;  // currentPath while the field waits
        const char* tones;
    };
    // Keys are judged one by one, so two refused keys give two tones. Ctrl-E on an empty field is
    // silent, but a backspace there is refused. The backslash case passes through two levels of
    // escapes: the script types \jobs once.
    const Case cases[] = {
        {"C-e", "", ""},
        {"F5", "C:\\FORMS", "error"},  // F5 delivers code 5 but Ctrl is not held
        {"\".\" \"/\"", "C:\\FORMS", "error error"},
        {"Escape", "C:\\FORMS", "error"},  // refused on the main menu
        {"Tab", "C:\\FORMS", "error"},
        {"Up M-x", "C:\\FORMS", "error error"},
        {"C-e BSpace", "", "error"},
        {"\"\\\\jobs\"", "C:\\FORMS\\JOBS", ""},
        {"BSpace BSpace", "C:\\FOR", ""},
        {"C-e \"a:b\\\\[~]\"", "A:B\\[~]", ""},
    };
    for (const Case& c : cases) {
        TestProgram fresh;
        std::filesystem::create_directories(fresh.hostPath("FORMS"));
        fresh.initPaths();
        // Code 5 is also what Ctrl-E delivers, so a field that looked at the code alone would
        // erase the path here.
        fresh.screen().assignFunctionKey(5, "\x05");
        fresh.keys(c.keys);
        RunEnd end = fresh.run([&] {
            changePathDialog(fresh.ui().screen, fresh.ui().paths);
            runScreens(fresh.ui().screen, editPath(fresh.files(), PathPlace::MainMenu));
        });
        SCOPED_TRACE(c.keys);
        EXPECT_TRUE(end.waiting);
        EXPECT_EQ(fresh.ui().paths.currentPath, c.path);
        EXPECT_EQ(fresh.takeTones(), c.tones);
        // What the field shows is the path.
        EXPECT_EQ(fresh.text(14, 15, 36), (c.path + std::string(36, ' ')).substr(0, 36));
        // The path starts at column 15, so an empty one leaves the cursor there and the thirteen
        // characters of C:\FORMS\JOBS put it at column 28.
        const int len = static_cast<int>(std::string(c.path).size());
        EXPECT_EQ(fresh.screen().cursorColumn(), 15 + len);
    }
}

TEST_F(PathField, FieldHoldsThirtySixCharacters) {
    // Three characters for the root and 33 letters make exactly 36. The B typed after them is the
    // 37th: it is refused with one tone and the text stays as it was.
    const std::string full = "C:\\" + std::string(33, 'A');
    RunEnd end = mainMenu("C-e " + typed(full + "B"));
    ASSERT_TRUE(end.waiting);
    EXPECT_EQ(p().ui.paths.currentPath, full);
    EXPECT_EQ(t.takeTones(), "error");
}

TEST_F(PathField, EveryChangeMarksThePath) {
    // The three runs share one program, so each starts from the path the run before it left; the
    // last one begins with C:\FORM and pathModified set.
    saveLine("Escape");
    EXPECT_FALSE(changed);
    EXPECT_FALSE(p().pathEdit.pathModified);
    EXPECT_TRUE(saveLine("BSpace").waiting);
    EXPECT_TRUE(p().pathEdit.pathModified);  // a save checks the path first
    saveLine("\"x\" BSpace Escape");         // changed and changed back: still a change
    EXPECT_TRUE(changed);
    EXPECT_FALSE(p().pathEdit.pathModified);  // Esc forgets the half-typed path
}

TEST_F(PathField, SaveLineTabMovesOnWithoutListing) {
    // Six backspaces leave the bare drive C:, for which the separator must be empty. Tab leaves
    // the field with that path in place.
    RunEnd end = saveLine("BSpace BSpace BSpace BSpace BSpace BSpace Tab");
    EXPECT_FALSE(end.waiting);
    EXPECT_EQ(exit, PathExit::Tab);
    EXPECT_EQ(p().ui.paths.currentPath, "C:");
    EXPECT_EQ(p().ui.paths.separator, "");
    // The message area is reset to the separator row.
    EXPECT_EQ(t.ch(24, 27), 223);
    EXPECT_EQ(t.ch(24, 68), 223);
    EXPECT_EQ(t.attr(24, 27), 0x08);
    // Column 69 still reads 0, which shows that the reset stops at column 68.
    EXPECT_EQ(t.ch(24, 69), 0);
}

TEST_F(PathField, SaveLineMessageOffersTheDefault) {
    RunEnd end = saveLine(typed("\\") + " Enter");
    ASSERT_TRUE(end.waiting);
    EXPECT_EQ(t.text(24, 29, 40), "Not a Valid Path     Enter ? For Default");
    EXPECT_EQ(t.attr(24, 29), Red);
    // The message starts at column 29 and the "?" is its 28th character, which gives column 56.
    EXPECT_EQ(t.attr(24, 56), LightBlue);  // the "?"
    EXPECT_EQ(t.attr(24, 58), Red);
    EXPECT_EQ(t.attr(25, 41), LightRed);  // the trailing "\" at the field's end
}

TEST_F(PathField, SaveLineQuestionMarkStaysInTheField) {
    p().ui.paths.currentPath = "C:\\DATA";
    // On the main menu the same keys close the field. Here it takes the start-up path and goes on
    // waiting.
    RunEnd end = saveLine("\"?\" Enter");
    EXPECT_TRUE(end.waiting);
    EXPECT_EQ(p().ui.paths.currentPath, "C:\\FORMS");
    // On the editor page the listing only shows the path on row 25.
    EXPECT_EQ(t.text(25, 33, 36), "C:\\FORMS" + std::string(28, ' '));
}

TEST_F(PathField, SaveLineEscKeepsThePathInForce) {
    // Unlike the main menu, which refuses Esc with a tone, the save line accepts it: the typed X
    // is dropped and the earlier path and separator return together.
    RunEnd end = saveLine("C-e \"X\" Escape");
    EXPECT_FALSE(end.waiting);
    EXPECT_EQ(exit, PathExit::Escape);
    EXPECT_EQ(p().ui.paths.currentPath, "C:\\FORMS");
    EXPECT_EQ(p().ui.paths.separator, "\\");
    EXPECT_EQ(p().browser.findResult, 0);
    EXPECT_EQ(t.takeTones(), "");
}

TEST_F(PathField, HelpKeepsTheFieldGoing) {
    // The Esc closes the help and does not reach the field, which would refuse it. The X then
    // lands at the end of the path, so the field resumed where it was.
    RunEnd end = mainMenu("M-h Escape \"X\"");
    ASSERT_TRUE(end.waiting);
    EXPECT_EQ(p().ui.help.lastTopic, HelpTopics::PathField);
    EXPECT_EQ(t.screen().visiblePage(), 0);
    EXPECT_TRUE(t.screen().cursorVisible());
    EXPECT_EQ(p().ui.paths.currentPath, "C:\\FORMSX");
}

// A drive A without a disk, beside drive C; the paths start in C:\.
class NotReadyDrive : public ::testing::Test {
  protected:
    bool run(PathPlace place, const std::string& script) {
        t.keys(script);
        return t
            .run([&] {
                // The save line has no dialog of its own, so only the main menu draws one before
                // the field starts.
                if (place == PathPlace::MainMenu) changePathDialog(f.ui.screen, f.ui.paths);
                runScreens(f.ui.screen, editPath(f, place));
            })
            .waiting;
    }
    std::string text(int r, int c, int len) const { return t.text(r, c, len); }
    // Must stay declared before f: members are initialised in this order, and f is built from t.
    TestProgram t{"C:\\", false, nullptr, {{'A', false}}};
    FilesUi f = t.files();
};

TEST_F(NotReadyDrive, MainMenuSaysDiskNotReady) {
    ASSERT_TRUE(run(PathPlace::MainMenu, "C-e \"A:\" Enter"));
    EXPECT_EQ(text(17, 30, 17), "Disk Not Ready   ");
    // A drive that is not ready has its own code, apart from the 68 given for a drive that does
    // not exist.
    EXPECT_EQ(f.browser.findResult, 71);
    EXPECT_EQ(f.ui.paths.currentPath, "A:");
}

TEST_F(NotReadyDrive, SaveLineGivesNoDefaultHint) {
    f.ui.workPage = 1;
    f.ui.screen.setPages(1, 1);
    ASSERT_TRUE(run(PathPlace::SaveLine, "C-e " + typed("A:\\") + " Enter"));
    EXPECT_EQ(text(24, 29, 17), "Disk Not Ready   ");
    // The message ends at column 45. The next ten columns, where the gap and the word "Enter" of
    // the default hint would stand, still show the separator row.
    EXPECT_EQ(text(24, 46, 10), std::string(10, static_cast<char>(223)));
}

// ---- the whole program, headless ----

struct Replayed {
    std::string out;
    std::vector<std::string> rows;  // rows[r] is screen row r
    // The replayed program reports the wait as a line in its output, so the text is searched for
    // it.
    bool waiting() const { return out.find("== end waiting") != std::string::npos; }
};

// Starts in C:\ holding a form and the directory FORMS with another, dismisses the
// About screen and runs `script` on the main menu.
Replayed replayMenu(const std::string& script, std::vector<std::string> extra = {}) {
    // Serves here as the host directory for drive C; the program under test is started by replay
    // with the arguments below.
    TestProgram dir{"C:\\"};
    dir.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
    dir.writeFile("ROOT.FMS", "x");  // the first listing finds a form: no tone
    std::filesystem::create_directories(dir.hostPath("FORMS"));
    std::ofstream(dir.hostPath("FORMS/F1.FM_")) << "x";
    std::vector<std::string> args = {"--drive", "C=" + dir.root().string(), "--cd", "C:\\"};
    args.insert(args.end(), extra.begin(), extra.end());
    Replayed r;
    r.out = test::replay(dir.root(), "Space " + script, args);
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) r.rows.push_back(line);
    return r;
}

TEST(PathScenario, TrailingBackslashIsRefusedThenMended) {
    Replayed r = replayMenu("M-c C-e " + typed("C:\\FORMS\\") + " Enter");
    // The checks index rows up to 25, which takes at least 26 lines; stopping here avoids reading
    // past the end when the program gave less output.
    ASSERT_GE(r.rows.size(), 26u) << r.out;
    EXPECT_TRUE(r.waiting()) << r.out;
    EXPECT_EQ(r.rows[14].substr(0, 23), "Change Path:  C:\\FORMS\\") << r.out;
    EXPECT_EQ(r.rows[17].substr(29, 17), "Not a Valid Path ") << r.out;
    EXPECT_NE(r.out.find("== tones error\n"), std::string::npos) << r.out;

    // Each replay is a new program, so the script repeats the refused entry before mending it.
    r = replayMenu("M-c C-e " + typed("C:\\FORMS\\") + " Enter BSpace Enter");
    ASSERT_GE(r.rows.size(), 26u) << r.out;
    EXPECT_EQ(r.rows[12].substr(0, 9), "C:\\FORMS ") << r.out;
    EXPECT_EQ(r.rows[14].substr(1, 12), "F1      .FM_") << r.out;
    EXPECT_EQ(r.rows[25].substr(0, 6), " Alt-H") << r.out;  // the key bar is back
}

TEST(PathScenario, EmptyFloppyDriveIsNotReady) {
    Replayed r = replayMenu("M-c C-e " + typed("a:") + " Enter", {"--drive", "A=notready"});
    ASSERT_GE(r.rows.size(), 26u) << r.out;
    EXPECT_TRUE(r.waiting()) << r.out;
    EXPECT_EQ(r.rows[17].substr(29, 17), "Disk Not Ready   ") << r.out;
    EXPECT_EQ(r.rows[14].substr(0, 16), "Change Path:  A:") << r.out;

    // "?" brings back the start-up directory.
    r = replayMenu("M-c C-e " + typed("a:") + " Enter " + typed("?") + " Enter",
                   {"--drive", "A=notready"});
    ASSERT_GE(r.rows.size(), 26u) << r.out;
    EXPECT_EQ(r.rows[12].substr(0, 4), "C:\\ ") << r.out;
    // The path was accepted and the field closed, so this wait is the main menu's.
    EXPECT_TRUE(r.waiting()) << r.out;
}

}  // namespace
}  // namespace kestra
