// The terminal key decoder: byte strings of each terminal family in, keys
// out, and the PC key codes those keys become.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestra {
namespace {

constexpr Mods None{};
constexpr Mods S{true, false, false};
constexpr Mods C{false, true, false};
constexpr Mods A{false, false, true};
constexpr Mods CS{true, true, false};
constexpr Mods AS{true, false, true};
constexpr Mods CA{false, true, true};

std::string keyText(const HostKey& k) {
    std::string s = k.key == Key::Char ? "Char(" + std::to_string(k.ch) + ")"
                                       : "Key#" + std::to_string(static_cast<int>(k.key));
    if (k.mods.shift) s += "+S";
    if (k.mods.ctrl) s += "+C";
    if (k.mods.alt) s += "+A";
    return s;
}
std::string keysText(const std::vector<HostKey>& keys) {
    std::string s;
    for (const HostKey& k : keys) s += keyText(k) + " ";
    return s;
}

// Every key the bytes give once they have all arrived and the wait for more
// is over.
std::vector<HostKey> decode(std::string_view bytes) {
    KeyDecoder d;
    d.feed(bytes, 1000);
    std::vector<HostKey> out;
    while (auto k = d.poll(1000 + KeyDecoder::EscapeTimeoutMs)) out.push_back(*k);
    EXPECT_FALSE(d.pending()) << "bytes left over";
    return out;
}

struct Case {
    const char* bytes;
    std::vector<HostKey> keys;
};

void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::vector<HostKey> got = decode(c.bytes);
        EXPECT_EQ(got, c.keys) << "bytes \"" << c.bytes << "\" gave " << keysText(got)
                               << " instead of " << keysText(c.keys);
    }
}

HostKey ch(char c, Mods m = None) {
    return charKey(static_cast<uint8_t>(c), m);
}
HostKey nk(Key k, Mods m = None) {
    return namedKey(k, m);
}

TEST(KeyDecoder, ControlBytesAndText) {
    expectCases({
        {"a", {ch('a')}},
        {"Zz 9~", {ch('Z'), ch('z'), ch(' '), ch('9'), ch('~')}},
        {"\r", {nk(Key::Enter)}},
        {"\t", {nk(Key::Tab)}},
        {"\x7f", {nk(Key::Backspace)}},
        {"\b", {nk(Key::Backspace)}},
        {"\x01", {ch('a', C)}},
        {"\x03", {ch('c', C)}},
        {"\x05", {ch('e', C)}},
        {"\n", {ch('j', C)}},
        {"\x1a", {ch('z', C)}},
        {"\x1c\x1d\x1e\x1f", {ch('\\', C), ch(']', C), ch('^', C), ch('_', C)}},
    });
    // NUL (Ctrl+@ or Ctrl+Space).
    EXPECT_EQ(decode(std::string_view("\0", 1)), std::vector<HostKey>{ch('@', C)});
}

TEST(KeyDecoder, Utf8TextBecomesCodePage437) {
    expectCases({
        {"\xC3\xA9", {charKey(130)}},                                // é
        {"\xE2\x95\x94\xE2\x95\x90", {charKey(201), charKey(205)}},  // ╔═
        {"\xC2\xA0", {charKey(255)}},
        {"\xE2\x82\xAC", {}},                 // € is not in the code page
        {"\xF0\x9F\x98\x80x", {ch('x')}},     // nor is an emoji
        {"\xC3x", {ch('x')}},                 // a broken sequence is dropped
        {"\xFF\x80y", {ch('y')}},             // stray bytes too
        {"\x1b\xC3\xA9", {charKey(130, A)}},  // Alt + é
    });
    // A character split across two reads is joined.
    KeyDecoder d;
    d.feed("\xE2\x95", 0);
    EXPECT_EQ(d.poll(1), std::nullopt);
    d.feed("\x94", 2);
    EXPECT_EQ(d.poll(2), charKey(201));
}

