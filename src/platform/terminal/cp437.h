// Code page 437, the character set of every byte the program shows, stores
// and prints, and its Unicode counterparts for the terminal and key scripts.
//
// Codes 32..126 are ASCII. The control range has the display glyphs of the
// PC's character generator (1 is U+263A, 127 is U+2302); code 0 shows as a
// blank (U+0020) and code 255 as a no-break space (U+00A0).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestra {

// The Unicode character that shows code page 437 code `code`.
char32_t cp437ToUnicode(uint8_t code);

// The code page 437 code of a Unicode character, or std::nullopt when the
// code page lacks it. U+0020 gives 32 (not 0).
std::optional<uint8_t> unicodeToCp437(char32_t ch);

// Appends the UTF-8 encoding of `ch` (U+0000..U+10FFFF; anything else,
// surrogates included, is written as U+FFFD).
void appendUtf8(std::string& out, char32_t ch);

// Decodes the UTF-8 character that starts at text[pos] and moves pos past
// it. A byte that starts no well-formed character (a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate, a value above
// U+10FFFF) gives std::nullopt, with pos moved past that one byte.
std::optional<char32_t> nextUtf8(std::string_view text, size_t& pos);

// The UTF-8 text that shows the code page 437 bytes `bytes`.
std::string cp437ToUtf8(std::string_view bytes);

}  // namespace kestra
