// The help viewer on page 3: paging, the fixed rows, the return to the
// caller's page, where the help file comes from, and a drive that does not
// answer.
#include "screens/dialogs/help_viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "models/help/help_file.h"
#include "platform/terminal/headless_console.h"
#include "platform/terminal/key_script.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;
using test::TestProgram;

// The start-up directory of a TestProgram, as start-up records it.
void startInForms(Ui p) {
    // Ui is passed by value, but its members are references, so these writes reach the program's
    // own PathState. startupFile("KSHELP.HLP") then gives "C:\FORMS\KSHELP.HLP".
    p.paths.startupPath = "C:\\FORMS";
    p.paths.startupSeparator = "\\";
}

// A help file whose text lines name their topic and number: "MainMenu 19".
std::string numberedHelpFile() {
    std::string s;
    for (const auto& e : helpTopicTable()) {
        s += "@topic " + std::string(e.name) + "\n  " + e.name + " title\n";
        // Two records of a topic are not numbered lines: the title and the record after it, which
        // the viewer never shows. Line i is therefore record i + 2 of its topic.
        for (int i = 1; i <= e.topic.recordCount() - 2; ++i)
            s += std::string(e.name) + " " + std::to_string(i) + "\n";
    }
    const HelpBuild b = buildHelpFile(s);
    // EXPECT rather than ASSERT, because a GoogleTest ASSERT can only stand in a function that
    // returns void.
    EXPECT_TRUE(b.ok()) << (b.ok() ? "" : b.errors.front());
    return std::string(b.bytes.begin(), b.bytes.end());
}

// Writes the numbered help file as KSHELP.HLP into `dir`, made if need be.
void writeNumberedHelpFile(const fs::path& dir) {
    fs::create_directories(dir);
    // Binary mode keeps the bytes as built: the viewer finds its records by byte position, so a
    // translated line end would shift all that follow. The stream closes when the function
    // returns, so the file is complete before a viewer runs.
    std::ofstream out(dir / "KSHELP.HLP", std::ios::binary);
    out << numberedHelpFile();
}

// Only trailing blanks go; leading ones stay, as the title check needs them. A row of nothing but
// blanks becomes "", which is how the tests recognise an empty row.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A text attribute holds the foreground in its low four bits and the background above them: 11 +
// 16 * 5 = 91, colour 11 on colour 5.
constexpr uint8_t TitleAttr = 11 + 16 * 5;
constexpr uint8_t TextAttr = 3;
constexpr uint8_t FrameAttr = 7;

struct HelpFixture : ::testing::Test {
    TestProgram t;
    // Must stay declared after t: members are initialised in declaration order, and p holds
    // references to parts that t gives out.
    Ui p = t.ui();
    void SetUp() override {
        startInForms(p);
        t.writeFile("KSHELP.HLP", numberedHelpFile());
    }
    // Queues the script, then runs the viewer on it. The result says waiting when the keys ran out
    // with the viewer still open, so a script without Escape leaves the help page up for the
    // checks.
    test::RunEnd show(HelpTopic topic, const std::string& script) {
        t.keys(script);
        return t.run([&] { runScreens(p.screen, showHelp(p, topic)); });
    }
    std::string text(int row) { return trimmed(t.text(row, 1, 80, ScreenPage::Help)); }
};

TEST_F(HelpFixture, MainMenuHelpPagesThroughItsThreePages) {
    struct Case {
        const char* keys;
        int page;
    };
    const std::vector<Case> cases = {
        {"", 1},
        {"PgUp", 1},  // nothing before page 1
        {"PgDn", 2},
        {"PgDn PgDn", 3},
        {"PgDn PgDn PgDn", 3},  // nothing after page 3
        {"PgDn PgDn PgUp", 2},
        {"PgDn PgUp", 1},
        {"PgDn \"x\" Enter Down M-h F1", 2},  // other keys change nothing
    };
    for (const auto& c : cases) {
        // Each case opens the viewer afresh on page 1. "PgDn PgUp" must end on page 1 although the
        // case before it ended on page 2.
        const auto end = show(HelpTopics::MainMenu, c.keys);
        ASSERT_TRUE(end.waiting) << c.keys;
        EXPECT_EQ(p.screen.visiblePage(), ScreenPage::Help) << c.keys;
        EXPECT_EQ(t.text(1, 74, 1, ScreenPage::Help), std::to_string(c.page)) << c.keys;
        EXPECT_EQ(t.text(1, 78, 3, ScreenPage::Help), " 3 ") << c.keys;
        // Pages start 18 records apart: page 2 opens with lines 19 to 21,
        // which page 1 showed at its end.
        const int first = 18 * (c.page - 1) + 1;
        EXPECT_EQ(text(3), "MainMenu " + std::to_string(first)) << c.keys;
        EXPECT_EQ(text(23), "MainMenu " + std::to_string(first + 20)) << c.keys;
        EXPECT_EQ(t.attr(23, 1, ScreenPage::Help), TextAttr) << c.keys;
        EXPECT_EQ(t.attr(1, 74, ScreenPage::Help), TitleAttr) << c.keys;
    }
}

