// The terminal console on a pseudo-terminal: when frames go out, what the
// terminal then shows, resizes, and the terminal given back at the end.
#include "platform/terminal/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/terminal/tests/test_terminal.h"

namespace kestra {
namespace {

using test::Page;
using test::showsPage;
using test::TestTerminal;

// A pseudo-terminal: the console works on its terminal side, the test reads
// what it writes and types keys on the other side.
struct Pty {
    int master = -1;
    int terminal = -1;
    Pty(int rows, int cols) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        EXPECT_EQ(grantpt(master), 0);
        EXPECT_EQ(unlockpt(master), 0);
        terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
        EXPECT_GE(terminal, 0);
        fcntl(master, F_SETFL, O_NONBLOCK);
        resize(rows, cols);
    }
    ~Pty() {
        close(terminal);
        close(master);
    }
    void resize(int rows, int cols) {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        ioctl(terminal, TIOCSWINSZ, &ws);
    }
    // Everything written so far: read until nothing more comes for a while.
    std::string output(int quietMs = 40) {
        std::string got;
        pollfd p{master, POLLIN, 0};
        while (::poll(&p, 1, quietMs) > 0) {
            char buf[4096];
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        return got;
    }
    // Keys typed ahead: written, and waited for until the terminal side has
    // them.
    void type(const std::string& keys) {
        ASSERT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        pollfd p{terminal, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 1000), 1);
    }
};

Page pageWith(const std::string& text) {
    Page p;
    for (int r = 0; r < ScreenRows; ++r)
        for (int c = 0; c < ScreenCols; ++c) {
            p.ch(r, c) = ' ';
            p.attr(r, c) = 0x02;
        }
    for (size_t i = 0; i < text.size(); ++i) p.ch(4, static_cast<int>(i)) = text[i];
    p.cursorRow = 5;
    p.cursorCol = static_cast<int>(text.size()) + 1;
    return p;
}

struct ConsoleOnPty : ::testing::Test {
    Pty pty{ScreenRows, ScreenCols};
    TerminalConsole console{TerminalOptions{pty.terminal, pty.terminal, "xterm-256color"}};
    TestTerminal term{ScreenRows, ScreenCols, true};
    void SetUp() override { term.feed(pty.output()); }
    ::testing::AssertionResult shows(Page& p) {
        term.feed(pty.output());
        return showsPage(term, p, ColourMode::Palette256);
    }
};

TEST_F(ConsoleOnPty, KeysWaitingAreReadBeforeTheScreenIsWritten) {
    Page first = pageWith("ready");
    console.present(first.view());
    EXPECT_EQ(console.pollEvent(), std::nullopt);
    ASSERT_TRUE(shows(first));

    pty.type("xyz");
    const std::string keys = "xyz";
    Page p = first;
    for (size_t i = 0; i < keys.size(); ++i) {
        p = pageWith("typed " + keys.substr(0, i));
        console.present(p.view());
        EXPECT_EQ(console.readEvent(), InputEvent{charKey(static_cast<uint8_t>(keys[i]))});
    }
    EXPECT_EQ(pty.output(), "") << "a frame went out while keys waited";
    // No key left: the last screen goes out, in one piece.
    Page last = pageWith("typed xyz");
    console.present(last.view());
    EXPECT_EQ(console.pollEvent(), std::nullopt);
    EXPECT_TRUE(shows(last));
}

// The check without waiting (the print job's, between cells): a key typed
// ahead of it is found at its first check, one typed during the checks
// within ChecksPerRead of them, and every key read with it at once; the
// terminal is not read at every check.
TEST_F(ConsoleOnPty, ChecksWithoutWaitingTakeKeysWithinABlockOfChecks) {
    Page page = pageWith("printing");
    console.present(page.view());
    pty.type("a");
    EXPECT_EQ(console.readEvent(), InputEvent{charKey('a')});
    pty.type("\x1b[A");  // typed ahead of the job: found at once
    EXPECT_EQ(console.pollEvent(), InputEvent{namedKey(Key::Up)});

    // Typed while the job runs: the check that reads is at most a block of
    // checks away, and the second key it read is there at the next check.
    pty.type("xy");
    int checks = 1;
    std::optional<InputEvent> e;
    while (!(e = console.pollEvent()) && checks < 2 * TerminalConsole::ChecksPerRead) ++checks;
    EXPECT_EQ(e, InputEvent{charKey('x')});
    EXPECT_LE(checks, TerminalConsole::ChecksPerRead);
    EXPECT_GT(checks, 1) << "the terminal was read at a check that did not have to";
    EXPECT_EQ(console.pollEvent(), InputEvent{charKey('y')});
    EXPECT_EQ(console.pollEvent(), std::nullopt);
}

TEST_F(ConsoleOnPty, MouseReportsAndPastesAreEvents) {
    using Kind = MouseEvent::Kind;
    // A click, a press beyond the screen (nothing), a drag off its edge (kept
    // on the edge), a paste, a key.
    pty.type(
        "\x1b[<0;3;4M\x1b[<0;3;4m\x1b[<0;90;4M\x1b[<32;90;30M\x1b[<0;90;30m"
        "\x1b[200~a\r\n\xe2\x82\xac\x1b[201~z");
    std::vector<InputEvent> events;
    for (int i = 0; i < 6; ++i) events.push_back(console.readEvent());
    EXPECT_EQ(events, (std::vector<InputEvent>{
                          MouseEvent{Kind::Press, 4, 3, {}}, MouseEvent{Kind::Release, 4, 3, {}},
                          MouseEvent{Kind::Drag, 25, 80, {}}, MouseEvent{Kind::Release, 25, 80, {}},
                          PasteEvent{"a\r\n\xe2\x82\xac"}, charKey('z')}));
}

TEST_F(ConsoleOnPty, ALongBurstOfKeysStillShowsTheScreen) {
    pty.type("ab");
    Page p = pageWith("first key");
    console.present(p.view());
    EXPECT_EQ(console.readEvent(), InputEvent{charKey('a')});
    EXPECT_EQ(pty.output(), "");
    p = pageWith("after the first key");
    console.present(p.view());
    std::this_thread::sleep_for(std::chrono::milliseconds(TerminalConsole::MaxFrameDelayMs + 10));
    // The screen has waited long enough: it goes out before the next key.
    EXPECT_EQ(console.readEvent(), InputEvent{charKey('b')});
    EXPECT_TRUE(shows(p));
}

TEST_F(ConsoleOnPty, AToneComesRightAfterItsScreen) {
    Page p = pageWith("refused");
    console.present(p.view());
    console.tone(Tone::Error);
    const std::string out = pty.output();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\a');
    term.feed(out);
    EXPECT_TRUE(showsPage(term, p, ColourMode::Palette256));
    EXPECT_EQ(term.bells(), 1);
}

TEST_F(ConsoleOnPty, FollowsResizesAndAsksForALargerWindow) {
    Page p = pageWith("before the resize");
    console.present(p.view());
    EXPECT_EQ(console.pollEvent(), std::nullopt);
    ASSERT_TRUE(shows(p));

    pty.resize(20, 60);
    raise(SIGWINCH);
    EXPECT_EQ(console.pollEvent(), std::nullopt);
    term.resize(20, 60);
    term.feed(pty.output());
    ASSERT_TRUE(term.problems().empty()) << term.problems()[0];
    EXPECT_EQ(term.rowText(0).rfind("This program needs a window of at least 80 columns", 0), 0u)
        << term.rowText(0);
    std::string all;
    for (int r = 0; r < term.rows(); ++r) all += term.rowText(r);
    EXPECT_NE(all.find("(it has 60 x 20)."), std::string::npos) << all;

    pty.resize(30, 100);
    raise(SIGWINCH);
    EXPECT_EQ(console.pollEvent(), std::nullopt);
    term.resize(30, 100);
    EXPECT_TRUE(shows(p));
}

TEST(TerminalConsoleEnd, GivesTheTerminalBackAsItWas) {
    Pty pty(ScreenRows, ScreenCols);
    termios before{};
    ASSERT_EQ(tcgetattr(pty.terminal, &before), 0);
    TestTerminal term(ScreenRows, ScreenCols, true);
    {
        TerminalConsole console(TerminalOptions{pty.terminal, pty.terminal, "xterm-256color"});
        termios during{};
        tcgetattr(pty.terminal, &during);
        EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
        Page p = pageWith("bye");
        p.block = true;
        console.present(p.view());
        console.shutdown();
    }
    termios after{};
    tcgetattr(pty.terminal, &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    const std::string out = pty.output();
    term.feed(out);
    EXPECT_TRUE(term.problems().empty()) << term.problems()[0];
    EXPECT_FALSE(term.alternateScreen());
    EXPECT_TRUE(term.cursorVisible());
    EXPECT_EQ(term.cursorShape(), 0);
    // The last frame went out before the terminal was given back.
    EXPECT_NE(out.find("bye"), std::string::npos);
    for (const char* mode : {"\x1b[<u", "\x1b[>4m", "\x1b[?1036r"})
        EXPECT_NE(out.find(mode), std::string::npos) << "key report mode left on";
}

}  // namespace
}  // namespace kestra

