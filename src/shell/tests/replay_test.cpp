// The replay tool: options, script errors, and the printed state.
#include "shell/replay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/test_program.h"

namespace kestra {
namespace {

// Splits at line feeds. A final line feed adds no empty entry, so the tests can compare the size
// with the number of lines printed.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line)) out.push_back(line);
    return out;
}

// A scratch directory that holds a plain settings file.
struct Replay : ::testing::Test {
    // Must stay declared before dir, which is initialised from it.
    test::TestProgram t{"C:\\"};
    std::filesystem::path dir = t.root();
    void SetUp() override { t.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A"); }
    // The arguments are taken by value, so the drive and directory options can be appended after
    // the test's own without changing the caller's list.
    std::string run(const std::string& script, std::vector<std::string> args = {}) {
        args.push_back("--drive");
        args.push_back("C=" + dir.string());
        args.push_back("--cd");
        args.push_back("C:\\");
        return test::replay(dir, script, args);
    }
};

TEST_F(Replay, PrintsTheVisiblePageCursorTonesAndTheWait) {
    std::vector<std::string> out = lines(run("Space Down"));
    // One heading, 25 screen rows, then the cursor, tones and end lines make 29. Screen row r is
    // therefore out[r], and a column c of plain ASCII is at index c - 1.
    ASSERT_EQ(out.size(), 25u + 4u);
    EXPECT_EQ(out[0], "== page 0 visible active");
    EXPECT_EQ(out[1].substr(29, 8), " KESTRA ");
    EXPECT_EQ(out[25],
              " Alt-H  HELP  ▌ Alt-C  Change Path  ▌ Alt-F  All Files  ▌ Alt-P  Select Printer ");
    // The cursor's position is left open; only its being hidden and its shape are checked.
    EXPECT_EQ(out[26].rfind("== cursor ", 0), 0u);
    EXPECT_NE(out[26].find(" hidden underline"), std::string::npos);
    EXPECT_EQ(out[27], "== tones error");  // the empty directory's listing
    EXPECT_EQ(out[28], "== end waiting");
}

TEST_F(Replay, AttributesAndChosenPages) {
    std::vector<std::string> out = lines(run("Space", {"--pages", "1,0", "--attrs"}));
    // A page takes 26 lines, a heading and 25 rows, and its attributes take 26 more. Two pages
    // make 104, and the three closing lines bring it to 107. Pages come in the order asked for, so
    // page 1 is first.
    ASSERT_EQ(out.size(), 2 * (26u + 26u) + 3u);
    EXPECT_EQ(out[0], "== page 1");
    EXPECT_EQ(out[26], "== attrs 1");
    EXPECT_EQ(out[52], "== page 0 visible active");
    EXPECT_EQ(out[78], "== attrs 0");
    const std::string& titleRow = out[79];
    ASSERT_EQ(titleRow.size(), 160u);
    // Each cell is two hex digits, so 80 cells give 160 characters and column 30 starts at 2 * 29
    // = 58. The title's eight cells are the sixteen characters from there.
    EXPECT_EQ(titleRow.substr(2 * 29, 16), "6E6E6E6E6E6E6E6E");
    for (char c : titleRow)
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'));
}

TEST_F(Replay, TheEndOfTheProgramWithUnreadKeys) {
    // Exit ends the program at Enter, which leaves the nine characters of "left over", its blank
    // included, unread. With nothing left over, the end line has no unread part.
    std::vector<std::string> out = lines(run("Space Down Down Down Down Enter \"left over\""));
    EXPECT_EQ(out.back(), "== end exit 0 unread 9");
    std::vector<std::string> exact = lines(run("Space Down Down Down Down Enter"));
    EXPECT_EQ(exact.back(), "== end exit 0");
}

TEST_F(Replay, MonochromeDisplayIsRefused) {
    std::vector<std::string> out = lines(run("", {"--mono"}));
    EXPECT_EQ(out[1].substr(0, 6), "Sorry ");
    EXPECT_EQ(out[2].substr(0, 39), "Will not operate with a Monochrome Card");
    EXPECT_EQ(out[27], "== tones alert");
    EXPECT_EQ(out[28], "== end exit 1");
}

TEST_F(Replay, AWriteProtectedStartupDriveEndsAfterTheSettingsNotice) {
    // SetUp wrote the settings file, so it is removed to make the program try to create one. The
    // tool is called directly below because run() would map the drive as writable.
    std::filesystem::remove(dir / "KS.INI");
    std::vector<std::string> out =
        lines(test::replay(dir, "Space", {"--drive", "C=" + dir.string() + ",ro", "--cd", "C:\\"}));
    ASSERT_GT(out.size(), 3u);
    EXPECT_EQ(out[1].substr(0, 31), "DISK WRITE PROTECTED   DRIVE  C");
    EXPECT_EQ(out.back().rfind("== end exit ", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "KS.INI"));
}

TEST_F(Replay, BadScriptsAndOptionsRunNothing) {
    std::ostringstream out, err;
    ReplayOptions o = parseReplayArgs({"-"});
    // The bad word stands on the script's second line, which the message has to name. The empty
    // output shows that no screen was printed.
    EXPECT_EQ(runReplay(o, "Enter\n  Nonsense", dir, "", out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("line 2"), std::string::npos);
    EXPECT_NE(err.str().find("Nonsense"), std::string::npos);

    // In turn: an unknown option, a page beyond 3, a printer error code that is not accepted, a
    // code without its "@" part, a drive without "=", no script at all, and two scripts.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus", "-"},           {"--pages", "4", "-"}, {"--lpt-error", "26@3", "-"},
        {"--lpt-error", "25", "-"}, {"--drive", "C", "-"}, {},
        {"a.keys", "b.keys"},
    };
    for (const auto& args : bad) EXPECT_THROW(parseReplayArgs(args), UsageError) << args.size();

    // Parsing accepts this directory; it is runReplay that refuses it, with 2, as no drive Q was
    // given.
    ReplayOptions offDrive = parseReplayArgs({"--cd", "Q:\\X", "-"});
    std::ostringstream out2, err2;
    EXPECT_EQ(runReplay(offDrive, "", dir, "", out2, err2), 2);
}

TEST_F(Replay, OptionsAreParsed) {
    // Covers both spellings, "--drive X" and "--drive=X", and a lower-case letter that is stored
    // as A.
    ReplayOptions o = parseReplayArgs({"--drive", "a=notready", "--drive=B=/x,ro", "--cd", "A:\\",
                                       "--lpt", "out.bin", "--lpt-error", "27@10", "--mono",
                                       "--pages", "0,3", "--attrs", "s.keys"});
    // A null here has to end the test, because the next line dereferences the pointer.
    ASSERT_NE(o.drives.find('A'), nullptr);
    EXPECT_EQ(o.drives.find('A')->state, DriveState::NotReady);
    ASSERT_NE(o.drives.find('B'), nullptr);
    EXPECT_EQ(o.drives.find('B')->state, DriveState::ReadOnly);
    // The path stops at the comma: ",ro" became the drive's state above.
    EXPECT_EQ(o.drives.find('B')->hostRoot, "/x");
    EXPECT_EQ(o.cd, "A:\\");
    EXPECT_EQ(o.lptFile, "out.bin");
    EXPECT_EQ(o.lptErrorCode, 27);
    EXPECT_EQ(o.lptFailAt, 10);
    EXPECT_TRUE(o.mono);
    EXPECT_EQ(o.dump.pages, (std::vector<int>{0, 3}));
    EXPECT_TRUE(o.dump.attrs);
    EXPECT_EQ(o.scriptPath, "s.keys");
}

}  // namespace
}  // namespace kestra