TEST(KeyDecoder, XtermSequences) {
    expectCases({
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {nk(Key::Up), nk(Key::Down), nk(Key::Right), nk(Key::Left)}},
        {"\x1bOA\x1bOD", {nk(Key::Up), nk(Key::Left)}},
        {"\x1b[H\x1b[F\x1bOH\x1bOF", {nk(Key::Home), nk(Key::End), nk(Key::Home), nk(Key::End)}},
        {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         {nk(Key::Insert), nk(Key::Delete), nk(Key::PageUp), nk(Key::PageDown)}},
        {"\x1bOP\x1bOQ\x1bOR\x1bOS", {nk(Key::F1), nk(Key::F2), nk(Key::F3), nk(Key::F4)}},
        {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
         {nk(Key::F5), nk(Key::F6), nk(Key::F7), nk(Key::F8), nk(Key::F9), nk(Key::F10)}},
        {"\x1b[1;2A\x1b[1;5D\x1b[1;3C\x1b[1;6B",
         {nk(Key::Up, S), nk(Key::Left, C), nk(Key::Right, A), nk(Key::Down, CS)}},
        {"\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~\x1b[2;2~\x1b[3;2~",
         {nk(Key::Home, C), nk(Key::End, C), nk(Key::PageUp, C), nk(Key::PageDown, C),
          nk(Key::Insert, S), nk(Key::Delete, S)}},
        {"\x1b[1;5P\x1b[1;5Q\x1b[1;5R\x1b[1;5S\x1b[15;5~\x1b[21;5~",
         {nk(Key::F1, C), nk(Key::F2, C), nk(Key::F3, C), nk(Key::F4, C), nk(Key::F5, C),
          nk(Key::F10, C)}},
        {"\x1b[20;6~\x1b[21;6~\x1b[1;2P\x1b[1;3S",
         {nk(Key::F9, CS), nk(Key::F10, CS), nk(Key::F1, S), nk(Key::F4, A)}},
        {"\x1b[Z", {nk(Key::BackTab)}},
        {"\x1b"
         "a\x1bZ\x1b"
         "5\x1b-\x1b=",
         {ch('a', A), ch('z', AS), ch('5', A), ch('-', A), ch('=', A)}},
        {"\x1b\r\x1b\x7f\x1b\x01", {nk(Key::Enter, A), nk(Key::Backspace, A), ch('a', CA)}},
        // rxvt-style Home/End and F1..F4.
        {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~\x1b[11~\x1b[14~",
         {nk(Key::Home), nk(Key::End), nk(Key::Home), nk(Key::End), nk(Key::F1), nk(Key::F4)}},
        // The keypad in application mode.
        {"\x1bOM\x1bOp\x1bOk", {nk(Key::Enter), ch('0'), ch('+')}},
        {"\x1bO5P", {nk(Key::F1, C)}},
    });
}

// tmux passes modified keys as xterm does, and with extended-keys on it
// reports the ones without a legacy form in the modifyOtherKeys format.
TEST(KeyDecoder, TmuxAndModifyOtherKeys) {
    expectCases({
        {"\x1b[27;2;13~", {nk(Key::Enter, S)}},
        {"\x1b[27;5;13~", {nk(Key::Enter, C)}},
        {"\x1b[27;3;13~", {nk(Key::Enter, A)}},
        {"\x1b[27;5;9~\x1b[27;2;9~", {nk(Key::Tab, C), nk(Key::BackTab)}},
        {"\x1b[27;5;97~\x1b[27;6;65~\x1b[27;3;104~", {ch('a', C), ch('a', CS), ch('h', A)}},
        {"\x1b[27;5;49~\x1b[27;5;32~", {ch('1', C), ch(' ', C)}},
        {"\x1b[27;2;27~", {nk(Key::Escape, S)}},
        {"\x1b[27;5;127~", {nk(Key::Backspace, C)}},
    });
}

TEST(KeyDecoder, KittyKeyboardProtocol) {
    expectCases({
        {"\x1b[27u", {nk(Key::Escape)}},
        {"\x1b[13;2u\x1b[13u\x1b[9;2u\x1b[127;5u",
         {nk(Key::Enter, S), nk(Key::Enter), nk(Key::BackTab), nk(Key::Backspace, C)}},
        {"\x1b[97;5u\x1b[97;3u\x1b[97;6u\x1b[48;3u",
         {ch('a', C), ch('a', A), ch('a', CS), ch('0', A)}},
        {"\x1b[97;2u", {ch('A', S)}},
        {"\x1b[233u", {charKey(130)}},    // é by code point
        {"\x1b[97;69u", {ch('a', C)}},    // Caps Lock (bit 6) has no PC meaning
        {"\x1b[97:65;5u", {ch('a', C)}},  // alternate keys ignored
        {"\x1b[97;5:3u", {}},             // a release is no key press
        {"\x1b[57414u\x1b[57417;5u\x1b[57399u", {nk(Key::Enter), nk(Key::Left, C), ch('0')}},
        {"\x1b[57441;2u", {}},  // Shift by itself
        {"\x1b[8364u", {}},     // € by code point
    });
}

TEST(KeyDecoder, LinuxConsole) {
    expectCases({
        {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
         {nk(Key::F1), nk(Key::F2), nk(Key::F3), nk(Key::F4), nk(Key::F5)}},
        {"\x1b[[Zq", {ch('q')}},
        {"\x1b[17~\x1b[1~\x1b[4~", {nk(Key::F6), nk(Key::Home), nk(Key::End)}},
    });
}

TEST(KeyDecoder, RepliesAndUnknownSequencesAreSwallowed) {
    expectCases({
        {"\x1b[?1u", {}},                   // kitty flags reply
        {"\x1b[?62;22cx", {ch('x')}},       // primary device attributes
        {"\x1b[>41;380;0c", {}},            // secondary device attributes
        {"\x1b[12;40R", {}},                // cursor position report
        {"\x1b[?1036;1$y", {}},             // mode report
        {"\x1b[0n\x1b[I\x1b[O", {}},        // status, focus in/out
        {"\x1b[99~\x1b[23~\x1b[1;5E", {}},  // F11, unknown and keypad 5
        {"\x1b[2 q", {}},                   // intermediates
        {"\x1bOZb", {ch('b')}},
        {"\x1b[1;5\x01", {ch('a', C)}},  // a broken sequence ends at the stray byte
    });
}

TEST(KeyDecoder, LoneEscapeWaitsForTheTimeout) {
    KeyDecoder d;
    d.feed("\x1b", 100);
    EXPECT_EQ(d.poll(100), std::nullopt);
    EXPECT_EQ(d.msUntilTimeout(110), KeyDecoder::EscapeTimeoutMs - 10);
    EXPECT_EQ(d.poll(100 + KeyDecoder::EscapeTimeoutMs - 1), std::nullopt);
    EXPECT_EQ(d.poll(100 + KeyDecoder::EscapeTimeoutMs), nk(Key::Escape));
    EXPECT_EQ(d.msUntilTimeout(200), -1);

    // A byte inside the timeout makes it Alt + that key.
    d.feed("\x1b", 200);
    d.feed("x", 230);
    EXPECT_EQ(d.poll(230), ch('x', A));
    EXPECT_FALSE(d.pending());

    // A sequence split across reads is joined while it keeps coming.
    d.feed("\x1b", 300);
    d.feed("[1;5", 310);
    EXPECT_EQ(d.poll(320), std::nullopt);
    d.feed("P", 330);
    EXPECT_EQ(d.poll(330), nk(Key::F1, C));

    // A pause after "ESC [" or "ESC O" means Alt+[ or Alt+Shift+O.
    d.feed("\x1b[", 400);
    EXPECT_EQ(d.poll(420), std::nullopt);
    EXPECT_EQ(d.poll(440), ch('[', A));
    d.feed("\x1bO", 500);
    EXPECT_EQ(d.poll(540), ch('o', AS));

    // A stalled longer sequence is dropped, and what follows decodes.
    d.feed("\x1b[1;", 600);
    EXPECT_EQ(d.poll(640), std::nullopt);
    EXPECT_FALSE(d.pending());
    d.feed("q", 650);
    EXPECT_EQ(d.poll(650), ch('q'));
}

TEST(KeyDecoder, EscapeTwiceIsTwoKeys) {
    expectCases({
        {"\x1b\x1b", {nk(Key::Escape), nk(Key::Escape)}},
        {"\x1b\x1b[A", {nk(Key::Escape), nk(Key::Up)}},
    });
    // The second one still waits for its own timeout.
    KeyDecoder d;
    d.feed("\x1b\x1b", 0);
    EXPECT_EQ(d.poll(0), nk(Key::Escape));
    EXPECT_EQ(d.poll(0), std::nullopt);
    EXPECT_EQ(d.poll(KeyDecoder::EscapeTimeoutMs), nk(Key::Escape));
}

TEST(KeyDecoder, OverlongSequenceIsDropped) {
    std::string junk = "\x1b[" + std::string(100, '1');
    KeyDecoder d;
    d.feed(junk, 0);
    d.feed("k", 1);
    EXPECT_EQ(d.poll(1), ch('k'));
}

// The PC key codes that the important keys end up as.
TEST(KeyDecoder, PcKeyCodes) {
    struct PcCase {
        const char* bytes;
        int len, code, shift, ctrl, alt;
    };
    const PcCase cases[] = {
        {"\x1b[1;5P", 2, 94, 0, 1, 0},
        {"\x1b[1;5Q", 2, 95, 0, 1, 0},
        {"\x1b[1;5R", 2, 96, 0, 1, 0},
        {"\x1b[1;5S", 2, 97, 0, 1, 0},
        {"\x1b[15;5~", 2, 98, 0, 1, 0},
        {"\x1b[17;5~", 2, 99, 0, 1, 0},
        {"\x1b[18;5~", 2, 100, 0, 1, 0},
        {"\x1b[19;5~", 2, 101, 0, 1, 0},
        {"\x1b[20;5~", 2, 102, 0, 1, 0},
        {"\x1b[21;5~", 2, 103, 0, 1, 0},
        {"\x1b[20;6~", 2, 102, 1, 1, 0},
        {"\x1b[21;6~", 2, 103, 1, 1, 0},
        {"\x1bh", 2, 35, 0, 0, 1},
        {"\x1bq", 2, 16, 0, 0, 1},
        {"\x1bp", 2, 25, 0, 0, 1},
        {"\x1b"
         "a",
         2, 30, 0, 0, 1},
        {"\x1bl", 2, 38, 0, 0, 1},
        {"\x1bz", 2, 44, 0, 0, 1},
        {"\x1bm", 2, 50, 0, 0, 1},
        {"\x1b[104;3u", 2, 35, 0, 0, 1},
        {"\x1b"
         "1",
         2, 120, 0, 0, 1},
        {"\x1b"
         "9",
         2, 128, 0, 0, 1},
        {"\x1b"
         "0",
         2, 129, 0, 0, 1},
        {"\x1b-", 2, 130, 0, 0, 1},
        {"\x1b=", 2, 131, 0, 0, 1},
        {"\x1b[48;3u", 2, 129, 0, 0, 1},
        {"\x1b[1;2A", 2, 72, 1, 0, 0},
        {"\x1b[1;2B", 2, 80, 1, 0, 0},
        {"\x1b[1;2D", 2, 75, 1, 0, 0},
        {"\x1b[1;2C", 2, 77, 1, 0, 0},
        {"\x1b[1;5D", 2, 115, 0, 1, 0},
        {"\x1b[1;5C", 2, 116, 0, 1, 0},
        {"\x1b[H", 2, 71, 0, 0, 0},
        {"\x1b[1;5H", 2, 119, 0, 1, 0},
        {"\x1b[1;2H", 2, 71, 1, 0, 0},
        {"\x1b[F", 2, 79, 0, 0, 0},
        {"\x1b[1;5F", 2, 117, 0, 1, 0},
        {"\x1b[1;2F", 2, 79, 1, 0, 0},
        {"\x1b[5~", 2, 73, 0, 0, 0},
        {"\x1b[5;5~", 2, 132, 0, 1, 0},
        {"\x1b[5;2~", 2, 73, 1, 0, 0},
        {"\x1b[6~", 2, 81, 0, 0, 0},
        {"\x1b[6;5~", 2, 118, 0, 1, 0},
        {"\x1b[6;2~", 2, 81, 1, 0, 0},
        {"\x1b[2~", 2, 82, 0, 0, 0},
        {"\x1b[2;2~", 2, 82, 1, 0, 0},
        {"\x1b[3~", 2, 83, 0, 0, 0},
        {"\x1b[3;2~", 2, 83, 1, 0, 0},
        {"\x1b[Z", 2, 15, 1, 0, 0},
        {"\x1b[9;2u", 2, 15, 1, 0, 0},
        {"\x1b\r", 1, 13, 1, 0, 0},
        {"\x1b[27;3;13~", 1, 13, 1, 0, 0},
        {"\x1b[27;2;13~", 1, 13, 1, 0, 0},
        {"\x1b[13;2u", 1, 13, 1, 0, 0},
        {"\r", 1, 13, 0, 0, 0},
        {"\x1b[27u", 1, 27, 0, 0, 0},
        {"\x05", 1, 5, 0, 1, 0},
        {"\x1a", 1, 26, 0, 1, 0},
        {"\x7f", 1, 8, 0, 0, 0},
        {"\t", 1, 9, 0, 0, 0},
        {"M", 1, 77, 0, 0, 0},
        {"\x1b[C", 2, 77, 0, 0, 0},
        {"\x1bOP", 2, 59, 0, 0, 0},
        {"\x1b[[E", 2, 63, 0, 0, 0},
    };
    for (const PcCase& c : cases) {
        std::vector<HostKey> keys = decode(c.bytes);
        ASSERT_EQ(keys.size(), 1u) << "bytes \"" << c.bytes << "\" gave " << keysText(keys);
        // The terminal path: decoded key, the terminal stand-ins, PC code.
        auto dk = toKeyCode(terminalStandIn(keys[0]));
        ASSERT_TRUE(dk.has_value()) << "bytes \"" << c.bytes << "\" gave no PC key";
        EXPECT_EQ(int(dk->key.keyString.size()), c.len) << c.bytes;
        EXPECT_EQ(dk->key.code, c.code) << c.bytes;
        EXPECT_EQ(dk->shift, (ShiftState{c.ctrl, c.shift, c.alt})) << c.bytes;
    }
}

}  // namespace
}  // namespace kestra
