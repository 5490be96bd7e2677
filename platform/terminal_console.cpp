// The ncurses terminal: rendering the visible page, reading and decoding
// keys, and restoring the terminal on every way out.
#include "platform/terminal_console.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <stdexcept>

#include "platform/cp437.h"

namespace kestra {

namespace {

constexpr int BlinkHalfPeriodMs = 500;

// Asked for at start: xterm's save of the Alt-sends-Esc mode and then the
// mode itself, modifyOtherKeys level 1, kitty's "disambiguate" flag (pushed
// on the terminal's stack for the alternate screen).
constexpr char EnableKeys[] = "\x1b[?1036s\x1b[?1036h\x1b[>4;1m\x1b[>1u";
// Undone at exit, before leaving the alternate screen: kitty's flags are
// popped, modifyOtherKeys reset, the Alt mode restored, the cursor shape
// back to the terminal's default.
constexpr char DisableKeys[] = "\x1b[<u\x1b[>4m\x1b[?1036r\x1b[0 q";

// DOS colour c as a curses colour on 8- and 16-colour terminals.
constexpr short cursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// DOS colour c in the fixed part of the 256-colour table, close to the VGA
// palette.
constexpr short paletteColour[16] = {16,  19, 34, 37, 124, 127, 130, 145,
                                     240, 63, 83, 87, 203, 207, 227, 231};

// What the signal handlers need, set up while a console is active. The
// handlers only write precomputed bytes and restore the saved terminal
// modes, both async-signal-safe.
char gReset[512];
size_t gResetLen = 0;
int gOutFd = -1;
int gInFd = -1;
termios gSavedModes{};
bool gHaveModes = false;
int gWakeRead = -1;
int gWakeWrite = -1;

constexpr int fatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction gOldActions[sizeof fatalSignals / sizeof fatalSignals[0]];
struct sigaction gOldWinch;

void writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

void onFatalSignal(int sig) {
    int saved = errno;
    if (gOutFd >= 0) writeAll(gOutFd, gReset, gResetLen);
    if (gHaveModes) tcsetattr(gInFd, TCSANOW, &gSavedModes);
    errno = saved;
    // The handler was installed with SA_RESETHAND: the signal, blocked while
    // this runs, takes its default action as soon as the handler returns.
    raise(sig);
}

void onWinch(int) {
    int saved = errno;
    if (gWakeWrite >= 0) {
        char b = 'w';
        [[maybe_unused]] ssize_t n = ::write(gWakeWrite, &b, 1);
    }
    errno = saved;
}

void appendCap(std::string& out, const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    if (s != nullptr && s != reinterpret_cast<char*>(-1)) out += s;
}

// Switches LC_CTYPE to a UTF-8 locale: the user's if it is one, C.UTF-8
// otherwise (ncursesw shows no character outside ASCII in a locale that is
// not UTF-8).
void chooseUtf8Locale() {
    if (std::setlocale(LC_CTYPE, "") != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return;
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
}

}  // namespace

TerminalConsole::TerminalConsole(const TerminalOptions& options)
    : inFd_(options.inFd), outFd_(options.outFd) {
    if (!isatty(inFd_)) throw std::runtime_error("the input is not a terminal");
    chooseUtf8Locale();
    gHaveModes = tcgetattr(inFd_, &gSavedModes) == 0;
    gInFd = inFd_;

    inFile_ = fdopen(dup(inFd_), "r");
    outFile_ = fdopen(dup(outFd_), "w");
    if (inFile_ == nullptr || outFile_ == nullptr)
        throw std::runtime_error("cannot open the terminal");
    SCREEN* s = newterm(options.term, outFile_, inFile_);
    if (s == nullptr) {
        fclose(inFile_);
        fclose(outFile_);
        const char* t = options.term != nullptr ? options.term : getenv("TERM");
        throw std::runtime_error(std::string("unknown terminal type ") + (t ? t : "(none)"));
    }
    screen_ = s;
    set_term(s);
    active_ = true;
    refresh();
    raw();
    nonl();
    noecho();
    meta(stdscr, TRUE);
    keypad(stdscr, FALSE);
    setUpColours();

    std::string reset = DisableKeys;
    appendCap(reset, "sgr0");
    appendCap(reset, "rmkx");
    appendCap(reset, "cnorm");
    appendCap(reset, "rmcup");
    gResetLen = std::min(reset.size(), sizeof gReset);
    std::memcpy(gReset, reset.data(), gResetLen);
    gOutFd = outFd_;

    int wake[2];
    if (pipe(wake) == 0) {
        fcntl(wake[0], F_SETFL, O_NONBLOCK);
        fcntl(wake[1], F_SETFL, O_NONBLOCK);
        fcntl(wake[0], F_SETFD, FD_CLOEXEC);
        fcntl(wake[1], F_SETFD, FD_CLOEXEC);
        gWakeRead = wake[0];
        gWakeWrite = wake[1];
    }
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    for (size_t i = 0; i < std::size(fatalSignals); ++i)
        sigaction(fatalSignals[i], &sa, &gOldActions[i]);
    struct sigaction winch {};
    winch.sa_handler = onWinch;
    sigemptyset(&winch.sa_mask);
    winch.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &winch, &gOldWinch);

