#include "platform/terminal/key_script.h"

#include <cctype>
#include <map>

#include "platform/terminal/cp437.h"

namespace kestra {

namespace {

const std::map<std::string, Key>& keyNames() {
    static const std::map<std::string, Key> names = {
        {"Enter", Key::Enter},
        {"Escape", Key::Escape},
        {"Tab", Key::Tab},
        {"BTab", Key::BackTab},
        {"BSpace", Key::Backspace},
        {"Up", Key::Up},
        {"Down", Key::Down},
        {"Left", Key::Left},
        {"Right", Key::Right},
        {"Home", Key::Home},
        {"End", Key::End},
        {"PPage", Key::PageUp},
        {"PageUp", Key::PageUp},
        {"PgUp", Key::PageUp},
        {"NPage", Key::PageDown},
        {"PageDown", Key::PageDown},
        {"PgDn", Key::PageDown},
        {"IC", Key::Insert},
        {"Insert", Key::Insert},
        {"DC", Key::Delete},
        {"Delete", Key::Delete},
        {"F1", Key::F1},
        {"F2", Key::F2},
        {"F3", Key::F3},
        {"F4", Key::F4},
        {"F5", Key::F5},
        {"F6", Key::F6},
        {"F7", Key::F7},
        {"F8", Key::F8},
        {"F9", Key::F9},
        {"F10", Key::F10},
    };
    return names;
}

std::optional<HostKey> parseKeyToken(const std::string& token) {
    Mods mods;
    std::string rest = token;
    // Prefixes in any order; a lone "-" or "M--" keeps its last "-".
    while (rest.size() > 2 && rest[1] == '-' &&
           (rest[0] == 'C' || rest[0] == 'M' || rest[0] == 'S')) {
        bool& flag = rest[0] == 'C' ? mods.ctrl : rest[0] == 'M' ? mods.alt : mods.shift;
        if (flag) return std::nullopt;
        flag = true;
        rest = rest.substr(2);
    }
    if (rest == "Space") return charKey(' ', mods);
    auto named = keyNames().find(rest);
    if (named != keyNames().end()) {
        // Shift+Tab is its own key name.
        if (named->second == Key::Tab && mods.shift) {
            mods.shift = false;
            return namedKey(Key::BackTab, mods);
        }
        return namedKey(named->second, mods);
    }
    if (rest.size() == 1) {
        unsigned char c = static_cast<unsigned char>(rest[0]);
        if (std::isalnum(c) || c == '-' || c == '=') {
            if ((mods.ctrl || mods.alt) && std::isupper(c))
                c = static_cast<unsigned char>(std::tolower(c));
            return charKey(c, mods);
        }
    }
    return std::nullopt;
}

// Appends a key event. The event is made in place in the vector: a
// temporary ScriptKey copied in leads GCC 12 to warn, wrongly, of an
// uninitialised string in the variant.
void addKey(std::vector<ScriptKey>& keys, const HostKey& key, bool ahead) {
    ScriptKey& k = keys.emplace_back();
    k.event.emplace<HostKey>(key);
    k.typedAhead = ahead;
}

}  // namespace

std::vector<ScriptKey> parseKeyScript(const std::string& text) {
    std::vector<ScriptKey> keys;
    int line = 1;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        bool ahead = false;
        if (c == '!') {
            ahead = true;
            ++i;
            if (i >= text.size() || std::isspace(static_cast<unsigned char>(text[i])))
                throw ScriptError(line, "!", "unknown token");
        }
        if (text[i] == '"') {
            int startLine = line;
            ++i;
            bool closed = false;
            while (i < text.size()) {
                char q = text[i];
                if (q == '"') {
                    ++i;
                    closed = true;
                    break;
                }
                if (q == '\\' && i + 1 < text.size() &&
                    (text[i + 1] == '"' || text[i + 1] == '\\')) {
                    addKey(keys, charKey(static_cast<uint8_t>(text[i + 1])), ahead);
                    i += 2;
                    continue;
                }
                if (q == '\n') ++line;
                char32_t cp = nextUtf8(text, i).value_or(0xFFFD);
                std::optional<uint8_t> code = unicodeToCp437(cp);
                if (!code || cp == 0) {
                    std::string bad;
                    appendUtf8(bad, cp);
                    throw ScriptError(line, bad, "character not in code page 437");
                }
                addKey(keys, charKey(*code), ahead);
            }
            if (!closed) throw ScriptError(startLine, "\"", "unterminated quoted text");
            continue;
        }
        size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::string token = text.substr(start, i - start);
        std::optional<HostKey> key = parseKeyToken(token);
        if (!key) throw ScriptError(line, (ahead ? "!" : "") + token, "unknown token");
        addKey(keys, *key, ahead);
    }
    return keys;
}

}  // namespace kestra
