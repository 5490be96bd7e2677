// The Console on a real terminal, over the terminfo database.
//
// The visible page is drawn at the top left of the terminal, cell (row, col)
// at terminal line row - 1, column col - 1, by the frame renderer, which
// sends only what differs from what the terminal already shows. Keys are
// read as raw bytes from the terminal and decoded by KeyDecoder.
//
// Keys come first, then the frame: present() only records the view. It is
// written to the terminal (in one write) when the program waits for a key
// or checks the keyboard and no key is waiting, before a tone, and at the
// end; while keys keep coming (a paste, typing ahead over a slow line) the
// frame still goes out at least every MaxFrameDelayMs, so the screen never
// freezes. What the user finally sees is the same as if every key had been
// drawn.
//
// What the terminal should offer:
//   - UTF-8 (every glyph is written as UTF-8), at least 80 x 25 cells (a
//     smaller window shows a request to enlarge it until it is resized),
//     and colours (a terminal without them is reported as monochrome());
//   - 256 colours for the true palette: the 16 colours are then taken from
//     the fixed part of the 256-colour table, so brown stays brown whatever
//     the user's theme; 16 or 8 colours work too (bright via bold on 8);
//   - for Shift+Enter and the other keys a plain terminal cannot tell apart,
//     the kitty keyboard protocol or xterm's modifyOtherKeys, both asked for
//     at start and turned off at exit. In tmux this needs
//     "set -s extended-keys on"; "set -s escape-time 10" keeps Esc quick.
//     Where Shift+Enter cannot be sent, Alt+Enter stands in for it;
//   - the mouse (xterm's SGR reports, asked for where the terminal type has
//     mouse reports at all; Shift with the mouse still selects text in the
//     terminal) and bracketed paste, both switched off on every way out;
//   - an alternate screen; where there is none (the Linux console), the
//     screen is cleared at the end and the cursor left on the last row.
// The cursor shape is set with DECSCUSR, written directly since many
// terminfo entries lack it. The terminal is restored on every way out:
// shutdown() (also run by the destructor) and, through signal handlers,
// SIGTERM, SIGHUP, SIGINT, SIGQUIT and the crash signals. The first four
// end the program in its normal course: the next key wait or key check
// ends the program with ProgramExit (code 128 + the signal, and the
// signal), so that the caller can keep the user's work before the terminal
// is given back and the process ends by the signal (endBySignal); a second
// one while the first is pending ends the process at once. The crash
// signals give the terminal back at once and call the crash saver.
//
// Only one TerminalConsole may exist at a time (the signal handlers are
// process-wide).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/terminal/console.h"
#include "platform/terminal/frame_renderer.h"
#include "platform/terminal/key_decoder.h"

namespace kestra {

// True when the standard error stream is a terminal (a command-line tool
// shows its progress there only then).
bool standardErrorIsTerminal();

struct TerminalOptions {
    int inFd = 0;                // the terminal's input
    int outFd = 1;               // and output
    const char* term = nullptr;  // terminal type; nullptr: $TERM
    // The mouse reports, asked for where the terminal type has them.
    bool mouse = true;
};

// Whether the user wants the mouse, from the value of the environment
// variable that says so (KESTRA_MOUSE): "off", "no", "0" or "false" (in any
// case) turn it off; anything else, or no value, leaves it on.
bool mouseWanted(const char* setting);

// What the program does to keep the user's work when it crashes (SIGSEGV,
// SIGABRT, SIGBUS, SIGFPE, SIGILL): `prepare` runs in the program's normal
// course before every key wait, so that `save` finds everything it needs
// ready; `save` runs in the crash's signal handler, after the terminal has
// been given back, and may use only async-signal-safe calls. It returns the
// exit status the process ends with instead of the signal (when the work
// could not be kept), or 0 to end by the signal.
struct CrashSaver {
    void (*prepare)(void* context) = nullptr;
    int (*save)(void* context) = nullptr;
    void* context = nullptr;
};

// Ends the process by `signal` as its default action would, after the
// program has done what it must (the end of a program ended by SIGTERM,
// SIGHUP, SIGINT or SIGQUIT, see TerminalConsole).
[[noreturn]] void endBySignal(int signal);

class TerminalConsole : public Console {
  public:
    // While keys keep coming, a changed screen still reaches the terminal
    // this often.
    static constexpr int64_t MaxFrameDelayMs = 50;
    // A check without waiting (pollEvent, the print job's between cells)
    // takes every key already read at once, but reads the terminal only
    // once in this many checks, and at the first check after a wait: a
    // system call per cell would cost a job many times its own work, and
    // this many cells take a few microseconds.
    static constexpr int ChecksPerRead = 256;

