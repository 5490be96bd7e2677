// The keyboard layer in a real terminal: kestra-keys runs in a tmux session
// of its own, keys go in with send-keys and the decoded codes are read back
// from the pane with capture-pane.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

// Rows that do not start with "len=", such as the heading, are dropped, and the rest keep their
// screen order, so back() is the lowest key line. Trailing blanks are cut so that a line compares
// equal whatever padding the pane adds. The search for the last non-blank cannot fail here,
// because "len=" itself is in the row.
std::vector<std::string> keyLines(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const std::string& r : rows)
        if (r.rfind("len=", 0) == 0) out.push_back(r.substr(0, r.find_last_not_of(' ') + 1));
    return out;
}

TEST(TerminalKeys, TmuxIsInstalled) {
    int status = 0;
    std::string v = run("tmux -V", &status);
    // Stops the test here when the command fails, so the version text is looked at only if tmux
    // really ran.
    ASSERT_EQ(status, 0) << "tmux is needed for the terminal tests";
    EXPECT_EQ(v.rfind("tmux ", 0), 0u) << v;
}

TEST(TerminalKeys, KeysArriveWithTheirPcCodesAndShiftState) {
    ASSERT_TRUE(fs::exists(binary("kestra-keys"))) << binary("kestra-keys");
    Tmux t(binary("kestra-keys"));
    ASSERT_TRUE(t.started()) << "tmux could not start a session";
    // The first key is sent only after the heading is on the screen. The check for empty rows
    // comes first because rows[0] is read right after it.
    ASSERT_TRUE(waitFor([&] {
        auto rows = t.screen();
        return !rows.empty() && rows[0].rfind("kestra-keys:", 0) == 0;
    })) << "kestra-keys did not start";

    // One key press and what must appear for it; codes and name are kept apart because the
    // expected line is put together with padding between them.
    struct Case {
        std::string keys;  // send-keys arguments
        std::string codes;
        std::string name;  // as the pane shows it (UTF-8)
    };
    std::vector<Case> cases;
    // Ctrl+F1 to Ctrl+F10 have consecutive codes: n = 1 gives 94 and n = 10 gives 103.
    // Ctrl+Shift+F9 and F10 below expect the same 102 and 103 as the plain Ctrl keys, so only the
    // shift field tells them apart.
    for (int n = 1; n <= 10; ++n)
        cases.push_back({"C-F" + std::to_string(n),
                         "len=2 code=" + std::to_string(93 + n) + " shift=0 ctrl=1 alt=0",
                         "Ctrl+F" + std::to_string(n)});
    // All keys go to one running program, so their order counts. Escape must not stand next to
    // another Escape, since two in a row end the program; here C-a follows it. Some rows expect
    // the same result from different keys, as M-Enter and S-Enter do.
    const std::vector<Case> more = {
        {"C-S-F9", "len=2 code=102 shift=1 ctrl=1 alt=0", "Ctrl+Shift+F9"},
        {"C-S-F10", "len=2 code=103 shift=1 ctrl=1 alt=0", "Ctrl+Shift+F10"},
        {"M-a", "len=2 code=30 shift=0 ctrl=0 alt=1", "Alt+A"},
        {"M-h", "len=2 code=35 shift=0 ctrl=0 alt=1", "Alt+H"},
        {"M-q", "len=2 code=16 shift=0 ctrl=0 alt=1", "Alt+Q"},
        {"M-m", "len=2 code=50 shift=0 ctrl=0 alt=1", "Alt+M"},
        {"M-1", "len=2 code=120 shift=0 ctrl=0 alt=1", "Alt+1"},
        {"M-0", "len=2 code=129 shift=0 ctrl=0 alt=1", "Alt+0"},
        {"M--", "len=2 code=130 shift=0 ctrl=0 alt=1", "Alt+-"},
        {"M-=", "len=2 code=131 shift=0 ctrl=0 alt=1", "Alt+="},
        {"Up", "len=2 code=72 shift=0 ctrl=0 alt=0", "Up"},
        {"S-Up", "len=2 code=72 shift=1 ctrl=0 alt=0", "Shift+Up"},
        {"S-Down", "len=2 code=80 shift=1 ctrl=0 alt=0", "Shift+Down"},
        {"S-Left", "len=2 code=75 shift=1 ctrl=0 alt=0", "Shift+Left"},
        {"S-Right", "len=2 code=77 shift=1 ctrl=0 alt=0", "Shift+Right"},
        {"C-Left", "len=2 code=115 shift=0 ctrl=1 alt=0", "Ctrl+Left"},
        {"C-Right", "len=2 code=116 shift=0 ctrl=1 alt=0", "Ctrl+Right"},
        {"Home", "len=2 code=71 shift=0 ctrl=0 alt=0", "Home"},
        {"End", "len=2 code=79 shift=0 ctrl=0 alt=0", "End"},
        {"PPage", "len=2 code=73 shift=0 ctrl=0 alt=0", "PgUp"},
        {"NPage", "len=2 code=81 shift=0 ctrl=0 alt=0", "PgDn"},
        {"IC", "len=2 code=82 shift=0 ctrl=0 alt=0", "Ins"},
        {"DC", "len=2 code=83 shift=0 ctrl=0 alt=0", "Del"},
        {"C-Home", "len=2 code=119 shift=0 ctrl=1 alt=0", "Ctrl+Home"},
        {"C-End", "len=2 code=117 shift=0 ctrl=1 alt=0", "Ctrl+End"},
        {"C-PPage", "len=2 code=132 shift=0 ctrl=1 alt=0", "Ctrl+PgUp"},
        {"C-NPage", "len=2 code=118 shift=0 ctrl=1 alt=0", "Ctrl+PgDn"},
        {"S-Home", "len=2 code=71 shift=1 ctrl=0 alt=0", "Shift+Home"},
        {"S-End", "len=2 code=79 shift=1 ctrl=0 alt=0", "Shift+End"},
        {"S-PPage", "len=2 code=73 shift=1 ctrl=0 alt=0", "Shift+PgUp"},
        {"S-NPage", "len=2 code=81 shift=1 ctrl=0 alt=0", "Shift+PgDn"},
        {"S-IC", "len=2 code=82 shift=1 ctrl=0 alt=0", "Shift+Ins"},
        {"S-DC", "len=2 code=83 shift=1 ctrl=0 alt=0", "Shift+Del"},
        {"BTab", "len=2 code=15 shift=1 ctrl=0 alt=0", "Shift+Tab"},
        {"M-Enter", "len=1 code=13 shift=1 ctrl=0 alt=0", "Shift+Enter"},
        {"S-Enter", "len=1 code=13 shift=1 ctrl=0 alt=0", "Shift+Enter"},
        {"Enter", "len=1 code=13 shift=0 ctrl=0 alt=0", "Enter"},
        {"Tab", "len=1 code=9 shift=0 ctrl=0 alt=0", "Tab"},
        {"BSpace", "len=1 code=8 shift=0 ctrl=0 alt=0", "Backspace"},
        {"Escape", "len=1 code=27 shift=0 ctrl=0 alt=0", "Esc"},
        {"C-a", "len=1 code=1 shift=0 ctrl=1 alt=0", "Ctrl+A"},
        {"C-e", "len=1 code=5 shift=0 ctrl=1 alt=0", "Ctrl+E"},
        // The second keys of keys some terminals cannot send.
        {"C-n", "len=2 code=82 shift=1 ctrl=0 alt=0", "Shift+Ins"},
        {"C-r", "len=2 code=83 shift=1 ctrl=0 alt=0", "Shift+Del"},
        {"C-o", "len=2 code=102 shift=1 ctrl=1 alt=0", "Ctrl+Shift+F9"},
        {"C-k", "len=2 code=103 shift=1 ctrl=1 alt=0", "Ctrl+Shift+F10"},
        {"C-u", "len=2 code=73 shift=1 ctrl=0 alt=0", "Shift+PgUp"},
        {"C-d", "len=2 code=81 shift=1 ctrl=0 alt=0", "Shift+PgDn"},
        {"F1", "len=2 code=59 shift=0 ctrl=0 alt=0", "F1"},
        {"F10", "len=2 code=68 shift=0 ctrl=0 alt=0", "F10"},
        {"M", "len=1 code=77 shift=0 ctrl=0 alt=0", "M"},
        {"-l " + quote("\xC3\xA9"), "len=1 code=130 shift=0 ctrl=0 alt=0", "\xC3\xA9"},  // é
    };
    // The ten Ctrl+F keys stay in front, so the first entry of this table is sent at i = 10 and
    // must bring the list to 11 lines.
    cases.insert(cases.end(), more.begin(), more.end());

    // The list holds 23 lines and then starts again, so after k keys it
    // holds (k - 1) % 23 + 1 of them: a key that gives no line, or two,
    // shows as a wrong count.
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // One key at a time: the next is sent only after the line of this one has been seen, so a
        // wrong count can be pinned on a single key.
        t.send(c.keys);
        // For example, i = 22 fills the list with 23 lines, and i = 23 must leave just 1.
        size_t want = i % 23 + 1;
        std::vector<std::string> lines;
        // The lambda stores each reading in the outer variable, so the checks below use the very
        // screen that ended the wait, or the last one read if it ran out of time.
        bool arrived = waitFor([&] {
            lines = keyLines(t.screen());
            return lines.size() == want;
        });
        // This has to stop the test: after a missing or extra line the counts for the following
        // keys would be off as well.
        ASSERT_TRUE(arrived) << c.keys << ": expected " << want << " lines, saw " << lines.size();
        // The codes, and the key's name from column 40.
        std::string line = c.codes + std::string(39 - c.codes.size(), ' ') + c.name;
        // A wrong text with the right count does not disturb later keys, so the loop goes on. The
        // padding fills the codes to 39 characters: "len=2 code=72 shift=0 ctrl=0 alt=0" has 34
        // and gets 5 blanks. Codes longer than 39 would make the unsigned subtraction wrap.
        EXPECT_EQ(lines.back(), line) << "key " << c.keys;
    }

    // Esc twice ends it.
    t.send("Escape Escape");
    EXPECT_TRUE(waitFor([&] { return !t.alive(); })) << "kestra-keys did not end on Esc Esc";
}