    writeAll(outFd_, EnableKeys, sizeof EnableKeys - 1);
    checkSize();
    if (tooSmall_) renderTooSmall();
}

TerminalConsole::~TerminalConsole() {
    shutdown();
}

void TerminalConsole::shutdown() {
    if (!active_) return;
    active_ = false;
    writeAll(outFd_, DisableKeys, sizeof DisableKeys - 1);
    endwin();
    for (size_t i = 0; i < std::size(fatalSignals); ++i)
        sigaction(fatalSignals[i], &gOldActions[i], nullptr);
    sigaction(SIGWINCH, &gOldWinch, nullptr);
    if (gHaveModes) tcsetattr(inFd_, TCSANOW, &gSavedModes);
    gOutFd = -1;
    gHaveModes = false;
    if (gWakeRead >= 0) close(gWakeRead);
    if (gWakeWrite >= 0) close(gWakeWrite);
    gWakeRead = gWakeWrite = -1;
    delscreen(static_cast<SCREEN*>(screen_));
    screen_ = nullptr;
    fclose(inFile_);
    fclose(outFile_);
    inFile_ = outFile_ = nullptr;
}

void TerminalConsole::finish(const ScreenView& last) {
    shutdown();
    if (last.cells == nullptr) return;
    std::string text = pageText(last.cells);
    writeAll(outFd_, text.data(), text.size());
}

std::string TerminalConsole::pageText(const uint8_t* cells) {
    std::string out;
    std::string pendingRows;  // blank rows kept until a row with text follows
    for (int r = 0; r < ScreenRows; ++r) {
        std::string row;
        for (int c = 0; c < ScreenCols; ++c)
            row.push_back(static_cast<char>(cells[r * 160 + 2 * c]));
        size_t end = row.find_last_not_of(std::string_view("\0 \xff", 3));
        if (end == std::string::npos) {
            pendingRows += "\n";
            continue;
        }
        out += pendingRows + cp437ToUtf8(std::string_view(row).substr(0, end + 1)) + "\n";
        pendingRows.clear();
    }
    return out;
}

void TerminalConsole::setUpColours() {
    colourMode_ = ColourMode::None;
    if (!has_colors() || start_color() == ERR || COLORS < 8) return;
    if (COLOR_PAIRS > 128 && COLORS >= 256) {
        colourMode_ = ColourMode::Palette256;
    } else if (COLOR_PAIRS > 128 && COLORS >= 16) {
        colourMode_ = ColourMode::Sixteen;
    } else {
        colourMode_ = ColourMode::Eight;
    }
    if (colourMode_ == ColourMode::Eight) {
        // 64 pairs (foreground 0..7 on background 0..7); where pair 0 is
        // needed for one of them it is black on black.
        int base = COLOR_PAIRS > 64 ? 1 : 0;
        if (base == 0) assume_default_colors(COLOR_BLACK, COLOR_BLACK);
        for (int bg = 0; bg < 8; ++bg)
            for (int fg = 0; fg < 8; ++fg) {
                int pair = base + fg + 8 * bg;
                if (pair > 0)
                    init_pair(static_cast<short>(pair), cursesColour[fg], cursesColour[bg]);
            }
        return;
    }
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg) {
            short f = colourMode_ == ColourMode::Palette256
                          ? paletteColour[fg]
                          : static_cast<short>(cursesColour[fg & 7] + (fg & 8));
            short b = colourMode_ == ColourMode::Palette256 ? paletteColour[bg] : cursesColour[bg];
            init_pair(static_cast<short>(1 + fg + 16 * bg), f, b);
        }
}

bool TerminalConsole::monochrome() const {
    return colourMode_ == ColourMode::None;
}

void TerminalConsole::checkSize() {
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    tooSmall_ = rows < ScreenRows || cols < ScreenCols;
}