TEST_F(HelpFixture, DrawsTitleFrameAndKeyHints) {
    show(HelpTopics::MainMenu, "PgDn");
    // Stops at column 72 because the page number field begins at column 73.
    EXPECT_EQ(trimmed(t.text(1, 1, 72, ScreenPage::Help)), "  MainMenu title");
    for (int c = 1; c <= 80; ++c) {
        ASSERT_EQ(t.attr(1, c, ScreenPage::Help), TitleAttr) << c;
        // Character 205 fills row 24 from edge to edge. Later tests look for it in column 1 to
        // tell whether a help page was drawn at all.
        ASSERT_EQ(t.ch(24, c, ScreenPage::Help), 205) << c;
        ASSERT_EQ(t.attr(24, c, ScreenPage::Help), FrameAttr) << c;
    }
    EXPECT_EQ(t.text(1, 73, 3, ScreenPage::Help), " 2 ");
    EXPECT_EQ(t.text(25, 1, 31, ScreenPage::Help), "Page Up / Page Down    for more");
    // Thirteen characters from column 68 end exactly at column 80.
    EXPECT_EQ(t.text(25, 68, 13, ScreenPage::Help), "ESC to Return");
    EXPECT_EQ(t.attr(25, 68, ScreenPage::Help), FrameAttr);
    EXPECT_EQ(text(2), "");  // the record after the title is never shown
    EXPECT_FALSE(p.screen.cursorVisible());
}

TEST_F(HelpFixture, OnePageTopicHasNoPagingHintAndIgnoresPaging) {
    show(HelpTopics::Erase, "PgDn PgUp");
    EXPECT_EQ(t.text(1, 74, 1, ScreenPage::Help), "1");
    EXPECT_EQ(t.text(1, 78, 3, ScreenPage::Help), " 1 ");
    // Columns 1 to 67 are all of row 25 to the left of the Esc hint, so no part of the paging hint
    // may remain.
    EXPECT_EQ(trimmed(t.text(25, 1, 67, ScreenPage::Help)), "");
    EXPECT_EQ(t.text(25, 68, 13, ScreenPage::Help), "ESC to Return");
    EXPECT_EQ(text(3), "Erase 1");
    EXPECT_EQ(text(14), "Erase 12");  // lastLine 11: rows 3 to 14
    EXPECT_EQ(text(15), "");
}

TEST_F(HelpFixture, EscReturnsToTheCallersUntouchedWorkPage) {
    p.workPage = ScreenPage::Editor;
    // Each page gets a different letter, A, B or C, so that a page copied over another would show
    // up as a change.
    for (int page = 0; page <= 2; ++page)
        p.screen.putCell(page, 5, 5, static_cast<uint8_t>('A' + page), 0x1E);
    // pageBytes points into the live page, so the bytes are copied before the viewer runs. A page
    // is 80 * 25 cells of two bytes, character and attribute: 4000 bytes.
    std::vector<std::vector<uint8_t>> before;
    for (int page = 0; page <= 2; ++page)
        before.emplace_back(p.screen.pageBytes(page), p.screen.pageBytes(page) + 4000);

    const auto end = show(HelpTopics::FillIn, "PgDn Escape");
    EXPECT_FALSE(end.waiting);
    // Both pages are checked: the active one takes the writing and the visible one is displayed,
    // and the caller needs both back on its workPage.
    EXPECT_EQ(p.screen.activePage(), ScreenPage::Editor);
    EXPECT_EQ(p.screen.visiblePage(), ScreenPage::Editor);
    for (int page = 0; page <= 2; ++page)
        EXPECT_TRUE(std::equal(before[page].begin(), before[page].end(), p.screen.pageBytes(page)))
            << "page " << page << " changed";
    EXPECT_EQ(t.unreadKeys(), 0u);
    // HelpState starts with MainMenu, so FillIn here can only come from the viewer recording the
    // topic it showed.
    EXPECT_EQ(p.help.lastTopic, HelpTopics::FillIn);
}

