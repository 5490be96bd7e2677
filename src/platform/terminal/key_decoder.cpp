// Terminal input bytes to keys: the sequence grammar and its key tables.
#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <cstdint>
#include <variant>
#include <vector>

#include "platform/terminal/cp437.h"

namespace kestra {

namespace {

constexpr char Esc = '\x1b';
// A sequence longer than this without its final byte is garbage.
constexpr size_t MaxSequence = 64;

// The start and the end of a bracketed paste.
constexpr std::string_view PasteStart = "\x1b[200~";
constexpr std::string_view PasteEnd = "\x1b[201~";

// The result of decoding at the start of the buffer.
struct Decoded {
    enum Kind { Event, Swallow, NeedMore, Paste } kind = Swallow;
    size_t used = 0;  // bytes taken (Event, Swallow and Paste)
    InputEvent event{};
};

Decoded need() {
    return Decoded{Decoded::NeedMore, 0, {}};
}
Decoded swallow(size_t n) {
    return Decoded{Decoded::Swallow, n, {}};
}
Decoded key(size_t n, HostKey k) {
    return Decoded{Decoded::Event, n, k};
}
Decoded mouse(size_t n, MouseEvent m) {
    return Decoded{Decoded::Event, n, m};
}

// The xterm modifier parameter: value - 1 holds Shift (1), Alt (2), Ctrl (4).
// Higher bits (Super, Hyper, Meta, Caps Lock, Num Lock) have no PC meaning.
Mods modsFromParam(long value) {
    Mods m;
    if (value < 1) return m;
    long bits = value - 1;
    m.shift = bits & 1;
    m.alt = bits & 2;
    m.ctrl = bits & 4;
    return m;
}

Mods merged(Mods a, Mods b) {
    return Mods{a.shift || b.shift, a.ctrl || b.ctrl, a.alt || b.alt};
}

bool isLetter(uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A character key with its modifiers, letters normalised: lower case with
// Ctrl or Alt (an upper-case letter then means Shift), upper case for
// Shift alone.
HostKey characterKey(uint8_t c, Mods m) {
    if (isLetter(c)) {
        bool upper = c <= 'Z';
        if (m.ctrl || m.alt) {
            if (upper) {
                c = static_cast<uint8_t>(c + 32);
                m.shift = true;
            }
        } else if (m.shift && !upper) {
            c = static_cast<uint8_t>(c - 32);
        }
    }
    return charKey(c, m);
}

// A single control byte (0x00..0x1F, 0x7F) as a key.
HostKey controlKey(uint8_t b) {
    switch (b) {
        case 0x0D:
            return namedKey(Key::Enter);
        case 0x09:
            return namedKey(Key::Tab);
        case 0x08:
        case 0x7F:
            return namedKey(Key::Backspace);
        case 0x1B:
            return namedKey(Key::Escape);
        case 0x00:
            return charKey('@', Mods{false, true, false});
        case 0x1C:
            return charKey('\\', Mods{false, true, false});
        case 0x1D:
            return charKey(']', Mods{false, true, false});
        case 0x1E:
            return charKey('^', Mods{false, true, false});
        case 0x1F:
            return charKey('_', Mods{false, true, false});
        default:
            return charKey(static_cast<uint8_t>('a' + b - 1), Mods{false, true, false});
    }
}

// Kitty's codes for keys without a character (private use area).
struct KittyKey {
    uint32_t code;
    HostKey key;
};
const KittyKey kittyTable[] = {
    {57399, charKey('0')},          {57400, charKey('1')},
    {57401, charKey('2')},          {57402, charKey('3')},
    {57403, charKey('4')},          {57404, charKey('5')},
    {57405, charKey('6')},          {57406, charKey('7')},
    {57407, charKey('8')},          {57408, charKey('9')},
    {57409, charKey('.')},          {57410, charKey('/')},
    {57411, charKey('*')},          {57412, charKey('-')},
    {57413, charKey('+')},          {57414, namedKey(Key::Enter)},
    {57415, charKey('=')},          {57416, charKey(',')},
    {57417, namedKey(Key::Left)},   {57418, namedKey(Key::Right)},
    {57419, namedKey(Key::Up)},     {57420, namedKey(Key::Down)},
    {57421, namedKey(Key::PageUp)}, {57422, namedKey(Key::PageDown)},
    {57423, namedKey(Key::Home)},   {57424, namedKey(Key::End)},
    {57425, namedKey(Key::Insert)}, {57426, namedKey(Key::Delete)},
};

// A key reported by its Unicode code point (kitty, modifyOtherKeys).
std::optional<HostKey> codepointKey(uint32_t cp, Mods m) {
    switch (cp) {
        case 13:
            return namedKey(Key::Enter, m);
        case 27:
            return namedKey(Key::Escape, m);
        case 8:
        case 127:
            return namedKey(Key::Backspace, m);
        case 9:
            if (m.shift) {
                m.shift = false;
                return namedKey(Key::BackTab, m);
            }
            return namedKey(Key::Tab, m);
        default:
            break;
    }
    for (const KittyKey& k : kittyTable) {
        if (k.code != cp) continue;
        HostKey h = k.key;
        h.mods = m;
        return h;
    }
    if (cp == 0) return charKey('@', merged(m, Mods{false, true, false}));
    if (cp < 32)
        return characterKey(static_cast<uint8_t>('a' + cp - 1),
                            merged(m, Mods{false, true, false}));
    if (cp < 127) return characterKey(static_cast<uint8_t>(cp), m);
    if (auto c = unicodeToCp437(cp); c && cp >= 128) return charKey(*c, m);
    return std::nullopt;
}

// The keys of "CSI n ~".
std::optional<Key> tildeKey(long n) {
    switch (n) {
        case 1:
        case 7:
            return Key::Home;
        case 2:
            return Key::Insert;
        case 3:
            return Key::Delete;
        case 4:
        case 8:
            return Key::End;
        case 5:
            return Key::PageUp;
        case 6:
            return Key::PageDown;
        case 11:
            return Key::F1;
        case 12:
            return Key::F2;
        case 13:
            return Key::F3;
        case 14:
            return Key::F4;
        case 15:
            return Key::F5;
        case 17:
            return Key::F6;
        case 18:
            return Key::F7;
        case 19:
            return Key::F8;
        case 20:
            return Key::F9;
        case 21:
            return Key::F10;
        default:
            return std::nullopt;
    }
}

// The keys of "CSI 1;m X" and "SS3 X" with a letter X.
std::optional<Key> letterKey(char f) {
    switch (f) {
        case 'A':
            return Key::Up;
        case 'B':
            return Key::Down;
        case 'C':
            return Key::Right;
        case 'D':
            return Key::Left;
        case 'H':
            return Key::Home;
        case 'F':
            return Key::End;
        case 'P':
            return Key::F1;
        case 'Q':
            return Key::F2;
        case 'R':
            return Key::F3;
        case 'S':
            return Key::F4;
        case 'M':
            return Key::Enter;  // keypad Enter in application mode
        default:
            return std::nullopt;
    }
}

// Parameters "a:b;c;d:e" as fields of sub-parameters; -1 where empty.
using Params = std::vector<std::vector<long>>;
Params parseParams(std::string_view p) {
    Params out(1, std::vector<long>(1, -1));
    for (char c : p) {
        if (c == ';') {
            out.emplace_back(1, -1);
        } else if (c == ':') {
            out.back().push_back(-1);
        } else if (c >= '0' && c <= '9') {
            long& v = out.back().back();
            if (v < 0) v = 0;
            if (v < 10000000) v = v * 10 + (c - '0');
        }
    }
    return out;
}
long param(const Params& p, size_t field, size_t sub = 0) {
    if (field >= p.size() || sub >= p[field].size()) return -1;
    return p[field][sub];
}

// The key of a complete CSI sequence (parameters, intermediates, final).
std::optional<HostKey> csiKey(std::string_view params, std::string_view inter, char final) {
    // Replies carry a private marker ("CSI ? 1 u", "CSI ? 62 ; 22 c",
    // "CSI > 41 ; 0 c"); no key uses one, nor intermediates.
    if (!params.empty() &&
        (params[0] == '<' || params[0] == '=' || params[0] == '>' || params[0] == '?'))
        return std::nullopt;
    if (!inter.empty()) return std::nullopt;
    Params p = parseParams(params);
    long p0 = param(p, 0);
    if (final == '~') {
        if (p0 == 27 && p.size() >= 3) {  // modifyOtherKeys
            long code = param(p, 2);
            if (code < 0) return std::nullopt;
            return codepointKey(static_cast<uint32_t>(code), modsFromParam(param(p, 1)));
        }
        if (auto k = tildeKey(p0)) return namedKey(*k, modsFromParam(param(p, 1)));
        return std::nullopt;
    }
    if (final == 'u') {
        if (p0 < 0) return std::nullopt;
        if (param(p, 1, 1) == 3) return std::nullopt;  // a key release
        return codepointKey(static_cast<uint32_t>(p0), modsFromParam(param(p, 1)));
    }
    if (final == 'Z') {
        Mods m = modsFromParam(param(p, 1));
        m.shift = false;
        return namedKey(Key::BackTab, m);
    }
    if (final == 'M') return std::nullopt;  // keypad Enter only exists after SS3
    // A letter key has no parameter or "1;modifier". Anything else with a
    // letter ending (a cursor position report, say) is a reply.
    if (p0 > 1 || p.size() > 2) return std::nullopt;
    if (auto k = letterKey(final)) return namedKey(*k, modsFromParam(param(p, 1)));
    return std::nullopt;
}

// xterm's button byte: the button in bits 0-1 (3: released, in the old
// encoding), Shift 4, Alt 8, Ctrl 16, motion 32, the wheel 64. Only the left
// button and the wheel mean something here; anything else is no event.
std::optional<MouseEvent> mouseReport(long button, long col, long row, bool released) {
    if (button < 0 || col < 1 || row < 1) return std::nullopt;
    MouseEvent m;
    m.col = static_cast<int>(std::min<long>(col, 0xFFFF));
    m.row = static_cast<int>(std::min<long>(row, 0xFFFF));
    m.mods = Mods{(button & 4) != 0, (button & 16) != 0, (button & 8) != 0};
    const long which = button & 3;
    if (button & 64) {
        if (released || (button & 128) || which > 1) return std::nullopt;  // sideways wheel
        m.kind = which == 0 ? MouseEvent::Kind::WheelUp : MouseEvent::Kind::WheelDown;
        return m;
    }
    if (button & 128) return std::nullopt;  // the extra buttons 8 to 11
    if (button & 32) {
        // Motion: with the left button held a drag; motion without a button
        // (any-event tracking) or with another button is nothing.
        if (which != 0 || released) return std::nullopt;
        m.kind = MouseEvent::Kind::Drag;
        return m;
    }
    if (which != 0) return std::nullopt;
    m.kind = released ? MouseEvent::Kind::Release : MouseEvent::Kind::Press;
    return m;
}

// An SGR mouse report "CSI < button ; column ; row M" (pressed, moved) or
// "... m" (released), parameters as parsed.
std::optional<MouseEvent> sgrMouse(std::string_view params, char final) {
    if (final != 'M' && final != 'm') return std::nullopt;
    for (char c : params.substr(1))
        if ((c < '0' || c > '9') && c != ';') return std::nullopt;
    Params p = parseParams(params.substr(1));
    if (p.size() != 3) return std::nullopt;
    return mouseReport(param(p, 0), param(p, 1), param(p, 2), final == 'm');
}

// One plain key (no ESC prefix) at s[i]: a control byte, ASCII or UTF-8.
Decoded plainAt(std::string_view s, size_t i, bool timedOut) {
    uint8_t b = static_cast<uint8_t>(s[i]);
    if (b < 0x20 || b == 0x7F) return key(1, controlKey(b));
    if (b < 0x7F) return key(1, charKey(b));
    size_t len = b >= 0xC2 && b <= 0xDF   ? 2
                 : b >= 0xE0 && b <= 0xEF ? 3
                 : b >= 0xF0 && b <= 0xF4 ? 4
                                          : 0;
    if (len == 0) return swallow(1);
    uint32_t cp = b & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        if (i + k >= s.size()) return timedOut ? swallow(s.size() - i) : need();
        uint8_t c = static_cast<uint8_t>(s[i + k]);
        if ((c & 0xC0) != 0x80) return swallow(k);  // broken sequence: drop what came
        cp = (cp << 6) | (c & 0x3F);
    }
    auto code = unicodeToCp437(cp);
    if (!code || cp < 0x80) return swallow(len);
    return key(len, charKey(*code));
}

// A CSI sequence starting at s[0] (ESC [ ...).
Decoded csiAt(std::string_view s, bool timedOut) {
    // Alt+[ sends the same two bytes as the start of a sequence; only the
    // pause after them tells them apart.
    auto stalled = [&]() {
        return s.size() == 2 ? key(2, charKey('[', Mods{false, false, true})) : swallow(s.size());
    };
    if (s.size() < 3) return timedOut ? stalled() : need();
    if (s[2] == '[') {  // Linux console F1..F5
        if (s.size() < 4) return timedOut ? swallow(s.size()) : need();
        char f = s[3];
        if (f >= 'A' && f <= 'E')
            return key(4, namedKey(static_cast<Key>(static_cast<int>(Key::F1) + (f - 'A'))));
        return swallow(4);
    }
    size_t i = 2;
    while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
    size_t paramEnd = i;
    while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
    if (i >= s.size()) {
        if (s.size() > MaxSequence) return swallow(s.size());
        return timedOut ? stalled() : need();
    }
    char final = s[i];
    if (final < 0x40 || final > 0x7E) return swallow(i);  // broken: drop up to the stray byte
    std::string_view params = s.substr(2, paramEnd - 2);
    if (!params.empty() && params[0] == '<' && paramEnd == i) {
        if (auto m = sgrMouse(params, final)) return mouse(i + 1, *m);
        return swallow(i + 1);
    }
    if (final == 'M' && i == 2) {
        // The old mouse encoding (a terminal that has button tracking but
        // not the SGR reports): three bytes of 32 + value follow.
        if (s.size() < 6) return timedOut ? swallow(s.size()) : need();
        const auto at = [&](size_t k) { return static_cast<uint8_t>(s[k]) - 32L; };
        if (at(3) < 0 || at(4) < 1 || at(5) < 1) return swallow(3);
        const bool released = (at(3) & 3) == 3 && !(at(3) & 64);
        if (auto m = mouseReport(released ? at(3) & ~3L : at(3), at(4), at(5), released))
            return mouse(6, *m);
        return swallow(6);
    }
    if (s.substr(0, i + 1) == PasteStart) return Decoded{Decoded::Paste, i + 1, {}};
    auto k = csiKey(params, s.substr(paramEnd, i - paramEnd), final);
    if (!k) return swallow(i + 1);
    return key(i + 1, *k);
}

// An SS3 sequence starting at s[0] (ESC O ...), optionally with a modifier
// ("ESC O 5 P" from some terminals).
Decoded ss3At(std::string_view s, bool timedOut) {
    if (s.size() < 3) return timedOut ? key(2, charKey('o', Mods{true, false, true})) : need();
    size_t i = 2;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';')) ++i;
    if (i >= s.size()) return timedOut || s.size() > MaxSequence ? swallow(s.size()) : need();
    char f = s[i];
    Params p = parseParams(s.substr(2, i - 2));
    Mods m = modsFromParam(p.size() > 1 ? param(p, 1) : param(p, 0));
    if (auto k = letterKey(f)) return key(i + 1, namedKey(*k, m));
    // The keypad in application mode.
    static constexpr std::string_view pad = "jklmnopqrstuvwxyX";
    static constexpr std::string_view padChars = "*+,-./0123456789=";
    if (size_t at = pad.find(f); at != std::string_view::npos)
        return key(i + 1, characterKey(static_cast<uint8_t>(padChars[at]), m));
    return swallow(i + 1);
}