void TerminalConsole::followResize() {
    winsize ws{};
    if (ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resizeterm(ws.ws_row, ws.ws_col);
    checkSize();
    clearok(curscr, TRUE);
    if (tooSmall_) {
        renderTooSmall();
    } else if (hasView_) {
        erase();
        render();
    } else {
        erase();
        refresh();
    }
}

void TerminalConsole::renderTooSmall() {
    int rows = 0, cols = 0;
    getmaxyx(stdscr, rows, cols);
    erase();
    attrset(A_NORMAL);
    curs_set(0);
    cursorVisibility_ = 0;
    std::string lines[] = {
        "This program needs a window of at least 80 columns and 25 rows.",
        "Please make the window larger (it has " + std::to_string(cols) + " x " +
            std::to_string(rows) + ").",
    };
    for (int i = 0; i < 2 && i < rows; ++i) mvaddnstr(i, 0, lines[i].c_str(), cols);
    refresh();
}

void TerminalConsole::present(const ScreenView& view) {
    if (!active_ || view.cells == nullptr) return;
    std::memcpy(cells_.data(), view.cells, cells_.size());
    view_ = view;
    view_.cells = cells_.data();
    hasView_ = true;
    hasBlink_ = false;
    for (size_t i = 1; i < cells_.size(); i += 2)
        if (cells_[i] & 0x80) hasBlink_ = true;
    // A fresh picture shows its blinking cells lit.
    blinkOff_ = false;
    nextBlinkMs_ = nowMs() + BlinkHalfPeriodMs;
    if (tooSmall_) return;
    render();
}

void TerminalConsole::render() {
    cchar_t row[ScreenCols];
    for (int r = 0; r < ScreenRows; ++r) {
        for (int c = 0; c < ScreenCols; ++c) {
            uint8_t ch = cells_[r * 160 + 2 * c];
            uint8_t attr = cells_[r * 160 + 2 * c + 1];
            int fg = attr & 15, bg = (attr >> 4) & 7;
            wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(ch)), 0};
            if ((attr & 0x80) && blinkOff_) text[0] = L' ';
            attr_t a = A_NORMAL;
            short pair = 0;
            switch (colourMode_) {
                case ColourMode::Palette256:
                case ColourMode::Sixteen:
                    pair = static_cast<short>(1 + fg + 16 * bg);
                    break;
                case ColourMode::Eight:
                    pair = static_cast<short>((COLOR_PAIRS > 64 ? 1 : 0) + (fg & 7) + 8 * bg);
                    if (fg & 8) a |= A_BOLD;
                    break;
                case ColourMode::None:
                    if (bg != 0) a |= A_REVERSE;
                    if (fg & 8) a |= A_BOLD;
                    break;
            }
            setcchar(&row[c], text, a, pair, nullptr);
        }
        mvadd_wchnstr(r, 0, row, ScreenCols);
    }
    int visibility = view_.cursorVisible ? 1 : 0;
    if (visibility != cursorVisibility_) {
        curs_set(visibility);
        cursorVisibility_ = visibility;
    }
    if (view_.cursorVisible)
        move(std::clamp(view_.cursorRow, 1, ScreenRows) - 1,
             std::clamp(view_.cursorCol, 1, ScreenCols) - 1);
    refresh();
    // DECSCUSR: 4 steady underline, 2 steady block. A shape that starts in
    // the upper part of the cell is shown as a block.
    int shape = view_.shapeStart < 5 ? 2 : 4;
    if (shape != cursorShape_) {
        char seq[8];
        int n = std::snprintf(seq, sizeof seq, "\x1b[%d q", shape);
        writeAll(outFd_, seq, static_cast<size_t>(n));
        cursorShape_ = shape;
    }
}

int64_t TerminalConsole::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TerminalConsole::readInput(int timeoutMs) {
    pollfd fds[2] = {{inFd_, POLLIN, 0}, {gWakeRead, POLLIN, 0}};
    int n = ::poll(fds, gWakeRead >= 0 ? 2 : 1, timeoutMs);
    if (n <= 0) return;  // timed out, or interrupted by a signal
    if (gWakeRead >= 0 && (fds[1].revents & POLLIN)) {
        char buf[64];
        while (::read(gWakeRead, buf, sizeof buf) > 0) {
        }
        followResize();
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[256];
        ssize_t got = ::read(inFd_, buf, sizeof buf);
        if (got > 0) {
            decoder_.feed(std::string_view(buf, static_cast<size_t>(got)), nowMs());
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            // The terminal has gone away: nobody is left to answer.
            endProgram(1);
        }
    }
}

HostKey TerminalConsole::readKey() {
    for (;;) {
        int64_t now = nowMs();
        if (auto k = decoder_.poll(now)) {
            if (!tooSmall_) return terminalStandIn(*k);
            continue;
        }
        if (hasBlink_ && !tooSmall_ && now >= nextBlinkMs_) {
            blinkOff_ = !blinkOff_;
            nextBlinkMs_ = now + BlinkHalfPeriodMs;
            render();
        }
        int64_t wait = decoder_.msUntilTimeout(now);
        if (hasBlink_ && !tooSmall_) {
            int64_t toBlink = std::max<int64_t>(0, nextBlinkMs_ - now);
            wait = wait < 0 ? toBlink : std::min(wait, toBlink);
        }
        readInput(static_cast<int>(wait));
    }
}

std::optional<HostKey> TerminalConsole::pollKey() {
    readInput(0);
    if (auto k = decoder_.poll(nowMs())) return terminalStandIn(*k);
    return std::nullopt;
}

void TerminalConsole::tone(Tone) {
    // The terminal bell stands for every tone; the program does not wait
    // for its length.
    if (active_) beep();
}

}  // namespace kestra