TEST(HelpViewerFile, MissingFileUsesInstalledCopyAndNeverCreatesOne) {
    // No HelpFixture here: its SetUp would write the very file that has to be missing.
    TestProgram t;
    startInForms(t.ui());
    const fs::path installed = t.root() / "installed";
    writeNumberedHelpFile(installed);
    t.setInstalledDataDir(installed.string());
    t.keys("");
    t.run([&] { runScreens(t.ui().screen, showHelp(t.ui(), HelpTopics::Copy)); });
    EXPECT_EQ(trimmed(t.text(3, 1, 80, ScreenPage::Help)), "Copy 1");
    EXPECT_FALSE(t.fileExists("KSHELP.HLP"));

    // Neither copy: empty pages, still no file left behind.
    t.setInstalledDataDir((t.root() / "nowhere").string());
    t.keys("PgDn");
    const auto end =
        t.run([&] { runScreens(t.ui().screen, showHelp(t.ui(), HelpTopics::MainMenu)); });
    EXPECT_TRUE(end.waiting);
    EXPECT_EQ(trimmed(t.text(1, 1, 72, ScreenPage::Help)), "");
    // The page number still moves to 2 with no file to read, so paging depends on the topic's own
    // size and not on what the file holds.
    EXPECT_EQ(t.text(1, 73, 3, ScreenPage::Help), " 2 ");
    for (int r = 2; r <= 23; ++r) EXPECT_EQ(trimmed(t.text(r, 1, 80, ScreenPage::Help)), "") << r;
    EXPECT_EQ(t.ch(24, 1, ScreenPage::Help), 205);
    EXPECT_FALSE(t.fileExists("KSHELP.HLP"));
}

TEST(HelpViewerFile, TheStartupDirectoryCopyWinsAndShortFilesEndInBlanks) {
    TestProgram t;
    startInForms(t.ui());
    std::string file = numberedHelpFile();
    // Cut inside record 5: records 3 and 4 whole, 10 bytes of record 5.
    file.resize(4 * 82 + 10);
    t.writeFile("KSHELP.HLP", file);
    const fs::path installed = t.root() / "installed";
    // The installed copy is whole. Had the viewer turned to it for the missing part, row 6 would
    // read "MainMenu 4" instead of being blank.
    writeNumberedHelpFile(installed);
    t.setInstalledDataDir(installed.string());
    t.keys("");
    t.run([&] { runScreens(t.ui().screen, showHelp(t.ui(), HelpTopics::MainMenu)); });
    EXPECT_EQ(trimmed(t.text(3, 1, 80, ScreenPage::Help)), "MainMenu 1");
    EXPECT_EQ(trimmed(t.text(4, 1, 80, ScreenPage::Help)), "MainMenu 2");
    // The part of the record that was cut off must come out as 70 blanks, not as leftover bytes.
    EXPECT_EQ(t.text(5, 1, 80, ScreenPage::Help), "MainMenu 3" + std::string(70, ' '));
    EXPECT_EQ(t.text(5, 1, 10, ScreenPage::Help), "MainMenu 3");
    EXPECT_EQ(trimmed(t.text(6, 1, 80, ScreenPage::Help)), "");
    EXPECT_EQ(t.attr(6, 1, ScreenPage::Help), TextAttr);
}

// A help file that cannot be read, or a start-up directory that is gone,
// never ends the program: the installed copy is shown where there is one,
// empty pages otherwise.
TEST(HelpViewerFile, AHelpFileThatCannotBeReadShowsTheInstalledCopyOrEmptyPages) {
    // Four ways for the start-up copy to fail: a directory under its name, a named pipe, a file
    // that opens but fails on reading, and no start-up directory at all.
    enum class Damage { Directory, Fifo, ReadFails, StartupDirectoryGone };
    for (Damage damage :
         {Damage::Directory, Damage::Fifo, Damage::ReadFails, Damage::StartupDirectoryGone}) {
        for (bool installed : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(damage)) +
                         (installed ? " installed" : ""));
            // A new program for each of the eight combinations, so that an injected fault or a
            // removed directory does not carry over into the next.
            TestProgram t;
            startInForms(t.ui());
            switch (damage) {
                case Damage::Directory:
                    fs::create_directories(t.startDir() / "KSHELP.HLP");
                    break;
                case Damage::Fifo:
                    // Opening a named pipe for reading normally blocks until a writer appears, and
                    // none does here. A viewer that simply opened it would hang the test instead
                    // of failing it.
                    ASSERT_EQ(::mkfifo((t.startDir() / "KSHELP.HLP").c_str(), 0600), 0);
                    break;
                case Damage::ReadFails:
                    // The file itself is whole, so the injected read error is the only thing that
                    // keeps its text off the screen.
                    t.writeFile("KSHELP.HLP", numberedHelpFile());
                    t.dos().injectFault(FaultPlan{DosOp::Read, 0, ErrorCodes::DeviceIoError});
                    break;
                case Damage::StartupDirectoryGone:
                    fs::remove_all(t.startDir());
                    break;
            }
            if (installed) {
                writeNumberedHelpFile(t.root() / "share");
                t.setInstalledDataDir((t.root() / "share").string());
            }
            const auto end =
                t.run([&] { runScreens(t.ui().screen, showHelp(t.ui(), HelpTopics::Copy)); });
            EXPECT_TRUE(end.waiting);  // the viewer waits for Esc
            EXPECT_EQ(t.screen().visiblePage(), ScreenPage::Help);
            // The run without an installed copy must show a blank row, which proves that the
            // start-up copy contributed nothing.
            EXPECT_EQ(trimmed(t.text(3, 1, 80, ScreenPage::Help)), installed ? "Copy 1" : "");
            EXPECT_EQ(t.ch(24, 1, ScreenPage::Help), 205);
            // The viewer is opened a second time with Escape queued, to show that it can still be
            // left normally with the damage in place.
            t.keys("Escape");
            EXPECT_FALSE(t.run([&] {
                              runScreens(t.ui().screen, showHelp(t.ui(), HelpTopics::Copy));
                          }).waiting);
        }
    }
}

