/*
 * Turns pasted bytes into key presses in one pass: line ends and tabs are matched on the raw
 * bytes, and the rest is decoded as UTF-8 and looked up in code page 437.
 */
#include "platform/terminal/paste_text.h"

#include "platform/terminal/cp437.h"

namespace kestra {

PastedKeys pasteKeys(std::string_view utf8) {
    PastedKeys out;
    out.keys.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char c = utf8[i];
        if (c == '\r' || c == '\n') {
            out.keys.push_back(namedKey(Key::Enter));
            i += c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n' ? 2 : 1;
            continue;
        }
        if (c == '\t') {
            out.keys.push_back(namedKey(Key::Tab));
            ++i;
            continue;
        }
        // Nothing else moves i on this path, so nextUtf8 must advance it even when it returns
        // nothing.
        const std::optional<char32_t> cp = nextUtf8(utf8, i);
        if (!cp) {
            ++out.refused;
            continue;
        }
        if (*cp < 0x20 || *cp == 0x7F || (*cp >= 0x80 && *cp < 0xA0)) continue;  // controls
        const std::optional<uint8_t> code = unicodeToCp437(*cp);
        if (!code) {
            ++out.refused;
            continue;
        }
        out.keys.push_back(charKey(*code));
    }
    return out;
}

}  // namespace kestra
