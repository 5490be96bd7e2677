// Host keys to PC key codes, following the PC keyboard's scan-code tables.
#include "platform/keys.h"

namespace kestra {

namespace {

// Scan codes of the cursor block: plain (and Shift), Ctrl, Alt; 0 where the
// combination delivers nothing.
struct NavCodes {
    Key key;
    uint8_t plain, ctrl, alt;
};
constexpr NavCodes navTable[] = {
    {Key::Home, 71, 119, 151},   {Key::Up, 72, 141, 152},       {Key::PageUp, 73, 132, 153},
    {Key::Left, 75, 115, 155},   {Key::Right, 77, 116, 157},    {Key::End, 79, 117, 159},
    {Key::Down, 80, 145, 160},   {Key::PageDown, 81, 118, 161}, {Key::Insert, 82, 146, 162},
    {Key::Delete, 83, 147, 163},
};

// Alt + punctuation on the main block.
uint8_t altPunctuationScan(uint8_t c) {
    // 0 means no code. extendedParts inverts this switch by trying a fixed list of characters, so
    // a case added here must be added to that list too.
    switch (c) {
        case '-':
            return 130;
        case '=':
            return 131;
        case '[':
            return 26;
        case ']':
            return 27;
        case ';':
            return 39;
        case '\'':
            return 40;
        case '`':
            return 41;
        case '\\':
            return 43;
        case ',':
            return 51;
        case '.':
            return 52;
        case '/':
            return 53;
        default:
            return 0;
    }
}

// Ctrl + a non-letter on the main block gives these control codes.
std::optional<KeyCode> ctrlPunctuation(uint8_t c) {
    switch (c) {
        case '2':
        case '@':
            return KeyCode::extendedKey(3);  // the NUL character
        case '[':
            return KeyCode::plainKey(27);
        case '\\':
            return KeyCode::plainKey(28);
        case ']':
            return KeyCode::plainKey(29);
        case '6':
        case '^':
            return KeyCode::plainKey(30);
        case '-':
        case '_':
            return KeyCode::plainKey(31);
        case ' ':
            return KeyCode::plainKey(32);
        default:
            return std::nullopt;
    }
}

ShiftState stateOf(const Mods& m) {
    // ShiftState starts with Ctrl, while Mods starts with Shift, so the fields are put in order by
    // hand here.
    return ShiftState{m.ctrl ? 1 : 0, m.shift ? 1 : 0, m.alt ? 1 : 0};
}

}  // namespace

uint8_t altLetterScan(uint8_t letter) {
    static constexpr char top[] = "qwertyuiop";
    static constexpr char middle[] = "asdfghjkl";
    static constexpr char bottom[] = "zxcvbnm";
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<uint8_t>(letter + 32);
    for (int i = 0; top[i]; ++i)
        if (top[i] == letter) return static_cast<uint8_t>(16 + i);
    for (int i = 0; middle[i]; ++i)
        if (middle[i] == letter) return static_cast<uint8_t>(30 + i);
    for (int i = 0; bottom[i]; ++i)
        if (bottom[i] == letter) return static_cast<uint8_t>(44 + i);
    return 0;
}

// The modifiers choose the code, while state carries them unchanged, so a modifier without a code
// of its own is still reported: Shift+Home is scan code 71 with shiftHeld 1. Where several are
// held, the order of the tests decides, and it differs between keys.
std::optional<DosKey> toKeyCode(const HostKey& k) {
    const Mods& m = k.mods;
    ShiftState state = stateOf(m);
    auto plain = [&](uint8_t c) { return DosKey{KeyCode::plainKey(c), state}; };
    auto ext = [&](uint8_t s) { return DosKey{KeyCode::extendedKey(s), state}; };

    switch (k.key) {
        case Key::Char: {
            uint8_t c = k.ch;
            bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (m.alt) {
                if (m.ctrl) return std::nullopt;
                if (letter) return ext(altLetterScan(c));
                // The digits follow keyboard order, with 0 after 9: "5" gives 120 + 4 = 124 and
                // "0" gives 129.
                if (c >= '1' && c <= '9') return ext(static_cast<uint8_t>(Scan::Alt1 + (c - '1')));
                if (c == '0') return ext(Scan::Alt0);
                if (uint8_t s = altPunctuationScan(c)) return ext(s);
                return std::nullopt;
            }
            if (m.ctrl) {
                // Keeping the low five bits gives the control code in either case: "c" (99) and
                // "C" (67) both give 3.
                if (letter) return plain(static_cast<uint8_t>((c & 0x1F)));
                if (auto code = ctrlPunctuation(c)) return DosKey{*code, state};
                return std::nullopt;
            }
            return plain(c);
        }
        case Key::Enter:
            if (m.alt && !m.ctrl) return ext(28);  // the PC's Alt+Enter
            // Ctrl wins over Alt here, so Ctrl+Alt+Enter gives 10 as well.
            if (m.ctrl) return plain(10);
            return plain(13);
        case Key::Escape:
            return plain(27);
        case Key::Tab:
            if (m.ctrl) return ext(148);
            if (m.shift) return ext(Scan::ShiftTab);
            return plain(9);
        case Key::BackTab: {
            DosKey d = ext(Scan::ShiftTab);
            // BackTab may arrive without Shift in its modifiers; setting it here makes the result
            // equal to that of Tab with Shift.
            d.shift.shiftHeld = 1;
            return d;
        }
        case Key::Backspace:
            if (m.alt) return ext(14);
            if (m.ctrl) return plain(127);
            return plain(8);
        default:
            break;
    }
    if (int n = functionKeyNumber(k.key)) {
        // Each modifier has its own block of ten codes: Ctrl+F5 is 94 + 5 - 1 = 98. With
        // Ctrl+Shift the code comes from the Ctrl block and Shift shows in state alone.
        uint8_t base = m.alt     ? Scan::AltF1
                       : m.ctrl  ? Scan::CtrlF1
                       : m.shift ? Scan::ShiftF1
                                 : Scan::F1;
        return ext(static_cast<uint8_t>(base + n - 1));
    }
    for (const NavCodes& n : navTable) {
        if (n.key != k.key) continue;
        uint8_t s = m.alt ? n.alt : m.ctrl ? n.ctrl : n.plain;
        if (s == 0) return std::nullopt;
        return ext(s);
    }
    return std::nullopt;
}

HostKey terminalStandIn(const HostKey& key) {
    if (key.key == Key::Enter && key.mods.alt && !key.mods.ctrl)
        return namedKey(Key::Enter, Mods{true, false, false});
    return key;
}

}  // namespace kestra
