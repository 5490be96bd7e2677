// The Console on a real terminal, through ncursesw.
//
// The visible page is drawn at the top left of the terminal, cell (row, col)
// at terminal line row - 1, column col - 1, and only when present() is
// called; ncurses compares with what the terminal already shows, so only
// changed cells cost bytes. Keys are read as raw bytes from the terminal and
// decoded by KeyDecoder.
//
// What the terminal should offer:
//   - a UTF-8 locale (LC_CTYPE falls back to C.UTF-8 when the one in force
//     is not UTF-8), at least 80 x 25 cells (a smaller window shows a
//     request to enlarge it until it is resized), and colours (a terminal
//     without them is reported as monochrome();
//   - 256 colours for the true palette: the 16 colours are then taken from
//     the fixed part of the 256-colour table, so brown stays brown whatever
//     the user's theme; 16 or 8 colours work too (bright via bold on 8);
//   - for Shift+Enter and the other keys a plain terminal cannot tell apart,
//     the kitty keyboard protocol or xterm's modifyOtherKeys, both asked for
//     at start and turned off at exit. In tmux this needs
//     "set -s extended-keys on"; "set -s escape-time 10" keeps Esc quick.
//     Where Shift+Enter cannot be sent, Alt+Enter stands in for it.
// The cursor shape is set with DECSCUSR, written directly since many
// terminfo entries lack it. The terminal is restored on every way out:
// shutdown() (also run by the destructor) and, through signal handlers,
// SIGTERM, SIGHUP, SIGINT, SIGQUIT and the crash signals.
//
// Only one TerminalConsole may exist at a time (curses and the signal
// handlers are process-wide).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"

namespace kestra {

struct TerminalOptions {
    int inFd = 0;                // the terminal's input
    int outFd = 1;               // and output
    const char* term = nullptr;  // terminal type; nullptr: $TERM
};

class TerminalConsole : public Console {
  public:
    // Takes over the terminal. Throws std::runtime_error when the input is
    // no terminal or the terminal type is unknown.
    explicit TerminalConsole(const TerminalOptions& options = {});
    ~TerminalConsole() override;
    TerminalConsole(const TerminalConsole&) = delete;
    TerminalConsole& operator=(const TerminalConsole&) = delete;

    bool monochrome() const override;
    void present(const ScreenView& view) override;
    // Blinks the blinking cells and follows resizes while it waits. While
    // the window is too small, keys are ignored.
    HostKey readKey() override;
    std::optional<HostKey> pollKey() override;
    void tone(Tone t) override;

    // Gives the terminal back as it was found. Safe to call more than once.
    void shutdown();
    // Ends at the program's end: shuts down and writes the text of `last`
    // (the last visible page) to the terminal, so that a final message stays
    // readable after the program has gone.
    void finish(const ScreenView& last);

    // The text rows of a page as UTF-8 lines: trailing blanks trimmed, up to
    // the last row that is not blank; empty for a blank page.
    static std::string pageText(const uint8_t* cells);

  private:
    enum class ColourMode { None, Eight, Sixteen, Palette256 };
    void setUpColours();
    void render();
    void renderTooSmall();
    void checkSize();
    void followResize();
    // Reads what the terminal has sent, waiting up to timeoutMs (-1: no limit).
    void readInput(int timeoutMs);
    int64_t nowMs() const;

    int inFd_ = 0;
    int outFd_ = 1;
    FILE* inFile_ = nullptr;
    FILE* outFile_ = nullptr;
    void* screen_ = nullptr;  // the curses SCREEN
    bool active_ = false;
    ColourMode colourMode_ = ColourMode::None;
    bool tooSmall_ = false;
    KeyDecoder decoder_;

    // The last view presented.
    std::array<uint8_t, ScreenRows * ScreenCols * 2> cells_{};
    ScreenView view_{};
    bool hasView_ = false;
    bool hasBlink_ = false;
    bool blinkOff_ = false;
    int64_t nextBlinkMs_ = 0;
    int cursorShape_ = -1;  // the DECSCUSR shape last sent
    int cursorVisibility_ = -1;
};

}  // namespace kestra
