// The code page 437 table and UTF-8 encoding.
#include "platform/terminal/cp437.h"

namespace kestra {

namespace {

// Codes 0..31, then 127..255; the ASCII range is the identity.
constexpr char32_t low[32] = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};
// Indexed by code - 127, so 129 entries reach code 255: Ç, code 128, is high[1]. Order matters,
// because the reverse lookup searches this same table.
constexpr char32_t high[129] = {
    U'⌂', U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',      U'ê', U'ë', U'è', U'ï', U'î', U'ì',
    U'Ä', U'Å', U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û',      U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£',
    U'¥', U'₧', U'ƒ', U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ',      U'ª', U'º', U'¿', U'⌐', U'¬', U'½',
    U'¼', U'¡', U'«', U'»', U'░', U'▒', U'▓', U'│', U'┤',      U'╡', U'╢', U'╖', U'╕', U'╣', U'║',
    U'╗', U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├',      U'─', U'┼', U'╞', U'╟', U'╚', U'╔',
    U'╩', U'╦', U'╠', U'═', U'╬', U'╧', U'╨', U'╤', U'╥',      U'╙', U'╘', U'╒', U'╓', U'╫', U'╪',
    U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀', U'α', U'ß',      U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ',
    U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩', U'≡',      U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷',
    U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

}  // namespace

char32_t cp437ToUnicode(uint8_t code) {
    if (code < 32) return low[code];
    if (code < 127) return code;
    return high[code - 127];
}

// Inverts cp437ToUnicode by searching its two tables, so a changed glyph there changes both
// directions. Control characters such as U+000A or U+007F are in neither table and give
// std::nullopt; only their display glyphs map to those codes.
std::optional<uint8_t> unicodeToCp437(char32_t ch) {
    if (ch >= 32 && ch < 127) return static_cast<uint8_t>(ch);
    // Code 0 also shows as a blank, but a typed blank is code 32 (handled above).
    for (int c = 1; c < 32; ++c)
        if (low[c] == ch) return static_cast<uint8_t>(c);
    for (int c = 127; c < 256; ++c)
        if (high[c - 127] == ch) return static_cast<uint8_t>(c);
    return std::nullopt;
}

void appendUtf8(std::string& out, char32_t ch) {
    // The replacement happens before the length is chosen, so a bad value comes out as the three
    // bytes of U+FFFD.
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
    auto put = [&](uint32_t b) { out.push_back(static_cast<char>(b)); };
    if (ch < 0x80) {
        put(ch);
    } else if (ch < 0x800) {
        // For example é, U+00E9, becomes C3 A9: the top bits give 3, the low six give 0x29.
        put(0xC0 | (ch >> 6));
        put(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        put(0xE0 | (ch >> 12));
        put(0x80 | ((ch >> 6) & 0x3F));
        put(0x80 | (ch & 0x3F));
    } else {
        put(0xF0 | (ch >> 18));
        put(0x80 | ((ch >> 12) & 0x3F));
        put(0x80 | ((ch >> 6) & 0x3F));
        put(0x80 | (ch & 0x3F));
    }
}

std::optional<char32_t> nextUtf8(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // Read without a bounds check, so the caller must ensure pos < text.size().
    const unsigned char lead = byte(pos++);
    if (lead < 0x80) return lead;
    // The continuation bytes a lead byte announces, and the smallest value
    // such a sequence may carry (anything less is an overlong form).
    int extra = 0;
    char32_t least = 0;
    // C0 and C1 could only start overlong forms, and leads above F4 only values past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, least = 0x10000;
    } else {
        return std::nullopt;
    }
    // The mask keeps the lead's payload: five, four or three bits for one, two or three
    // continuation bytes. E2 98 BA gives 2, then 0x98, then 0x263A.
    char32_t cp = lead & (0x3F >> extra);
    // Scans ahead on a copy; pos moves only on success, so after a failure decoding resumes right
    // behind the lead byte.
    size_t at = pos;
    for (int k = 0; k < extra; ++k, ++at) {
        if (at >= text.size() || (byte(at) & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (byte(at) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    pos = at;
    return cp;
}

std::string cp437ToUtf8(std::string_view bytes) {
    std::string out;
    // Only a lower bound, as a glyph outside ASCII takes two or three bytes.
    out.reserve(bytes.size());
    for (char b : bytes) appendUtf8(out, cp437ToUnicode(static_cast<uint8_t>(b)));
    return out;
}

}  // namespace kestra
