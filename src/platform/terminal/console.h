// The host side of the text display, keyboard and speaker.
//
// The program's video memory lives above this layer (screen/). A Console only
// shows the visible page and the cursor when asked (present), delivers input
// events (keys; mouse reports, pastes and resizes where the host has them)
// and sounds tones. Two implementations: the ncurses terminal and the
// headless console of the tests and the replay tool.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/terminal/input_event.h"

namespace kestra {

inline constexpr int ScreenRows = 25;
inline constexpr int ScreenCols = 80;
inline constexpr int PageBytes = 4096;  // one video page; 4000 bytes are cells

enum class Tone { Error, Pickup, Alert };

// What the display shows: the visible page's 25 x 80 cells (character byte,
// attribute byte, row by row, 160 bytes a row) and the cursor.
struct ScreenView {
    const uint8_t* cells = nullptr;
    int cursorRow = 1;  // 1..25
    int cursorCol = 1;  // 1..80
    bool cursorVisible = false;
    int shapeStart = 7;  // scan lines 0..7
    int shapeStop = 7;
};

class Console {
  public:
    virtual ~Console() = default;
    // True when the display is a monochrome text mode (refused at start-up).
    virtual bool monochrome() const = 0;
    // Shows the view. Called at every key wait and key check and before a
    // tone, never in the middle of a draw.
    virtual void present(const ScreenView& view) = 0;
    // Blocks until an input event arrives (it may re-present the last view
    // meanwhile, for blinking or a resize).
    virtual InputEvent readEvent() = 0;
    // An event that is already waiting, without blocking.
    virtual std::optional<InputEvent> pollEvent() = 0;
    virtual void tone(Tone t) = 0;
};

// How the program ends: thrown by endProgram() and caught by the executable's
// main (or a test), so that no deep code calls exit().
struct ProgramExit {
    int code = 0;
    int signal = 0;  // the signal that ended the program, when one did
};
[[noreturn]] inline void endProgram(int code) {
    throw ProgramExit{code};
}

}  // namespace kestra