// A program whose start-up directory is drive A, with the drive's door open
// or closed.
struct FloppyProgram {
    explicit FloppyProgram(bool ready) : t("C:\\", false, nullptr, {{'A', ready}}) {
        // With an empty separator startupFile gives "A:KSHELP.HLP". The drive letter is kept in a
        // field of its own and has to agree with the path.
        ui.paths.startupDrive = 'A';
        ui.paths.startupPath = "A:";
        ui.paths.startupSeparator = "";
    }
    // Returns true while the viewer or its notice still waits for a key, false once it has ended.
    bool run(HelpTopic topic, const std::string& script) {
        t.keys(script);
        return t.run([&] { runScreens(ui.screen, showHelp(ui, topic)); }).waiting;
    }
    std::string text(int r, int c, int n) { return t.text(r, c, n, 3); }
    // t comes before ui and console because both are taken from it during initialisation.
    TestProgram t;
    Ui ui = t.ui();
    HeadlessConsole& console = t.console();
};

TEST(HelpViewerDrive, DriveNotReadyShowsTheNoticeAndReturns) {
    FloppyProgram f(false);
    EXPECT_FALSE(checkDriveReady(f.t.dos(), 'A'));
    EXPECT_TRUE(checkDriveReady(f.t.dos(), 'C'));
    // Forgets any tones from the direct drive checks above, so that the count below covers the
    // viewer alone.
    f.console.clearTones();
    EXPECT_TRUE(f.run(HelpTopics::MainMenu, ""));
    EXPECT_EQ(f.text(12, 28, 33), "Disk Not Ready     Drive A       ");
    EXPECT_EQ(f.ui.screen.getCell(3, 12, 28).attr, 4);
    EXPECT_EQ(f.text(14, 31, 19), "Any Key to Continue");
    EXPECT_EQ(f.ui.screen.getCell(3, 14, 31).attr, 3);
    EXPECT_NE(f.ui.screen.getCell(3, 24, 1).ch, 205);  // no help drawn
    ASSERT_EQ(f.console.tones().size(), 1u);
    EXPECT_EQ(f.console.tones()[0], Tone::Error);

    // The notice uses page 3 like the help itself, so leaving it must also bring back the caller's
    // page.
    f.ui.workPage = ScreenPage::Shell;
    EXPECT_FALSE(f.run(HelpTopics::MainMenu, "\"q\""));  // any key ends it
    EXPECT_EQ(f.ui.screen.visiblePage(), ScreenPage::Shell);
    EXPECT_EQ(f.ui.screen.activePage(), ScreenPage::Shell);
}

TEST(HelpViewerDrive, ReadyDriveShowsTheHelpFromIt) {
    FloppyProgram f(true);
    // Written straight into the host directory that stands for drive A, not through the DOS layer.
    writeNumberedHelpFile(f.t.hostDrive('A'));
    EXPECT_TRUE(checkDriveReady(f.t.dos(), 'A'));
    EXPECT_TRUE(f.run(HelpTopics::Move, ""));
    EXPECT_EQ(f.text(3, 1, 6), "Move 1");
    // No tone may sound: the error tone belongs to the notice for a drive that does not answer.
    EXPECT_TRUE(f.console.tones().empty());
}

}  // namespace
}  // namespace kestra
