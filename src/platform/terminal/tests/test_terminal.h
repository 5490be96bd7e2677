// A headless terminal for the renderer tests: it takes the bytes a program
// writes and keeps the cells, colours and cursor an xterm-like terminal
// would show.
//
// It understands exactly what a well-behaved full-screen program sends to
// the terminal types of the tests: UTF-8 text, CR, LF, BS, BEL, SI, the
// ESC 7 / 8 / M / D / E / ( B sequences, and CSI sequences for cursor
// motion (CUP, CUU, CUD, CUF, CUB, CHA, HPA, VPA), erasing (ED, EL, ECH),
// inserting and deleting (ICH, DCH, IL, DL), scrolling (SU, SD, DECSTBM),
// SGR (0, 1, 7, 10, 22, 27, 30-37, 39, 40-47, 49, 90-97, 100-107, 38;5;n,
// 48;5;n), REP, DECSCUSR, the cursor, wrap and alternate-screen modes and
// the key-report modes. Anything else is recorded as a problem, so that a
// test sees a sequence the renderer should not have sent.
//
// Erasing follows the terminal type's back_color_erase: with it, erased
// cells take the current background; without it, the default one. Writing
// the last column follows its eat_newline_glitch.
// Coordinates are 0-based, (0, 0) top left.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/console.h"
#include "platform/terminal/frame_renderer.h"

namespace kestra::test {

struct ShownCell {
    char32_t glyph = U' ';
    int fg = -1;  // -1: the default colour
    int bg = -1;
    bool bold = false;
    bool reverse = false;
};

class TestTerminal {
  public:
    // `eatNewline`: after the last column the cursor waits for the next
    // character before it wraps (xterm); without it, it wraps at once.
    TestTerminal(int rows, int cols, bool backColorErase, bool eatNewline = true);

    void feed(std::string_view bytes);
    // A resize keeps what fits (as xterm's alternate screen does).
    void resize(int rows, int cols);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    const ShownCell& at(int row, int col) const {
        return cells_[static_cast<size_t>(row * cols_ + col)];
    }
    int cursorRow() const { return row_; }
    int cursorCol() const { return col_; }
    bool cursorVisible() const { return cursorVisible_; }
    int cursorShape() const { return cursorShape_; }  // the last DECSCUSR parameter
    bool alternateScreen() const { return alternate_; }
    // The mouse reports (button-event tracking, SGR encoding) and bracketed
    // paste, as the modes were last set.
    bool mouseButtons() const { return mouseButtons_; }
    bool mouseSgr() const { return mouseSgr_; }
    bool bracketedPaste() const { return bracketedPaste_; }
    // Character insertion as tmux 3.3a does it (see the '@' case).
    void insertLikeTmux() { tmuxInsert_ = true; }
    int bells() const { return bells_; }
    // Sequences not understood, as text ("CSI 3 z"); empty when all were.
    const std::vector<std::string>& problems() const { return problems_; }
    // The row's characters as UTF-8.
    std::string rowText(int row) const;

  private:
    void print(char32_t c);
    void control(unsigned char c);
    void escape(char c);
    void csi(std::string_view body, char final);
    void sgr(const std::vector<int>& p);
    void lineFeed();
    void reverseLineFeed();
    void scrollUp(int top, int bottom, int n);
    void scrollDown(int top, int bottom, int n);
    ShownCell erased() const;
    ShownCell& cell(int row, int col) { return cells_[static_cast<size_t>(row * cols_ + col)]; }
    void problem(const std::string& what) { problems_.push_back(what); }

    int rows_, cols_;
    bool bce_;
    bool eatNewline_;
    std::vector<ShownCell> cells_;
    int row_ = 0, col_ = 0;
    bool pendingWrap_ = false;
    bool autoWrap_ = true;
    ShownCell pen_;
    int top_ = 0, bottom_ = 0;  // the scroll region
    bool cursorVisible_ = true;
    int cursorShape_ = 0;
    bool alternate_ = false;
    bool mouseButtons_ = false;
    bool mouseSgr_ = false;
    bool bracketedPaste_ = false;
    bool tmuxInsert_ = false;
    int bells_ = 0;
    struct Saved {
        int row = 0, col = 0;
        ShownCell pen;
        bool pendingWrap = false;
    } saved_;
    std::vector<std::string> problems_;
    // Parser state between feeds.
    enum class State { Ground, Escape, EscapeCharset, Csi } state_ = State::Ground;
    std::string sequence_;
    char32_t utf8_ = 0;
    int utf8Left_ = 0;
};

// A 25 x 80 page in the program's layout, with a cursor.
struct Page {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(PageBytes, 0);
    int cursorRow = 1, cursorCol = 1;  // 1-based, as the program's
    bool cursorVisible = true;
    bool block = false;
    uint8_t& ch(int r, int c) { return bytes[static_cast<size_t>(160 * r + 2 * c)]; }
    uint8_t& attr(int r, int c) { return bytes[static_cast<size_t>(160 * r + 2 * c + 1)]; }
    ScreenView view() const;
};

// The terminal colours a text attribute must show as, stated apart from the
// renderer: the VGA-like entries of the 256-colour table, the ANSI order of
// the 8- and 16-colour terminals, bold for bright on 8 colours, reverse for
// a background on a monochrome terminal.
ShownCell expectedPen(uint8_t attr, ColourMode mode);

// Every cell of the terminal against the page (the area at the top left,
// blank default cells outside it) and the cursor. A terminal that cannot
// hide its cursor may show a hidden one anywhere.
::testing::AssertionResult showsPage(const TestTerminal& t, Page& page, ColourMode mode,
                                     bool blinkOff = false, bool canHideCursor = true);

}  // namespace kestra::test
