// The terminal: recording and writing frames, reading and decoding keys,
// and restoring the terminal on every way out.
#include "platform/terminal/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/terminal/cp437.h"
#include "platform/terminal/term_caps.h"

namespace kestra {

bool standardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

bool mouseWanted(const char* setting) {
    if (setting == nullptr) return true;
    std::string v(setting);
    for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return v != "off" && v != "no" && v != "0" && v != "false";
}

namespace {

constexpr int BlinkHalfPeriodMs = 500;

// Asked for at start: xterm's save of the Alt-sends-Esc mode and then the
// mode itself, modifyOtherKeys level 1, kitty's "disambiguate" flag (pushed
// on the terminal's stack for the alternate screen).
constexpr char EnableKeys[] = "\x1b[?1036s\x1b[?1036h\x1b[>4;1m\x1b[>1u";
// Bracketed paste, asked for on every terminal (one that lacks it ignores
// the request), and the mouse: button-event tracking (a press, the motion
// while a button is held, the release) in SGR reports.
constexpr char EnablePaste[] = "\x1b[?2004h";
constexpr char EnableMouse[] = "\x1b[?1002h\x1b[?1006h";
// Undone at exit, before leaving the alternate screen: the mouse and paste
// modes off (whether or not they were asked for), kitty's flags popped,
// modifyOtherKeys reset, the Alt mode restored, the cursor shape back to the
// terminal's default.
constexpr char DisableKeys[] =
    "\x1b[?1006l\x1b[?1002l\x1b[?2004l\x1b[<u\x1b[>4m\x1b[?1036r\x1b[0 q";
// The row the cursor is sent to on a terminal without an alternate screen:
// terminals keep a cursor motion inside the screen, so this is the last row
// whatever the size.
constexpr int BeyondTheLastRow = 9998;

// Signals that end the program in its normal course, and crashes.
constexpr int endSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int crashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr size_t MaxResetBytes = 512;

// What the signal handlers need, set up while a console is active. Signal
// dispositions belong to the process, so this is the process's one record of
// them, reached through signalLink(); the handlers only write precomputed
// bytes and restore the saved terminal modes, both async-signal-safe.
struct SignalLink {
    char reset[MaxResetBytes]{};
    size_t resetLen = 0;
    int outFd = -1;
    int inFd = -1;
    termios savedModes{};
    bool haveModes = false;
    int wakeRead = -1;
    int wakeWrite = -1;
    struct sigaction oldEndActions[std::size(endSignals)]{};
    struct sigaction oldCrashActions[std::size(crashSignals)]{};
    struct sigaction oldWinch {};
    // The end signal waiting for the next key wait, or 0.
    volatile sig_atomic_t endSignal = 0;
    // Set by a resize: the next check without waiting reads (and follows
    // it) at once instead of at its block's end.
    volatile sig_atomic_t resized = 0;
    CrashSaver crashSaver{};
};

// Initialised before the program runs (constant initialisation: no guard a
// handler could meet half-way).
SignalLink& signalLink() {
    static constinit SignalLink link{};
    return link;
}

void writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

void giveTerminalBack() {
    SignalLink& shared = signalLink();
    if (shared.outFd >= 0) writeAll(shared.outFd, shared.reset, shared.resetLen);
    if (shared.haveModes) tcsetattr(shared.inFd, TCSANOW, &shared.savedModes);
}

void onCrashSignal(int sig) {
    SignalLink& shared = signalLink();
    int saved = errno;
    giveTerminalBack();
    const int status =
        shared.crashSaver.save ? shared.crashSaver.save(shared.crashSaver.context) : 0;
    // Work that could not be kept is said by the exit status.
    if (status != 0) _exit(status);
    errno = saved;
    // The handler was installed with SA_RESETHAND: the signal, blocked while
    // this runs, takes its default action as soon as the handler returns.
    raise(sig);
}

void onEndSignal(int sig) {
    SignalLink& shared = signalLink();
    int saved = errno;
    if (shared.endSignal != 0) {
        // The program did not come to its next key wait: end at once.
        giveTerminalBack();
        signal(sig, SIG_DFL);
        raise(sig);
        errno = saved;
        return;
    }
    shared.endSignal = sig;
    if (shared.wakeWrite >= 0) {
        char b = 'e';
        [[maybe_unused]] ssize_t n = ::write(shared.wakeWrite, &b, 1);
    }
    errno = saved;
}

// A pending end signal ends the program here, in its normal course.
void endOnPendingSignal() {
    SignalLink& shared = signalLink();
    if (const int sig = shared.endSignal) throw ProgramExit{128 + sig, sig};
}

void onWinch(int) {
    SignalLink& shared = signalLink();
    int saved = errno;
    shared.resized = 1;
    if (shared.wakeWrite >= 0) {
        char b = 'w';
        [[maybe_unused]] ssize_t n = ::write(shared.wakeWrite, &b, 1);
    }
    errno = saved;
}

void writeAll(int fd, const std::string& s) {
    writeAll(fd, s.data(), s.size());
}

// The terminal modes the program reads keys in: every byte as it comes, no
// echo, no signals from the keyboard, no flow control, no translation of
// input or output (a line feed only moves down).
termios rawModes(termios t) {
    t.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

constexpr size_t ReadChunk = 4096;

}  // namespace

TerminalConsole::TerminalConsole(const TerminalOptions& options)
    : inFd_(options.inFd), outFd_(options.outFd) {
    SignalLink& shared = signalLink();
    if (!isatty(inFd_)) throw std::runtime_error("the input is not a terminal");
    std::string error;
    std::optional<TermCaps> caps = TermCaps::load(options.term, &error);
    if (!caps) throw std::runtime_error(error);
    if (caps->cup.empty())
        throw std::runtime_error("the terminal type " +
                                 std::string(options.term ? options.term : std::getenv("TERM")) +
                                 " cannot place the cursor");
    colourMode_ = colourModeFor(*caps);
    bell_ = caps->bel.empty() ? std::string("\a") : caps->bel;

    std::string reset = DisableKeys;
    reset += caps->sgr0 + caps->rmkx + caps->cnorm + caps->rmcup;
    if (caps->smcup.empty()) {
        // No alternate screen (the Linux console): the program's screen
        // would stay under the shell's prompt. It is cleared, and the cursor
        // goes to the last row, where the prompt then appears.
        reset += caps->clear + TermCaps::format(caps->cup, BeyondTheLastRow, 0);
    }
    shared.resetLen = std::min(reset.size(), sizeof shared.reset);
    std::memcpy(shared.reset, reset.data(), shared.resetLen);
    const bool mouse = options.mouse && !caps->kmous.empty();
    const std::string start = caps->smcup + EnableKeys + EnablePaste + (mouse ? EnableMouse : "");
    renderer_ = std::make_unique<FrameRenderer>(std::move(*caps));

    shared.haveModes = tcgetattr(inFd_, &shared.savedModes) == 0;
    shared.inFd = inFd_;
    if (shared.haveModes) {
        const termios raw = rawModes(shared.savedModes);
        tcsetattr(inFd_, TCSADRAIN, &raw);
    }
    active_ = true;
    shared.outFd = outFd_;

    int wake[2];
    if (pipe(wake) == 0) {
        fcntl(wake[0], F_SETFL, O_NONBLOCK);
        fcntl(wake[1], F_SETFL, O_NONBLOCK);
        fcntl(wake[0], F_SETFD, FD_CLOEXEC);
        fcntl(wake[1], F_SETFD, FD_CLOEXEC);
        shared.wakeRead = wake[0];
        shared.wakeWrite = wake[1];
    }
    shared.endSignal = 0;
    struct sigaction crash {};
    crash.sa_handler = onCrashSignal;
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_RESETHAND;
    for (size_t i = 0; i < std::size(crashSignals); ++i)
        sigaction(crashSignals[i], &crash, &shared.oldCrashActions[i]);
    struct sigaction end {};
    end.sa_handler = onEndSignal;
    sigemptyset(&end.sa_mask);
    end.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(endSignals); ++i)
        sigaction(endSignals[i], &end, &shared.oldEndActions[i]);
    struct sigaction winch {};
    winch.sa_handler = onWinch;
    sigemptyset(&winch.sa_mask);
    winch.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &winch, &shared.oldWinch);

