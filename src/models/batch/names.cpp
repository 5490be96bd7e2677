// The names of the copies a batch fill saves.
#include "models/batch/names.h"

#include <array>

#include "platform/dos/dos.h"
#include "platform/terminal/cp437.h"

namespace kestra {

namespace {

// The plain letters of the accented letters of code page 437, codes 128
// to 165 ("" for the signs among them).
constexpr uint8_t FirstAccented = 128;
// Indexed by code minus FirstAccented: code 130 takes entry 2, "E". An entry may hold two letters,
// so one character can lengthen a name by two.
constexpr std::array<const char*, 38> PlainLetters{
    "C", "U", "E", "A", "A", "A", "A", "C", "E", "E", "E", "I", "I", "I", "A", "A", "E", "AE", "AE",
    "O", "O", "O", "U", "U", "Y", "O", "U", "",  "",  "",  "",  "F", "A", "I", "O", "U", "N",  "N"};
constexpr uint8_t SharpS = 225;
constexpr int MinNumberDigits = 4;

// What a character of the value becomes in a name, or "" when it is none
// of it.
std::string nameChars(uint8_t c) {
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 'A'));
    if (c >= FirstAccented && c < FirstAccented + PlainLetters.size())
        return PlainLetters[c - FirstAccented];
    if (c == SharpS) return "SS";
    // The full stop is excluded separately because it parts the base name from the extension in an
    // 8.3 name.
    if (c < FirstAccented && c != '.' && !dosname::illegalChar(c))
        return std::string(1, static_cast<char>(c));
    return "";
}

}  // namespace

std::string baseNameFrom(std::string_view value) {
    std::string name;
    bool gap = false;
    for (char c : value) {
        const std::string kept = nameChars(static_cast<uint8_t>(c));
        if (kept.empty()) {
            gap = true;
            continue;
        }
        // The "_" is written only once another kept character follows, so dropped characters at
        // either end leave none: ".Jo..Li." gives "JO_LI".
        if (gap && !name.empty()) name += '_';
        gap = false;
        name += kept;
        if (name.size() >= dosname::MaxBaseLength) break;
    }
    // The last step can overshoot, as "_" and "SS" add three characters at once. The cut may then
    // expose a "_" at the end: "ABCDEFG.H" is cut to "ABCDEFG_" and ends as "ABCDEFG".
    name.resize(std::min(name.size(), dosname::MaxBaseLength));
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

std::string numberedBaseName(const std::string& masterBaseName, size_t number, size_t total) {
    const size_t digits =
        std::max(static_cast<size_t>(MinNumberDigits), std::to_string(total).size());
    std::string n = std::to_string(number);
    // The comparison keeps the unsigned subtraction from wrapping when the number is already wide
    // enough.
    n.insert(0, digits > n.size() ? digits - n.size() : 0, '0');
    const size_t room = dosname::MaxBaseLength > n.size() ? dosname::MaxBaseLength - n.size() : 0;
    return baseNameFrom(masterBaseName).substr(0, room) + n;
}

std::string nameText(std::string_view utf8) {
    std::string out;
    for (size_t pos = 0; pos < utf8.size();) {
        // Bad encoding is skipped, not reported as in fieldValue; the loop relies on nextUtf8
        // moving `pos` on even then.
        const std::optional<char32_t> ch = nextUtf8(utf8, pos);
        const std::optional<uint8_t> code = ch ? unicodeToCp437(*ch) : std::nullopt;
        if (code) out += static_cast<char>(*code);
    }
    return out;
}

std::string copyBaseName(std::string_view masterStem, const std::string* nameValue, size_t number,
                         size_t total) {
    // An unusable value does not fall back to a number, and equal values give equal names, so the
    // caller has to deal with both.
    if (nameValue != nullptr) return baseNameFrom(nameText(*nameValue));
    return numberedBaseName(nameText(masterStem), number, total);
}

}  // namespace kestra
