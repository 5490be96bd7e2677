// The code page 437 table and the UTF-8 encoder.
#include "platform/terminal/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace kestra {
namespace {

// Pins single codes to known characters, which the round-trip test cannot do: two swapped table
// entries would still be unique and still convert back.
TEST(Cp437, LandmarkCodes) {
    struct Case {
        uint8_t code;
        char32_t ch;
    };
    // Lookalikes are fixed on purpose: 225 is sharp s (U+00DF), not Greek beta, and 230 the micro
    // sign (U+00B5), not Greek mu. Code 255 is the no-break space, which keeps it distinct from
    // 32.
    const Case cases[] = {
        {0, U' '},        {1, U'\u263A'},   {7, U'\u2022'},   {13, U'\u266A'},  {26, U'\u2192'},
        {31, U'\u25BC'},  {32, U' '},       {65, U'A'},       {126, U'~'},      {127, U'\u2302'},
        {128, U'\u00C7'}, {155, U'\u00A2'}, {158, U'\u20A7'}, {176, U'\u2591'}, {179, U'\u2502'},
        {196, U'\u2500'}, {201, U'\u2554'}, {205, U'\u2550'}, {219, U'\u2588'}, {223, U'\u2580'},
        {224, U'\u03B1'}, {225, U'\u00DF'}, {230, U'\u00B5'}, {249, U'\u2219'}, {250, U'\u00B7'},
        {252, U'\u207F'}, {254, U'\u25A0'}, {255, U'\u00A0'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp437ToUnicode(c.code), c.ch) << "code " << int(c.code);
        // Codes 0 and 32 both give a space, and the way back can name only one of them, 32.
        if (c.code != 0) {
            EXPECT_EQ(unicodeToCp437(c.ch), c.code) << "code " << int(c.code);
        }
    }
}

TEST(Cp437, EveryCodeButZeroHasItsOwnCharacterAndRoundTrips) {
    std::set<char32_t> seen;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int code = 1; code < 256; ++code) {
        char32_t ch = cp437ToUnicode(static_cast<uint8_t>(code));
        EXPECT_TRUE(seen.insert(ch).second) << "code " << code << " repeats a character";
        EXPECT_EQ(unicodeToCp437(ch), code);
        // Nothing the terminal would treat as a control character.
        EXPECT_FALSE(ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) << "code " << code;
    }
}

// U+0000 has no code here although code 0 exists, since that code is shown as a space.
TEST(Cp437, CharactersOutsideTheCodePage) {
    for (char32_t ch : {U'\0', U'\x1B', U'\x7F', U'\u20AC', U'\u00E3', U'\U0001F600', U'\u2603'})
        EXPECT_EQ(unicodeToCp437(ch), std::nullopt) << std::hex << uint32_t(ch);
}

TEST(Cp437, Utf8Encoding) {
    struct Case {
        char32_t ch;
        const char* utf8;
    };
    // The cases sit where the length changes: U+07FF is the last two-byte character, U+0800 the
    // first of three bytes, U+10000 the first of four. A surrogate and a value past U+10FFFF come
    // out as U+FFFD, EF BF BD.
    const Case cases[] = {
        {U'A', "A"},
        {U'\u00E9', "\xC3\xA9"},
        {U'\u07FF', "\xDF\xBF"},
        {U'\u0800', "\xE0\xA0\x80"},
        {U'\u2554', "\xE2\x95\x94"},
        {U'\U00010000', "\xF0\x90\x80\x80"},
        {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
        {char32_t(0xD800), "\xEF\xBF\xBD"},
        {char32_t(0x110000), "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        std::string out;
        appendUtf8(out, c.ch);
        EXPECT_EQ(out, c.utf8) << std::hex << uint32_t(c.ch);
    }
    // The length 5 is given because the text holds a NUL, at which a plain literal would stop; it
    // must come out as a space.
    EXPECT_EQ(cp437ToUtf8(std::string("\xC9\xCD\xBB\0A", 5)), "╔═╗ A");
}

// Well-formed characters decode and move past themselves; every kind of
// malformed byte gives nothing and moves past that byte alone, so the
// next character still decodes.
TEST(Cp437, Utf8Decoding) {
    struct Case {
        std::string text;
        std::optional<char32_t> ch;
        size_t next;
    };
    // Some literals are split because a hex escape takes every hex digit after it, so "\x80A"
    // would be one escape.
    const Case cases[] = {
        {"A", U'A', 1},
        {"\xC3\xA9x", U'\u00E9', 2},
        {"\xE2\x95\x94", U'\u2554', 3},
        {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
        {"\x80"
         "A",
         std::nullopt, 1},  // a stray continuation byte
        {"\xC3"
         "A",
         std::nullopt, 1},                  // cut short
        {"\xE2\x95", std::nullopt, 1},      // cut short by the end
        {"\xC0\x80", std::nullopt, 1},      // overlong NUL
        {"\xE0\x80\xAF", std::nullopt, 1},  // overlong "/"
        {"\xED\xA0\x80", std::nullopt, 1},  // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt, 1},
        {"\xFF", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        size_t pos = 0;
        EXPECT_EQ(nextUtf8(c.text, pos), c.ch) << c.text;
        EXPECT_EQ(pos, c.next) << c.text;
    }
}

}  // namespace
}  // namespace kestra