namespace kestra {
namespace {

// What the terminal is asked for and left with, for each way of starting.
TEST(TerminalConsoleEnd, MouseAndPasteModesOnWhileRunningOffAtTheEnd) {
    struct Start {
        const char* term;
        bool mouseWanted;
        bool mouseOn;
    };
    for (const Start& s :
         {Start{"xterm-256color", true, true}, Start{"xterm-256color", false, false},
          Start{"tmux-256color", true, true}, Start{"vt100", true, false}}) {
        SCOPED_TRACE(std::string(s.term) + (s.mouseWanted ? "" : " without the mouse"));
        Pty pty(ScreenRows, ScreenCols);
        TestTerminal term(ScreenRows, ScreenCols, true);
        {
            TerminalOptions o{pty.terminal, pty.terminal, s.term};
            o.mouse = s.mouseWanted;
            TerminalConsole console(o);
            term.feed(pty.output());
            EXPECT_EQ(term.mouseButtons(), s.mouseOn);
            EXPECT_EQ(term.mouseSgr(), s.mouseOn);
            EXPECT_TRUE(term.bracketedPaste());
        }
        term.feed(pty.output());
        EXPECT_FALSE(term.mouseButtons());
        EXPECT_FALSE(term.mouseSgr());
        EXPECT_FALSE(term.bracketedPaste());
    }
}

TEST(TerminalConsoleEnd, WithoutAnAlternateScreenTheScreenIsClearedAndTheCursorAtTheBottom) {
    Pty pty(ScreenRows + 5, ScreenCols);
    TestTerminal term(ScreenRows + 5, ScreenCols, true);
    {
        TerminalConsole console(TerminalOptions{pty.terminal, pty.terminal, "linux"});
        console.present(pageWith("the main menu").view());
        console.shutdown();
    }
    term.feed(pty.output());
    for (int r = 0; r < term.rows(); ++r)
        EXPECT_EQ(term.rowText(r).find_first_not_of(' '), std::string::npos) << "row " << r;
    EXPECT_EQ(term.cursorRow(), ScreenRows + 4);
    EXPECT_EQ(term.cursorCol(), 0);
}

TEST(MouseSetting, OffOnlyWhenSaidSo) {
    EXPECT_TRUE(mouseWanted(nullptr));
    EXPECT_TRUE(mouseWanted(""));
    EXPECT_TRUE(mouseWanted("on"));
    for (const char* off : {"off", "OFF", "no", "0", "false"})
        EXPECT_FALSE(mouseWanted(off)) << off;
}

}  // namespace
}  // namespace kestra