// The terminal modes are given back on a normal end and when a signal ends
// the program, a crash included.
TEST(TerminalKeys, TerminalModesRestoredOnEveryWayOut) {
    // The status is what the shell reports in $?: 128 plus the signal number for a program ended
    // by a signal, so SIGTERM (15) gives 143 and SIGHUP (1) gives 129.
    struct Case {
        int signal;  // 0: end with Esc Esc
        int status;
    };
    for (Case c : {Case{0, 0}, Case{SIGTERM, 128 + SIGTERM}, Case{SIGHUP, 128 + SIGHUP},
                   Case{SIGSEGV, 128 + SIGSEGV}}) {
        SCOPED_TRACE("signal " + std::to_string(c.signal));
        // The inner shell records its process id and becomes kestra-keys.
        std::string script = "stty -g > before; sh -c 'echo $$ > pid; exec " +
                             binary("kestra-keys") +
                             "'; echo $? > status; stty -g > after; sleep 60";
        // The outer shell has to outlive kestra-keys, because it writes the exit status and the
        // second stty reading on the same terminal. The sleep keeps that terminal open while the
        // files are checked.
        Tmux t("sh -c " + quote(script));
        ASSERT_TRUE(t.started());
        fs::path d = t.dir();
        // Once the heading shows, the inner shell has written its pid file and has been replaced,
        // so the signal below reaches kestra-keys and not the shell.
        ASSERT_TRUE(waitFor([&] {
            auto rows = t.screen();
            return !rows.empty() && rows[0].rfind("kestra-keys:", 0) == 0;
        }));
        if (c.signal == 0) {
            t.send("Escape Escape");
        } else {
            std::ifstream pidFile(d / "pid");
            pid_t pid = 0;
            pidFile >> pid;
            // A pid file that cannot be read leaves 0, and kill with 0 would signal the test's own
            // process group.
            ASSERT_GT(pid, 0);
            kill(pid, c.signal);
        }
        // The shell creates the file before stty writes to it, so existing is not enough and the
        // size is checked too. It is the last file written, so status is complete by then.
        ASSERT_TRUE(waitFor(
            [&] { return fs::exists(d / "after") && fs::file_size(d / "after") > 0; }, 10000));
        std::ifstream statusFile(d / "status");
        // A missing or empty file leaves -1, which none of the cases expects.
        int status = -1;
        statusFile >> status;
        EXPECT_EQ(status, c.status);
        std::string before, after;
        std::ifstream(d / "before") >> before;
        std::ifstream(d / "after") >> after;
        // Two failed readings would be equal, so an empty one must not pass as restored modes.
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(before, after) << "terminal modes not restored";
    }
}

}  // namespace