// Milliseconds from `thenMs` to `nowMs` for any two clock values, without
// overflow: -1 when the clock went back, INT64_MAX at most. The difference of
// two int64 values always fits in uint64 when the larger one comes first.
int64_t msSince(int64_t thenMs, int64_t nowMs) {
    if (nowMs < thenMs) return -1;
    const uint64_t elapsed = static_cast<uint64_t>(nowMs) - static_cast<uint64_t>(thenMs);
    return elapsed > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(elapsed);
}

}  // namespace

KeyDecoder::Step KeyDecoder::decodeOne(bool timedOut) {
    std::string_view s = buffer_;
    Decoded d;
    if (s[0] != Esc) {
        d = plainAt(s, 0, timedOut);
    } else if (s.size() == 1) {
        if (!timedOut) return Step::NeedMore;
        d = key(1, namedKey(Key::Escape));
    } else if (s[1] == '[') {
        d = csiAt(s, timedOut);
    } else if (s[1] == 'O') {
        d = ss3At(s, timedOut);
    } else if (s[1] == Esc) {
        // Esc pressed twice: the first one is a key of its own.
        d = key(1, namedKey(Key::Escape));
    } else {
        d = plainAt(s, 1, timedOut);
        if (d.kind == Decoded::Event) {
            d.used += 1;
            HostKey k = std::get<HostKey>(d.event);
            Mods alt = merged(k.mods, Mods{false, false, true});
            d.event = k.key == Key::Char ? characterKey(k.ch, alt) : namedKey(k.key, alt);
        } else if (d.kind == Decoded::Swallow) {
            d.used += 1;
        }
    }
    if (d.kind == Decoded::NeedMore) return Step::NeedMore;
    if (d.kind == Decoded::Event) events_.push_back(std::move(d.event));
    if (d.kind == Decoded::Paste) inPaste_ = true;
    buffer_.erase(0, d.used);
    return Step::Done;
}