    // The alternate screen, then the key reports (kitty keeps its flags per
    // screen).
    writeAll(outFd_, start);
    int rows = 0, cols = 0;
    terminalSize(rows, cols);
    renderer_->setTerminalSize(rows, cols);
    tooSmall_ = rows < ScreenRows || cols < ScreenCols;
    if (tooSmall_) flush();
}

TerminalConsole::~TerminalConsole() {
    shutdown();
}

void TerminalConsole::shutdown() {
    SignalLink& shared = signalLink();
    if (!active_) return;
    flush();
    active_ = false;
    writeAll(outFd_, shared.reset, shared.resetLen);
    for (size_t i = 0; i < std::size(crashSignals); ++i)
        sigaction(crashSignals[i], &shared.oldCrashActions[i], nullptr);
    for (size_t i = 0; i < std::size(endSignals); ++i)
        sigaction(endSignals[i], &shared.oldEndActions[i], nullptr);
    sigaction(SIGWINCH, &shared.oldWinch, nullptr);
    shared.crashSaver = {};
    if (shared.haveModes) tcsetattr(inFd_, TCSADRAIN, &shared.savedModes);
    shared.outFd = -1;
    shared.haveModes = false;
    if (shared.wakeRead >= 0) close(shared.wakeRead);
    if (shared.wakeWrite >= 0) close(shared.wakeWrite);
    shared.wakeRead = shared.wakeWrite = -1;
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

bool TerminalConsole::monochrome() const {
    return colourMode_ == ColourMode::None;
}

void TerminalConsole::terminalSize(int& rows, int& cols) const {
    winsize ws{};
    if ((ioctl(outFd_, TIOCGWINSZ, &ws) == 0 || ioctl(inFd_, TIOCGWINSZ, &ws) == 0) &&
        ws.ws_row > 0 && ws.ws_col > 0) {
        rows = ws.ws_row;
        cols = ws.ws_col;
        return;
    }
    // No size from the terminal: the environment's, else 25 x 80.
    const char* envRows = std::getenv("LINES");
    const char* envCols = std::getenv("COLUMNS");
    rows = envRows ? std::atoi(envRows) : 0;
    cols = envCols ? std::atoi(envCols) : 0;
    if (rows <= 0) rows = ScreenRows;
    if (cols <= 0) cols = ScreenCols;
}

void TerminalConsole::followResize() {
    int rows = 0, cols = 0;
    terminalSize(rows, cols);
    renderer_->setTerminalSize(rows, cols);
    tooSmall_ = rows < ScreenRows || cols < ScreenCols;
    tooSmallShown_ = false;
    dirty_ = true;
    flush();
}

void TerminalConsole::present(const ScreenView& view) {
    if (!active_ || view.cells == nullptr) return;
    const bool cellsChanged =
        !hasView_ || std::memcmp(cells_.data(), view.cells, cells_.size()) != 0;
    if (!cellsChanged && view.cursorRow == view_.cursorRow && view.cursorCol == view_.cursorCol &&
        view.cursorVisible == view_.cursorVisible && view.shapeStart == view_.shapeStart &&
        view.shapeStop == view_.shapeStop)
        return;
    const int64_t now = nowMs();
    if (cellsChanged) {
        std::memcpy(cells_.data(), view.cells, cells_.size());
        hasBlink_ = false;
        for (size_t i = 1; i < cells_.size(); i += 2)
            if (cells_[i] & 0x80) hasBlink_ = true;
        // A fresh picture shows its blinking cells lit.
        blinkOff_ = false;
        nextBlinkMs_ = now + BlinkHalfPeriodMs;
    }
    view_ = view;
    view_.cells = cells_.data();
    hasView_ = true;
    if (!dirty_) dirtySinceMs_ = now;
    dirty_ = true;
}

void TerminalConsole::flush(const std::string& extra) {
    if (!active_) return;
    out_.clear();
    if (tooSmall_) {
        if (!tooSmallShown_) {
            renderer_->render(composeTooSmall(renderer_->terminalRows(), renderer_->terminalCols()),
                              out_);
            tooSmallShown_ = true;
        }
    } else if (dirty_) {
        if (hasView_) {
            renderer_->render(composeView(view_, colourMode_, blinkOff_), out_);
        } else {
            // Nothing presented yet: a blank screen.
            Frame blank;
            blank.rows = ScreenRows;
            blank.cols = ScreenCols;
            blank.cells.resize(static_cast<size_t>(ScreenRows * ScreenCols));
            renderer_->render(blank, out_);
        }
    }
    dirty_ = false;
    out_ += extra;
    if (out_.empty()) return;
    writeAll(outFd_, out_);
    ++framesWritten_;
}

int64_t TerminalConsole::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TerminalConsole::readInput(int timeoutMs) {
    SignalLink& shared = signalLink();
    endOnPendingSignal();
    pollfd fds[2] = {{inFd_, POLLIN, 0}, {shared.wakeRead, POLLIN, 0}};
    int n = ::poll(fds, shared.wakeRead >= 0 ? 2 : 1, timeoutMs);
    endOnPendingSignal();
    if (n <= 0) return;  // timed out, or interrupted by a signal
    if (shared.wakeRead >= 0 && (fds[1].revents & POLLIN)) {
        shared.resized = 0;
        char buf[64];
        while (::read(shared.wakeRead, buf, sizeof buf) > 0) {
        }
        followResize();
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[ReadChunk];
        ssize_t got = ::read(inFd_, buf, sizeof buf);
        if (got > 0) {
            decoder_.feed(std::string_view(buf, static_cast<size_t>(got)), nowMs());
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            // The terminal has gone away: nobody is left to answer.
            endProgram(1);
        }
    }
}

std::optional<InputEvent> TerminalConsole::decodedEvent() {
    for (;;) {
        std::optional<InputEvent> e = decoder_.pollEvent(nowMs());
        if (!e) return std::nullopt;
        if (const HostKey* k = std::get_if<HostKey>(&*e)) return InputEvent(terminalStandIn(*k));
        if (MouseEvent* m = std::get_if<MouseEvent>(&*e)) {
            // The screen is the area at the top left: a press or the wheel
            // beyond it means nothing; a drag or release beyond it stays on
            // its edge.
            const bool outside = m->row > ScreenRows || m->col > ScreenCols;
            if (outside &&
                (m->kind != MouseEvent::Kind::Drag && m->kind != MouseEvent::Kind::Release))
                continue;
            m->row = std::min(m->row, ScreenRows);
            m->col = std::min(m->col, ScreenCols);
        }
        return e;
    }
}

std::optional<InputEvent> TerminalConsole::nextEvent() {
    endOnPendingSignal();
    if (auto e = decodedEvent()) return e;
    readInput(0);
    return decodedEvent();
}

void TerminalConsole::keysFirst() {
    if (dirty_ && nowMs() - dirtySinceMs_ >= MaxFrameDelayMs) flush();
}

void TerminalConsole::setCrashSaver(const CrashSaver& saver) {
    SignalLink& shared = signalLink();
    shared.crashSaver = saver;
}

void endBySignal(int sig) {
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    // A signal whose default is to go on (none of the end signals): end
    // with the shell's code for it.
    std::_Exit(128 + sig);
}

InputEvent TerminalConsole::readEvent() {
    // The first check after this wait reads the terminal.
    checksSinceRead_ = ChecksPerRead;
    SignalLink& shared = signalLink();
    if (shared.crashSaver.prepare) shared.crashSaver.prepare(shared.crashSaver.context);
    for (;;) {
        if (auto e = nextEvent()) {
            if (tooSmall_) continue;
            keysFirst();
            return std::move(*e);
        }
        // No key waiting: the screen goes out, then the wait.
        flush();
        const int64_t now = nowMs();
        if (hasBlink_ && !tooSmall_ && now >= nextBlinkMs_) {
            blinkOff_ = !blinkOff_;
            nextBlinkMs_ = now + BlinkHalfPeriodMs;
            dirty_ = true;
            flush();
        }
        int64_t wait = decoder_.msUntilTimeout(now);
        if (hasBlink_ && !tooSmall_) {
            int64_t toBlink = std::max<int64_t>(0, nextBlinkMs_ - now);
            wait = wait < 0 ? toBlink : std::min(wait, toBlink);
        }
        readInput(static_cast<int>(wait));
    }
}

std::optional<InputEvent> TerminalConsole::pollEvent() {
    // What the decoder holds costs no system call: a key decoded already,
    // or the bytes of a sequence that may time out into one.
    std::optional<InputEvent> e;
    if (decoder_.hasEvent() || decoder_.pending()) e = decodedEvent();
    // An end signal or a resize is taken at the next check.
    const SignalLink& shared = signalLink();
    if (!e &&
        (++checksSinceRead_ >= ChecksPerRead || shared.endSignal != 0 || shared.resized != 0)) {
        checksSinceRead_ = 0;
        e = nextEvent();
    }
    if (e) {
        keysFirst();
        return e;
    }
    // No key waiting: a changed screen goes out.
    if (dirty_ || (tooSmall_ && !tooSmallShown_)) flush();
    return std::nullopt;
}

void TerminalConsole::tone(Tone) {
    // The terminal bell stands for every tone, right after the screen it
    // belongs to; the program does not wait for its length.
    flush(bell_);
}

}  // namespace kestra