    // Takes over the terminal. Throws std::runtime_error when the input is
    // no terminal or the terminal type is unknown or cannot place the cursor.
    explicit TerminalConsole(const TerminalOptions& options = {});
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    bool monochrome() const override;
    // Records the view; see above for when it is written.
    void present(const ScreenView& view) override;
    // Blinks the blinking cells and follows resizes while it waits. While
    // the window is too small, keys are ignored.
    InputEvent readEvent() override;
    // Keys already read are taken at every call; the terminal is read at
    // the first call after readEvent and then once every ChecksPerRead
    // calls.
    std::optional<InputEvent> pollEvent() override;
    void tone(Tone t) override;

    // Gives the terminal back as it was found. Safe to call more than once.
    void shutdown();
    // Installs the crash saver (one for the process, like the handlers).
    void setCrashSaver(const CrashSaver& saver);
    // Ends at the program's end: shuts down and writes the text of `last`
    // (the last visible page) to the terminal, so that a final message stays
    // readable after the program has gone.
    void finish(const ScreenView& last);

    // The text rows of a page as UTF-8 lines: trailing blanks trimmed, up to
    // the last row that is not blank; empty for a blank page.
    static std::string pageText(const uint8_t* cells);

    // What the renderer did so far, and how many writes the frames took
    // (for tests and measurements).
    const FrameRenderer::Counts& renderCounts() const { return renderer_->counts(); }
    long framesWritten() const { return framesWritten_; }

  private:
    // Writes the recorded view, when it changed, and then `extra`, in one
    // write.
    void flush(const std::string& extra = {});
    void followResize();
    void terminalSize(int& rows, int& cols) const;
    // Reads what the terminal has sent, waiting up to timeoutMs (-1: no limit).
    void readInput(int timeoutMs);
    // An event already decoded, or else one in what has arrived by now.
    std::optional<InputEvent> nextEvent();
    // The next event the decoder holds: keys with the terminal's stand-ins,
    // mouse reports inside the screen.
    std::optional<InputEvent> decodedEvent();
    // A key is going back to the program: the frame waits, unless it has
    // waited too long.
    void keysFirst();
    int64_t nowMs() const;

    int inFd_ = 0;
    int outFd_ = 1;
    bool active_ = false;
    ColourMode colourMode_ = ColourMode::None;
    std::unique_ptr<FrameRenderer> renderer_;
    std::string bell_;
    bool tooSmall_ = false;
    bool tooSmallShown_ = false;
    KeyDecoder decoder_;

    // The last view presented, and whether the terminal shows it yet.
    std::array<uint8_t, ScreenRows * ScreenCols * 2> cells_{};
    ScreenView view_{};
    bool hasView_ = false;
    bool dirty_ = false;
    int64_t dirtySinceMs_ = 0;
    bool hasBlink_ = false;
    bool blinkOff_ = false;
    int64_t nextBlinkMs_ = 0;
    std::string out_;  // one frame's bytes
    long framesWritten_ = 0;
    int checksSinceRead_ = ChecksPerRead;  // the next check reads
};

}  // namespace kestra