void KeyDecoder::takePaste() {
    // The pasted bytes go into the text as they are, up to the end marker;
    // a tail that may be the start of the marker waits for the next bytes.
    size_t end = buffer_.find(PasteEnd);
    size_t take = end;
    if (end == std::string::npos) {
        take = buffer_.size();
        for (size_t keep = std::min(PasteEnd.size() - 1, buffer_.size()); keep > 0; --keep) {
            if (PasteEnd.substr(0, keep) ==
                std::string_view(buffer_).substr(buffer_.size() - keep)) {
                take = buffer_.size() - keep;
                break;
            }
        }
    }
    paste_.append(buffer_, 0, take);
    buffer_.erase(0, end == std::string::npos ? take : end + PasteEnd.size());
    if (end != std::string::npos) {
        inPaste_ = false;
        events_.push_back(PasteEvent{std::move(paste_)});
        paste_.clear();
    } else if (paste_.size() >= MaxPasteBytes) {
        // A paste this long goes to the program in pieces (no terminal
        // sends one, but memory stays bounded whatever arrives).
        events_.push_back(PasteEvent{std::move(paste_)});
        paste_.clear();
    }
}

void KeyDecoder::decodeAll(bool timedOut) {
    while (!buffer_.empty()) {
        if (inPaste_) {
            const size_t before = buffer_.size();
            takePaste();
            if (inPaste_ && buffer_.size() == before) break;  // a partial end marker
            continue;
        }
        if (decodeOne(timedOut) == Step::NeedMore) break;
    }
}

