/*
 * Turns key-script text into the events a terminal would deliver, reading no further than the next
 * event needs. next() is the centre: it hands out what waits in pending_, then goes on with an
 * open quotation, and only then skips blanks and comments and reads a new token. Key names, mouse
 * tokens and pastes put their events into pending_, and the loop comes round to return the first
 * of them. line_ and quoteLine_ serve the error messages, so a character that may be a line break
 * has to be read through get().
 */
#include "platform/terminal/key_script.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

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

// Strips the modifier prefixes first, then tries what is left as "Space", as a key name and last
// as a single character. "C-M-x" sets Ctrl and Alt and leaves "x".
std::optional<HostKey> parseKeyToken(const std::string& token) {
    Mods mods;
    std::string rest = token;
    // Prefixes in any order; a lone "-" or "M--" keeps its last "-".
    while (rest.size() > 2 && rest[1] == '-' &&
           (rest[0] == 'C' || rest[0] == 'M' || rest[0] == 'S')) {
        bool& flag = rest[0] == 'C' ? mods.ctrl : rest[0] == 'M' ? mods.alt : mods.shift;
        // A modifier given twice, as in "C-C-x", makes the whole token unknown.
        if (flag) return std::nullopt;
        flag = true;
        rest = rest.substr(2);
    }
    if (rest == "Space") return charKey(' ', mods);
    auto named = keyNames().find(rest);
    if (named != keyNames().end()) {
        // Shift+Tab is its own key name.
        if (named->second == Key::Tab && mods.shift) {
            // BackTab already means Shift+Tab, so the flag is cleared and "S-Tab" yields the same
            // HostKey as "BTab".
            mods.shift = false;
            return namedKey(Key::BackTab, mods);
        }
        return namedKey(named->second, mods);
    }
    if (rest.size() == 1) {
        unsigned char c = static_cast<unsigned char>(rest[0]);
        if (std::isalnum(c) || c == '-' || c == '=') {
            // A HostKey holds letters in lower case under Ctrl or Alt, so "M-A" equals "M-a"; the
            // capital does not add Shift.
            if ((mods.ctrl || mods.alt) && std::isupper(c))
                c = static_cast<unsigned char>(std::tolower(c));
            return charKey(c, mods);
        }
    }
    return std::nullopt;
}

// A key event, made in place: a temporary ScriptKey copied in leads GCC 12
// to warn, wrongly, of an uninitialised string in the variant.
void addKey(std::deque<ScriptKey>& keys, const HostKey& key, bool ahead) {
    ScriptKey& k = keys.emplace_back();
    k.event.emplace<HostKey>(key);
    k.typedAhead = ahead;
}

void addMouse(std::deque<ScriptKey>& keys, MouseEvent::Kind kind, int row, int col, bool ahead) {
    ScriptKey& k = keys.emplace_back();
    k.event.emplace<MouseEvent>(MouseEvent{kind, row, col, {}});
    k.typedAhead = ahead;
}

// "R,C" with R a screen row and C a screen column, counted from 1.
bool parseCell(std::string_view text, int& row, int& col) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos) return false;
    auto number = [](std::string_view digits, int max, int& out) {
        // Two digits at most keep v below 100, so it cannot overflow, and "007" is refused.
        if (digits.empty() || digits.size() > 2) return false;
        int v = 0;
        for (char d : digits) {
            if (d < '0' || d > '9') return false;
            v = v * 10 + (d - '0');
        }
        out = v;
        return v >= 1 && v <= max;
    };
    return number(text.substr(0, comma), ScreenRows, row) &&
           number(text.substr(comma + 1), ScreenCols, col);
}

// EOF does not count as blank, so loops that stop at a blank must test for it as well.
bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

// Only a reference is kept, so the stream must outlive the reader.
KeyScriptReader::KeyScriptReader(std::istream& in) : in_(in) {}

int KeyScriptReader::get() {
    const int c = in_.get();
    if (c == '\n') ++line_;
    return c;
}

