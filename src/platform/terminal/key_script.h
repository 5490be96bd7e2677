// The key-script notation shared by the replay tool, the tests and the
// benchmarks: quoted text typed character by character, key names with
// C-/M-/S- prefixes (the names tmux send-keys takes), the mouse and paste
// tokens (Click:R,C, WheelUp:R,C, WheelDown:R,C, Drag:R1,C1-R2,C2,
// Paste:"text"), "!" for an event typed ahead, "#" comments to the end of
// the line.
#pragma once

#include <deque>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/terminal/headless_console.h"

namespace kestra {

struct ScriptError : std::runtime_error {
    int line;
    std::string token;
    ScriptError(int l, std::string t, const std::string& why)
        : std::runtime_error("line " + std::to_string(l) + ": " + why + ": " + t),
          line(l),
          token(std::move(t)) {}
};

// Reads a script as it goes: the events of one token at a time, so that a
// script of any length costs the same memory. Throws ScriptError at the first
// bad token, naming it and its line.
class KeyScriptReader {
  public:
    // A token longer than this is no token of the notation (it is cut there
    // and named as unknown).
    static constexpr size_t MaxTokenBytes = 256;

    explicit KeyScriptReader(std::istream& in);
    // The next event, or nothing at the end of the script.
    std::optional<ScriptKey> next();
    // Reads the rest of the script; the number of script keys (whole
    // tokens: a click or a drag is one) in it.
    size_t validate();

  private:
    int get();
    // The character whose first byte is `first`; nothing for bytes that are
    // not UTF-8.
    std::optional<char32_t> getUtf8(int first);
    // The next character of quoted text as its code page 437 code, or
    // nothing at the closing quote; inside a paste "\n" and a line break
    // are line ends (code 10).
    std::optional<uint8_t> quotedChar(bool paste);
    void readPaste(bool ahead);
    void mouseToken(const std::string& token, bool ahead, int tokenLine);
    void mouseEvents(const std::string& token, bool ahead, int tokenLine);

    std::istream& in_;
    int line_ = 1;
    bool inQuote_ = false;
    bool quoteAhead_ = false;
    int quoteLine_ = 1;
    std::deque<ScriptKey> pending_;  // the rest of one token's events
};

// Parses a whole script; throws ScriptError naming the first bad token and
// its line, so that nothing runs.
std::vector<ScriptKey> parseKeyScript(const std::string& text);

}  // namespace kestra
