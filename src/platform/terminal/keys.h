// Keys as the host delivers them, and their translation into the program's
// PC key codes.
//
// A HostKey is what a terminal decoder or a key script produces: a key name
// (or a character) plus the modifiers held. toKeyCode() turns it into the
// program's KeyCode (a key string of one character for a plain key, or
// character 0 followed by the PC scan code for an extended key) and the shift
// state reported for that key. Pure; no I/O.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace kestra {

enum class Key : uint8_t {
    Char,  // a character: `ch` holds its code page 437 code (letters in lower
           // case when Ctrl or Alt is held)
    Enter,
    Escape,
    Tab,
    BackTab,  // Shift+Tab
    Backspace,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
};

struct Mods {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool operator==(const Mods&) const = default;
};

struct HostKey {
    Key key = Key::Char;
    uint8_t ch = 0;  // for Key::Char
    Mods mods{};
    bool operator==(const HostKey&) const = default;
};

inline HostKey charKey(uint8_t c, Mods m = {}) {
    return HostKey{Key::Char, c, m};
}
inline HostKey namedKey(Key k, Mods m = {}) {
    return HostKey{k, 0, m};
}
inline int functionKeyNumber(Key k) {  // 1..10, or 0 when k is no function key
    return (k >= Key::F1 && k <= Key::F10) ? static_cast<int>(k) - static_cast<int>(Key::F1) + 1
                                           : 0;
}

// The shift state reported for the key just read: 1 when held.
struct ShiftState {
    int ctrlHeld = 0;
    int shiftHeld = 0;
    int altHeld = 0;
    bool operator==(const ShiftState&) const = default;
};

// The result of the key wait: the key string of one or two characters and
// its code (the character for a plain key, the scan code for an extended
// key). Always look at the length first: 77 is both "M" and Right.
struct KeyCode {
    std::string keyString;
    uint8_t code = 0;
    bool extended() const { return keyString.size() == 2; }
    bool plain() const { return keyString.size() == 1; }
    bool isPlain(uint8_t c) const { return plain() && code == c; }
    bool isExtended(uint8_t scan) const { return extended() && code == scan; }
    static KeyCode plainKey(uint8_t c) { return KeyCode{std::string(1, static_cast<char>(c)), c}; }
    static KeyCode extendedKey(uint8_t scan) {
        return KeyCode{std::string{'\0', static_cast<char>(scan)}, scan};
    }
    bool operator==(const KeyCode&) const = default;
};

struct DosKey {
    KeyCode key;
    ShiftState shift;
};

// Plain key codes the program reacts to: the control codes of Ctrl+A, C, E,
// Y and Z, Backspace, Tab, Enter, Esc and the space bar.
namespace Ascii {
inline constexpr uint8_t CtrlA = 1, CtrlC = 3, CtrlE = 5, CtrlY = 25, CtrlZ = 26;
inline constexpr uint8_t Backspace = 8, Tab = 9, Enter = 13, Esc = 27, Space = 32;
}  // namespace Ascii

// Whether `code` is one of `codes`.
inline bool isOneOf(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// A typed letter as the capital that names and answers take: codes 65 to
// 122 lose their lower-case bit (so a-z become A-Z); others stay.
inline uint8_t capitalOf(uint8_t c) {
    return c >= 'A' && c <= 'z' ? static_cast<uint8_t>(c & ~0x20) : c;
}

// Scan codes the program reacts to.
namespace Scan {
inline constexpr uint8_t AltBackspace = 14, ShiftTab = 15, AltH = 35, AltF = 33, AltC = 46,
                         AltP = 25;
inline constexpr uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                         PgDn = 81, Ins = 82, Del = 83;
inline constexpr uint8_t F1 = 59, ShiftF1 = 84, CtrlF1 = 94, AltF1 = 104;
inline constexpr uint8_t CtrlF2 = 95, CtrlF3 = 96, CtrlF4 = 97, CtrlF5 = 98, CtrlF6 = 99,
                         CtrlF7 = 100, CtrlF8 = 101, CtrlF9 = 102, CtrlF10 = 103;
inline constexpr uint8_t CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118,
                         CtrlHome = 119, CtrlPgUp = 132;
inline constexpr uint8_t Alt1 = 120, Alt0 = 129, AltMinus = 130, AltEquals = 131;
}  // namespace Scan

// The PC scan code of Alt + a letter (a-z, either case), or 0.
uint8_t altLetterScan(uint8_t letter);

// Translates a host key into the PC key code and shift state, which is
// exactly the key's modifiers. A key with no PC meaning (e.g.
// Ctrl+Alt+letter) gives std::nullopt and is dropped. Function keys arrive
// as extended keys here; the programmed assignments are applied by the key
// wait.
std::optional<DosKey> toKeyCode(const HostKey& key);

// A readable name of a key as the program receives it: "Home", "Ctrl+F5",
// "Alt+H", "Shift+Tab", "Ctrl+Shift+F9", "Shift+Enter", "Ctrl+A", "Space".
// The modifiers that the code itself stands for (Ctrl in Ctrl+F5) and those
// that the shift state reports are named once each, in the order Ctrl, Alt,
// Shift; a character key is named by its own code page 437 character (no
// Shift: "A", not "Shift+A"). A code without a PC key is "scan N" (extended)
// or "code N" (plain).
std::string keyName(const DosKey& key);

// What a real terminal's key stands for. Some keys never reach a program
// from some terminals: they cannot encode them (Shift+Enter in most of
// them; on the Linux console no Shift or Ctrl combination of the cursor
// block and the function keys arrives as such), or they keep them for
// themselves (xterm, kitty and VTE paste on Shift+Insert, xterm and VTE
// scroll back on Shift+PgUp and Shift+PgDn, kitty maximizes its window on
// Ctrl+Shift+F10). Each has a second key that every terminal sends and no
// screen uses otherwise:
//   Alt+Enter  Shift+Enter        Ctrl+N  Shift+Insert   Ctrl+R  Shift+Delete
//   Ctrl+O     Ctrl+Shift+F9      Ctrl+K  Ctrl+Shift+F10
//   Ctrl+U     Shift+PgUp         Ctrl+D  Shift+PgDn
// Key scripts carry exactly their own keys and are not translated.
HostKey terminalStandIn(const HostKey& key);

}  // namespace kestra