std::optional<char32_t> KeyScriptReader::getUtf8(int first) {
    char bytes[4] = {static_cast<char>(first)};
    const uint8_t b = static_cast<uint8_t>(first);
    // The first byte fixes the length: 0xE2 asks for three bytes. A byte that cannot start a
    // character is passed on alone.
    const size_t len = b < 0x80                 ? 1
                       : b >= 0xC2 && b <= 0xDF ? 2
                       : b >= 0xE0 && b <= 0xEF ? 3
                       : b >= 0xF0 && b <= 0xF4 ? 4
                                                : 1;
    size_t have = 1;
    // Stops before a byte that continues nothing, so a cut-off character does not swallow the
    // quote or line break after it. Bypassing get() keeps line_ right, as a continuation byte is
    // never a line break.
    while (have < len && (in_.peek() & 0xC0) == 0x80 && in_.peek() != EOF)
        bytes[have++] = static_cast<char>(in_.get());
    size_t pos = 0;
    std::optional<char32_t> cp = nextUtf8(std::string_view(bytes, have), pos);
    if (!cp || pos != have) return std::nullopt;
    return cp;
}

std::optional<uint8_t> KeyScriptReader::quotedChar(bool paste) {
    for (;;) {
        const int c = get();
        // Names the line of the opening quote, because the end of the script does not tell where
        // the quotation began.
        if (c == EOF) throw ScriptError(quoteLine_, "\"", "unterminated quoted text");
        if (c == '"') return std::nullopt;
        if (c == '\\') {
            // The backslash goes only where it escapes something; in typed text "\n" stays two
            // characters, while in a paste it is a line end.
            const int n = in_.peek();
            if (n == '"' || n == '\\') return static_cast<uint8_t>(get());
            if (paste && n == 'n') {
                get();
                return uint8_t{'\n'};
            }
        }
        if (paste && c == '\n') return uint8_t{'\n'};
        const std::optional<char32_t> cp = getUtf8(c);
        const std::optional<uint8_t> code = cp ? unicodeToCp437(*cp) : std::nullopt;
        // A code exists only when cp does, so *cp can be read here. Character 0 is refused
        // whatever the table gives for it.
        if (!code || *cp == 0) {
            std::string bad;
            appendUtf8(bad, cp.value_or(0xFFFD));
            throw ScriptError(line_, bad, "character not in code page 437");
        }
        return code;
    }
}

void KeyScriptReader::readPaste(bool ahead) {
    quoteLine_ = line_;
    std::string text;
    // The text passes through the code page and back to UTF-8, so a paste is held to the same
    // characters as typed text. Code 10 skips the way back because it means a line end here.
    while (std::optional<uint8_t> code = quotedChar(true)) {
        if (*code == '\n')
            text += '\n';
        else
            appendUtf8(text, cp437ToUnicode(*code));
    }
    // The whole text is one event, and Paste:"" still queues one, with empty text.
    ScriptKey& k = pending_.emplace_back();
    k.event.emplace<PasteEvent>(PasteEvent{std::move(text)});
    k.typedAhead = ahead;
}

void KeyScriptReader::mouseToken(const std::string& token, bool ahead, int tokenLine) {
    const size_t first = pending_.size();
    mouseEvents(token, ahead, tokenLine);
    // One script key: read once its first event is.
    for (size_t i = first + 1; i < pending_.size(); ++i) pending_[i].startsToken = false;
}

