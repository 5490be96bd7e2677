// The text screen: four video pages of 80 x 25 cells, the cursor, the
// current colours, tones and the key wait.
//
// Coordinates are 1-based: rows 1..25, columns 1..80. Page n is 4096 bytes;
// the cell (row, col) is at offset 160 * (row - 1) + 2 * (col - 1), character
// byte then attribute byte. Every drawing service writes into these bytes;
// the Console only shows the visible page when the program waits for a key,
// checks the keyboard or sounds a tone, so a half-drawn screen is never seen.
#pragma once

#include <array>
#include <coroutine>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/console.h"
#include "platform/terminal/input_event.h"
#include "platform/terminal/keys.h"

namespace kestra {

// Rows 1..23 are the work area of the editor pages; rows 24 and 25 its
// status area.
inline constexpr int ScreenWorkRows = 23;

// The four pages by role.
namespace ScreenPage {
inline constexpr int Shell = 0;
inline constexpr int Editor = 1;
inline constexpr int Shadow = 2;
inline constexpr int Help = 3;
}  // namespace ScreenPage

struct Cell {
    uint8_t ch = 0;
    uint8_t attr = 0;
    bool operator==(const Cell&) const = default;
};

// Cursor shapes the program uses: (start, stop) scan lines.
inline constexpr int UnderlineStart = 7, UnderlineStop = 7;
inline constexpr int BlockStart = 0, BlockStop = 6;

// The sixteen text colours by name: any of them as a foreground, the first
// eight as a background.
namespace Colour {
inline constexpr int Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6,
                     LightGrey = 7, DarkGrey = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11,
                     LightRed = 12, LightMagenta = 13, Yellow = 14, White = 15;
}  // namespace Colour

// Added to a foreground colour: the colour blinking.
inline constexpr int BlinkingColour = 16;

// A value left unchanged by setPages / moveCursor / setColours.
inline constexpr int Keep = -1;

// The attribute written for a (foreground 0..31, background 0..7) pair:
// foreground 16..31 is colour (value - 16) blinking.
constexpr uint8_t attributeFor(int fg, int bg) {
    return static_cast<uint8_t>((fg % 16) + 16 * (bg & 7) + (fg >= BlinkingColour ? 128 : 0));
}

// A text left-justified in a field of `width` characters: cut when longer,
// filled with blanks when shorter (the fixed-width print fields).
inline std::string printField(std::string_view text, size_t width) {
    std::string s(text.substr(0, width));
    s.resize(width, ' ');
    return s;
}

// A value for writeFormatted: a number for a "#" field, a text for a "\ \" field.
struct FormatValue {
    bool isText = false;
    long number = 0;
    std::string text;
    FormatValue(long n) : number(n) {}                                // NOLINT
    FormatValue(int n) : number(n) {}                                 // NOLINT
    FormatValue(std::string s) : isText(true), text(std::move(s)) {}  // NOLINT
    FormatValue(const char* s) : isText(true), text(s) {}             // NOLINT
};

class Screen {
  public:
    explicit Screen(Console& console);

    // Page and cursor control.
    void setPages(int active, int visible = Keep);
    int activePage() const { return active_; }
    int visiblePage() const { return visible_; }
    void moveCursor(int row, int col = Keep);
    void setCursorVisible(bool on) {
        cursorVisible_ = on;
        changed_ = true;
    }
    bool cursorVisible() const { return cursorVisible_; }
    void setCursorShape(int start, int stop = Keep);
    int shapeStart() const { return shapeStart_; }
    int shapeStop() const { return shapeStop_; }
    // The cursor position on the active page.
    int cursorRow() const { return cursorRows_[active_]; }
    int cursorColumn() const { return cursorCols_[active_]; }

    // Positioned output on the active page in the current colours.
    void setColours(int fg, int bg = Keep);
    int foreground() const { return fg_; }
    int background() const { return bg_; }
    uint8_t currentAttribute() const { return attributeFor(fg_, bg_); }
    // Writes the bytes (code page 437 codes) at the cursor; after column 80 of
    // rows 1..24 the cursor goes to column 1 of the next row; never scrolls.
    void writeText(std::string_view text);
    // Convenience: moveCursor + setColours + writeText.
    void writeAt(int row, int col, std::string_view text, int fg = Keep, int bg = Keep);
    // "#" runs are right-aligned numbers of that many digits; "\...\" is a
    // text field as wide as the run including both backslashes.
    void writeFormatted(std::string_view format, const std::vector<FormatValue>& values);
    void clearRows(int top, int bottom);
    void clearPage() { clearRows(1, 25); }

    // Direct cell access on any page.
    void putCell(int page, int row, int col, uint8_t ch, uint8_t attr);
    void putAttribute(int page, int row, int col, uint8_t attr);
    Cell getCell(int page, int row, int col) const;
    // The characters of a run of cells, read back from a page.
    std::string readText(int page, int row, int col, int count) const;
    const uint8_t* pageBytes(int page) const { return &memory_[page * PageBytes]; }

    // The work area (rows 1..23) up or down by one, page 2 first, then page 1; the free row
    // gets blanks in attribute 3. Leaves page 1 active and visible.
    void scrollWorkAreaUp();
    void scrollWorkAreaDown();

    // Backspace in a one-line field: one column left on `row`, a blank in
    // the current colours, cursor back on the blank.
    void rubOut(int row);

    // Tones (recorded by the headless console).
    void errorTone();
    void pickupTone();
    void alertBeep();

