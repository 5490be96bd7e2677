// Host keys to PC key codes, following the PC keyboard's scan-code tables.
#include "platform/terminal/keys.h"

namespace kestra {

namespace {

// Scan codes of the cursor block: plain (and Shift), Ctrl, Alt; 0 where the
// combination delivers nothing. The name is the key's name on the keycap.
struct NavCodes {
    Key key;
    uint8_t plain, ctrl, alt;
    const char* name;
};
// Read both ways: toKeyCode() looks up by key, extendedParts() by code. A code must therefore
// stand only once in the table and stay out of the other ranges extendedParts() tests, or the name
// found would be that of the first match.
constexpr NavCodes navTable[] = {
    {Key::Home, 71, 119, 151, "Home"},   {Key::Up, 72, 141, 152, "Up"},
    {Key::PageUp, 73, 132, 153, "PgUp"}, {Key::Left, 75, 115, 155, "Left"},
    {Key::Right, 77, 116, 157, "Right"}, {Key::End, 79, 117, 159, "End"},
    {Key::Down, 80, 145, 160, "Down"},   {Key::PageDown, 81, 118, 161, "PgDn"},
    {Key::Insert, 82, 146, 162, "Ins"},  {Key::Delete, 83, 147, 163, "Del"},
};

// The letters of the three letter rows in scan-code order.
constexpr char TopRow[] = "qwertyuiop";
constexpr char MiddleRow[] = "asdfghjkl";
constexpr char BottomRow[] = "zxcvbnm";
// The scan code is the row's first code plus the letter's place in the row: "h" is at place 5 of
// the middle row, so 30 + 5 = 35, which is Scan::AltH.
constexpr uint8_t TopRowScan = 16, MiddleRowScan = 30, BottomRowScan = 44;

// Alt + punctuation on the main block.
uint8_t altPunctuationScan(uint8_t c) {
    // extendedParts() reverses this by trying a list of the same characters, so a case added here
    // must be added to that list too. 0 means the character has no such code.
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
    // Characters that share a key, such as "6" and "^", give the same code, so it does not matter
    // which of them the host reports.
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

// The fields are filled by position, and ShiftState begins with Ctrl where Mods begins with Shift.
ShiftState stateOf(const Mods& m) {
    return ShiftState{m.ctrl ? 1 : 0, m.shift ? 1 : 0, m.alt ? 1 : 0};
}

}  // namespace

uint8_t altLetterScan(uint8_t letter) {
    if (letter >= 'A' && letter <= 'Z') letter = static_cast<uint8_t>(letter + 32);
    for (int i = 0; TopRow[i]; ++i)
        if (TopRow[i] == letter) return static_cast<uint8_t>(TopRowScan + i);
    for (int i = 0; MiddleRow[i]; ++i)
        if (MiddleRow[i] == letter) return static_cast<uint8_t>(MiddleRowScan + i);
    for (int i = 0; BottomRow[i]; ++i)
        if (BottomRow[i] == letter) return static_cast<uint8_t>(BottomRowScan + i);
    return 0;
}

// Picks the code from the key and its strongest modifier, while the shift state reports all
// modifiers held. Shift+Insert and Insert thus share code 82 and differ only in the state.
std::optional<DosKey> toKeyCode(const HostKey& k) {
    const Mods& m = k.mods;
    ShiftState state = stateOf(m);
    auto plain = [&](uint8_t c) { return DosKey{KeyCode::plainKey(c), state}; };
    auto ext = [&](uint8_t s) { return DosKey{KeyCode::extendedKey(s), state}; };

    switch (k.key) {
        case Key::Char: {
            uint8_t c = k.ch;
            bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            // Alt is tested before Ctrl, so a character with both is dropped here and never
            // reaches the control codes.
            if (m.alt) {
                if (m.ctrl) return std::nullopt;
                if (letter) return ext(altLetterScan(c));
                // "3" gives 120 + 2 = 122. Zero needs its own line because its code follows that
                // of "9", though the character comes before "1".
                if (c >= '1' && c <= '9') return ext(static_cast<uint8_t>(Scan::Alt1 + (c - '1')));
                if (c == '0') return ext(Scan::Alt0);
                if (uint8_t s = altPunctuationScan(c)) return ext(s);
                return std::nullopt;
            }
            if (m.ctrl) {
                // The low five bits are the letter's number in either case: "a" is 97 and "A" is
                // 65, and both give 1.
                if (letter) return plain(static_cast<uint8_t>((c & 0x1F)));
                if (auto code = ctrlPunctuation(c)) return DosKey{*code, state};
                return std::nullopt;
            }
            return plain(c);
        }
        case Key::Enter:
            if (m.alt && !m.ctrl) return ext(28);  // the PC's Alt+Enter
            if (m.ctrl) return plain(10);
            return plain(13);
        case Key::Escape:
            return plain(27);
        case Key::Tab:
            // Ctrl goes before Shift, so Ctrl+Shift+Tab keeps code 148 and shows Shift only in the
            // state.
            if (m.ctrl) return ext(148);
            if (m.shift) return ext(Scan::ShiftTab);
            return plain(9);
        case Key::BackTab: {
            DosKey d = ext(Scan::ShiftTab);
            // BackTab may arrive without the Shift modifier, so the state is set by hand to match
            // what Tab with Shift reports.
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
        // One modifier picks the range, Alt before Ctrl before Shift. Ctrl+F5 gives 94 + 5 - 1 =
        // 98; Ctrl+Shift+F9 has the code of Ctrl+F9 and is told apart by the shift state.
        uint8_t base = m.alt     ? Scan::AltF1
                       : m.ctrl  ? Scan::CtrlF1
                       : m.shift ? Scan::ShiftF1
                                 : Scan::F1;
        return ext(static_cast<uint8_t>(base + n - 1));
    }
    for (const NavCodes& n : navTable) {
        if (n.key != k.key) continue;
        // Shift has no column of its own: the plain code is used and the state carries the Shift.
        uint8_t s = m.alt ? n.alt : m.ctrl ? n.ctrl : n.plain;
        if (s == 0) return std::nullopt;
        return ext(s);
    }
    return std::nullopt;
}

namespace {

// A key's name without modifiers, and the modifiers its code stands for.
struct KeyParts {
    std::string base;
    // The initialisers below fill these by position, so {"Tab", true} means Ctrl+Tab and a change
    // of order would rename keys.
    bool ctrl = false, alt = false, shift = false;
    bool character = false;  // a character key: Shift is part of the character
};

// The way back from an extended code to its key. The ranges tested do not overlap, so the order of
// the tests does not affect the result.
KeyParts extendedParts(uint8_t scan) {
    auto upper = [](char c) { return std::string(1, static_cast<char>(c - 'a' + 'A')); };
    // sizeof counts the closing zero of the string, hence the - 1; without it the code after the
    // row would pass as a letter.
    if (scan >= TopRowScan && scan < TopRowScan + sizeof TopRow - 1)
        return {upper(TopRow[scan - TopRowScan]), false, true};
    if (scan >= MiddleRowScan && scan < MiddleRowScan + sizeof MiddleRow - 1)
        return {upper(MiddleRow[scan - MiddleRowScan]), false, true};
    if (scan >= BottomRowScan && scan < BottomRowScan + sizeof BottomRow - 1)
        return {upper(BottomRow[scan - BottomRowScan]), false, true};
    for (uint8_t c : {'-', '=', '[', ']', ';', '\'', '`', '\\', ',', '.', '/'})
        if (altPunctuationScan(c) == scan)
            return {std::string(1, static_cast<char>(c)), false, true};
    // The second number picks the modifier: 0 none, 1 Shift, 2 Ctrl, 3 Alt. Scan 98 falls in the
    // range from 94, so it is F5 with Ctrl.
    const int fkeyBases[][2] = {
        {Scan::F1, 0}, {Scan::ShiftF1, 1}, {Scan::CtrlF1, 2}, {Scan::AltF1, 3}};
    for (const auto& [first, mods] : fkeyBases)
        if (scan >= first && scan < first + 10)
            return {"F" + std::to_string(scan - first + 1), mods == 2, mods == 3, mods == 1};
    // Alt0 is the last of the ten codes: 129 - 120 = 9 picks the "0" at the end of the string.
    if (scan >= Scan::Alt1 && scan <= Scan::Alt0)
        return {std::string(1, "1234567890"[scan - Scan::Alt1]), false, true};
    for (const NavCodes& n : navTable) {
        if (scan == n.plain) return {n.name};
        if (scan == n.ctrl) return {n.name, true};
        if (scan == n.alt) return {n.name, false, true};
    }
    switch (scan) {
        case 3:
            return {"2", true};  // Ctrl+2 gives the NUL character
        case 14:
            return {"Backspace", false, true};
        case Scan::ShiftTab:
            return {"Tab", false, false, true};
        case 28:
            return {"Enter", false, true};
        case 148:
            return {"Tab", true};
        default:
            return {"scan " + std::to_string(scan)};
    }
}

// Some codes have two sources, and ctrl decides between them where it can: 27 is Ctrl+[ with Ctrl
// held and Esc without. The switch comes first, so 10 is named Ctrl+Enter even when it came from
// Ctrl+J.
KeyParts plainParts(uint8_t code, bool ctrl) {
    switch (code) {
        case Ascii::Backspace:
            return {"Backspace"};
        case Ascii::Tab:
            return {"Tab"};
        case Ascii::Enter:
            return {"Enter"};
        case Ascii::Space:
            return {"Space"};
        case 10:
            return {"Enter", true};  // Ctrl+Enter gives line feed
        case 127:
            return {"Backspace", true};
        default:
            break;
    }
    if (ctrl && code >= 1 && code <= 26)
        return {std::string(1, static_cast<char>('A' + code - 1)), true};
    if (ctrl && code >= 27 && code <= 31) return {std::string(1, "[\\]^_"[code - 27]), true};
    if (code == Ascii::Esc) return {"Esc"};
    // A control code without Ctrl held has no key to name, so its number is shown.
    if (code < Ascii::Space) return {"code " + std::to_string(code)};
    // The name is the single code page byte, not UTF-8, so codes above 127 need converting before
    // they go to a UTF-8 output.
    KeyParts p{std::string(1, static_cast<char>(code))};
    p.character = true;
    return p;
}

}  // namespace

std::string keyName(const DosKey& key) {
    KeyParts p = key.key.extended() ? extendedParts(key.key.code)
                                    : plainParts(key.key.code, key.shift.ctrlHeld != 0);
    // The modifier in the code and the one in the state are joined by "or", so it is named once.
    // Code 102 with Ctrl and Shift held gives "Ctrl+Shift+F9": Ctrl from both, Shift from the
    // state alone.
    bool ctrl = p.ctrl || key.shift.ctrlHeld;
    bool alt = p.alt || key.shift.altHeld;
    bool shift = !p.character && (p.shift || key.shift.shiftHeld);
    return std::string(ctrl ? "Ctrl+" : "") + (alt ? "Alt+" : "") + (shift ? "Shift+" : "") +
           p.base;
}

HostKey terminalStandIn(const HostKey& key) {
    if (key.key == Key::Enter && key.mods.alt && !key.mods.ctrl)
        return namedKey(Key::Enter, Mods{true, false, false});
    // Ctrl must be the only modifier, so Ctrl+Shift+N passes through unchanged. The letters are
    // compared in lower case, the form a HostKey uses under Ctrl.
    if (key.key != Key::Char || key.mods != Mods{false, true, false}) return key;
    // Ctrl + a letter that no screen uses, for a key that some terminal
    // keeps for itself or cannot send.
    const Mods shift{true, false, false}, ctrlShift{true, true, false};
    switch (key.ch) {
        case 'n':
            return namedKey(Key::Insert, shift);  // insert a row
        case 'r':
            return namedKey(Key::Delete, shift);  // delete a row
        case 'o':
            return namedKey(Key::F9, ctrlShift);  // insert a column
        case 'k':
            return namedKey(Key::F10, ctrlShift);  // delete a column
        case 'u':
            return namedKey(Key::PageUp, shift);  // the top of the form
        case 'd':
            return namedKey(Key::PageDown, shift);  // the row below the content
        default:
            return key;
    }
}

}  // namespace kestra