void KeyDecoder::feed(std::string_view bytes, int64_t nowMs) {
    if (bytes.empty()) return;
    buffer_.append(bytes);
    lastByteMs_ = nowMs;
    decodeAll(false);
}

std::optional<InputEvent> KeyDecoder::pollEvent(int64_t nowMs) {
    if (events_.empty() && inPaste_ && msSince(lastByteMs_, nowMs) >= PasteTimeoutMs) {
        // The end marker never came: what did come is the paste.
        paste_ += buffer_;
        buffer_.clear();
        inPaste_ = false;
        events_.push_back(PasteEvent{std::move(paste_)});
        paste_.clear();
    }
    if (events_.empty() && !buffer_.empty() && !inPaste_)
        decodeAll(msSince(lastByteMs_, nowMs) >= EscapeTimeoutMs);
    if (events_.empty()) return std::nullopt;
    InputEvent e = std::move(events_.front());
    events_.pop_front();
    return e;
}

std::optional<HostKey> KeyDecoder::poll(int64_t nowMs) {
    while (std::optional<InputEvent> e = pollEvent(nowMs))
        if (const HostKey* k = std::get_if<HostKey>(&*e)) return *k;
    return std::nullopt;
}

int64_t KeyDecoder::msUntilTimeout(int64_t nowMs) const {
    if (!pending()) return -1;
    // A paste waits much longer for its end marker than a key sequence.
    const int64_t timeout = inPaste_ ? PasteTimeoutMs : EscapeTimeoutMs;
    if (nowMs < lastByteMs_) {
        // Before the last byte's time: the whole timeout from then on, at most
        // the largest wait there is.
        const uint64_t ahead = static_cast<uint64_t>(lastByteMs_) - static_cast<uint64_t>(nowMs);
        const uint64_t limit = static_cast<uint64_t>(INT64_MAX - timeout);
        return ahead > limit ? INT64_MAX : static_cast<int64_t>(ahead) + timeout;
    }
    const int64_t elapsed = msSince(lastByteMs_, nowMs);
    return elapsed >= timeout ? 0 : timeout - elapsed;
}

}  // namespace kestra