    // The key wait: `co_await s.nextKey()` suspends the screen (a
    // coroutine) until the input loop (screen/input_loop.h) has shown the
    // screen and read a key for it, with the function key assignments
    // applied. The screen keeps no "last key": the key is the value of the
    // wait, and the screen passes it on to what handles it. Keys with no PC meaning
    // and events that are not keys (a mouse report, a resize) do not wake
    // the screen; a paste is typed key by key.
    class KeyWait {
      public:
        explicit KeyWait(Screen& s) : s_(s) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept { s_.waiter_ = {h, &press_}; }
        KeyCode await_resume() const { return press_.key; }

      protected:
        Screen& s_;
        DosKey press_{};
    };
    KeyWait nextKey() { return KeyWait(*this); }
    // The same wait for a screen that also needs the shift state the key
    // came with.
    class KeyPressWait : public KeyWait {
      public:
        using KeyWait::KeyWait;
        DosKey await_resume() const { return press_; }
    };
    KeyPressWait nextKeyPress() { return KeyPressWait(*this); }

    // The wait of a screen that also takes the mouse: `co_await
    // s.nextInput()` gives the next key (as nextKey gives it) or the next
    // mouse report inside the screen. A screen that waits with nextKey never
    // sees a mouse report: a click where a screen has no use for it is
    // ignored, without a tone.
    struct Input {
        bool isMouse = false;
        KeyCode key{};  // when !isMouse, with the shift state it came with
        ShiftState shift{};
        // When !isMouse: the paste the key was typed from (pastes are
        // numbered from 1 as they come), or 0 for a key of the keyboard; the
        // editor makes a whole paste one step of its history.
        int paste = 0;
        MouseEvent mouse{};  // when isMouse: screen cells counted from 1
        // A press of the left button (a click), or one wheel step.
        bool pressed() const { return isMouse && mouse.kind == MouseEvent::Kind::Press; }
        bool wheel() const {
            return isMouse && (mouse.kind == MouseEvent::Kind::WheelUp ||
                               mouse.kind == MouseEvent::Kind::WheelDown);
        }
    };
    class InputWait {
      public:
        explicit InputWait(Screen& s) : s_(s) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept {
            s_.waiter_ = {h, &press_, &input_};
        }
        Input await_resume() const {
            Input in = input_;
            if (!in.isMouse) {
                in.key = press_.key;
                in.shift = press_.shift;
            }
            return in;
        }

      private:
        Screen& s_;
        DosKey press_{};
        Input input_{};
    };
    InputWait nextInput() { return InputWait(*this); }

    // For the input loop: true while a screen waits for input; then shows
    // the screen, reads one event from the console and hands it to the
    // waiting screen (which runs until it waits again or is done).
    bool screenWaiting() const { return static_cast<bool>(waiter_.handle); }
    void deliverNextEvent();
    // Forgets the waiting screen (the loop ends with its task).
    void dropWaiter() { waiter_ = {}; }

    // A key already waiting, without blocking (the print engine's Esc check,
    // made before every cell). The screen is shown first only when something
    // was drawn, or a page or the cursor changed, since it was last shown: a
    // check that finds the screen as it was costs no terminal output.
    std::optional<KeyCode> checkKey();
    // Fk (1..10) delivers `text` (one character) as a plain key.
    void assignFunctionKey(int k, std::string_view text);

    // Pushes the current visible page to the console now (for tests and
    // benchmarks; the program itself relies on the key wait).
    void present();

    Console& console() { return console_; }

  private:
    // Every write to the pages goes through here, which marks the screen
    // changed.
    uint8_t* cellPtr(int page, int row, int col) {
        changed_ = true;
        return &memory_[page * PageBytes + 160 * (row - 1) + 2 * (col - 1)];
    }
    const uint8_t* cellPtr(int page, int row, int col) const {
        return &memory_[page * PageBytes + 160 * (row - 1) + 2 * (col - 1)];
    }
    void scrollPage(int page, bool up);
    // The PC key a host key gives (the function key assignments applied);
    // none for a key without a PC meaning.
    std::optional<DosKey> translate(const HostKey& key) const;
    // A host key with the paste it was typed from (0: the keyboard).
    struct SourcedKey {
        HostKey key;
        int paste = 0;
    };
    // The key an event stands for: a key itself, or the first key of a
    // pasted text (the rest wait in pasted_).
    std::optional<SourcedKey> keyOf(const InputEvent& e);
    std::optional<SourcedKey> nextPastedKey();
    std::deque<HostKey> pasted_;
    int pastes_ = 0;

    Console& console_;
    std::array<uint8_t, 4 * PageBytes> memory_{};
    int active_ = 0;
    int visible_ = 0;
    // Each page keeps its own cursor position, as on the PC's display
    // adapter; visibility and shape are one for all pages.
    std::array<int, 4> cursorRows_{1, 1, 1, 1};
    std::array<int, 4> cursorCols_{1, 1, 1, 1};
    bool cursorVisible_ = true;
    int shapeStart_ = UnderlineStart;
    int shapeStop_ = UnderlineStop;
    int fg_ = 7;
    int bg_ = 0;
    // Something may look different from what present() last showed.
    bool changed_ = true;
    // The screen suspended in nextKey, and where its key goes.
    struct Waiter {
        std::coroutine_handle<> handle;
        DosKey* press = nullptr;  // the key, for every screen that waits
        Input* input = nullptr;   // set when the screen takes the mouse too
    };
    Waiter waiter_{};
    std::array<std::optional<uint8_t>, 10> functionKeys_{};
};

}  // namespace kestra
