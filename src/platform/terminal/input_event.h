// The input events the program reads: a key, a mouse report, a pasted text,
// a change of the terminal's size. The terminal's decoder and the key-script
// reader make them; the program's one input loop hands each to the screen
// that is up.
#pragma once

#include <string>
#include <variant>

#include "platform/terminal/keys.h"

namespace kestra {

// A mouse report in screen cells, counted from 1 (row 1..25, column 1..80).
struct MouseEvent {
    enum class Kind {
        Press,      // the left button went down
        Release,    // the left button came up
        Drag,       // the pointer moved with the left button held
        WheelUp,    // one step of the wheel away from the user
        WheelDown,  // one step towards the user
    };
    Kind kind = Kind::Press;
    int row = 1;
    int col = 1;
    Mods mods{};
    bool operator==(const MouseEvent&) const = default;
};

// A bracketed paste: the text exactly as the terminal sent it (UTF-8).
struct PasteEvent {
    std::string text;
    bool operator==(const PasteEvent&) const = default;
};

// The terminal changed its size (the screen is drawn again in full).
struct ResizeEvent {
    bool operator==(const ResizeEvent&) const = default;
};

using InputEvent = std::variant<HostKey, MouseEvent, PasteEvent, ResizeEvent>;

}  // namespace kestra