void KeyScriptReader::mouseEvents(const std::string& token, bool ahead, int tokenLine) {
    using Kind = MouseEvent::Kind;
    const auto bad = [&]() {
        return ScriptError(tokenLine, (ahead ? "!" : "") + token, "unknown token");
    };
    // The caller sends only tokens that contain a colon, so the text after it can be taken without
    // a test.
    const size_t colon = token.find(':');
    const std::string name = token.substr(0, colon);
    const std::string_view where = std::string_view(token).substr(colon + 1);
    int row = 0, col = 0;
    if (name == "Click" || name == "WheelUp" || name == "WheelDown") {
        if (!parseCell(where, row, col)) throw bad();
        if (name == "Click") {
            addMouse(pending_, Kind::Press, row, col, ahead);
            addMouse(pending_, Kind::Release, row, col, ahead);
        } else {
            addMouse(pending_, name == "WheelUp" ? Kind::WheelUp : Kind::WheelDown, row, col,
                     ahead);
        }
        return;
    }
    if (name != "Drag") throw bad();
    const size_t dash = where.find('-');
    int row2 = 0, col2 = 0;
    if (dash == std::string_view::npos || !parseCell(where.substr(0, dash), row, col) ||
        !parseCell(where.substr(dash + 1), row2, col2))
        throw bad();
    // Pressed on the first cell, moved through the cells between (one
    // report per cell along the longer side, as a terminal reports a
    // steady move), released on the last.
    addMouse(pending_, Kind::Press, row, col, ahead);
    // The longer side sets the number of moves. When both cells are the same it is 0, so the loop
    // and its division by steps are skipped and only press and release remain.
    const int steps = std::max(std::abs(row2 - row), std::abs(col2 - col));
    for (int i = 1; i <= steps; ++i) {
        // Rounds to the nearest cell; the added half takes the sign of the direction because
        // integer division cuts towards zero. Drag:1,1-2,4 has 3 steps and moves through 1,2 then
        // 2,3 then 2,4, so the last move is on the release cell.
        const int r = row + ((row2 - row) * i * 2 + (row2 >= row ? steps : -steps)) / (2 * steps);
        const int c = col + ((col2 - col) * i * 2 + (col2 >= col ? steps : -steps)) / (2 * steps);
        addMouse(pending_, Kind::Drag, r, c, ahead);
    }
    addMouse(pending_, Kind::Release, row2, col2, ahead);
}

std::optional<ScriptKey> KeyScriptReader::next() {
    for (;;) {
        if (!pending_.empty()) {
            ScriptKey k = std::move(pending_.front());
            pending_.pop_front();
            return k;
        }
        // The open quotation is kept in members between calls, so a long text is queued one
        // character at a time.
        if (inQuote_) {
            if (std::optional<uint8_t> code = quotedChar(false)) {
                addKey(pending_, charKey(*code), quoteAhead_);
                continue;
            }
            inQuote_ = false;
            continue;
        }
        int c = get();
        if (c == EOF) return std::nullopt;
        if (isBlank(c)) continue;
        // A "#" starts a comment only where a token could start; inside a token it is part of that
        // token.
        if (c == '#') {
            while (c != EOF && c != '\n') c = get();
            continue;
        }
        bool ahead = false;
        if (c == '!') {
            ahead = true;
            if (in_.peek() == EOF || isBlank(in_.peek()))
                throw ScriptError(line_, "!", "unknown token");
            c = get();
        }
        if (c == '"') {
            inQuote_ = true;
            quoteAhead_ = ahead;
            quoteLine_ = line_;
            continue;
        }
        const int tokenLine = line_;
        std::string token(1, static_cast<char>(c));
        while (in_.peek() != EOF && !isBlank(in_.peek())) {
            token += static_cast<char>(get());
            // Has to be caught before the quote is added, since the pasted text may hold blanks
            // that would end the token. Clearing the token tells the code below that the paste is
            // already queued.
            if (token == "Paste:" && in_.peek() == '"') {
                get();
                readPaste(ahead);
                token.clear();
                break;
            }
            if (token.size() > MaxTokenBytes) break;
        }
        if (token.empty()) continue;  // a paste
        // No key name holds a colon, so such a token is a mouse token or an error that
        // mouseEvents() throws, as for Paste: without a quote.
        if (token.find(':') != std::string::npos) {
            mouseToken(token, ahead, tokenLine);
            continue;
        }
        std::optional<HostKey> key = parseKeyToken(token);
        if (!key) throw ScriptError(tokenLine, (ahead ? "!" : "") + token, "unknown token");
        addKey(pending_, *key, ahead);
    }
}

// Uses up the stream while counting, so a script to be played afterwards needs a fresh reader.
// Drag:1,1-1,3 queues four events but adds 1.
size_t KeyScriptReader::validate() {
    size_t keys = 0;
    while (std::optional<ScriptKey> k = next()) keys += k->startsToken ? 1 : 0;
    return keys;
}

// Keeps all events in memory, and a bad token anywhere throws before the caller gets the first
// one.
std::vector<ScriptKey> parseKeyScript(const std::string& text) {
    std::istringstream in(text);
    KeyScriptReader reader(in);
    std::vector<ScriptKey> keys;
    while (std::optional<ScriptKey> k = reader.next()) keys.push_back(std::move(*k));
    return keys;
}

}  // namespace kestra
