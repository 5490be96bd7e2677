// The key-script notation shared by the replay tool, the tests and the
// benchmarks: quoted text typed character by character, key names with
// C-/M-/S- prefixes (the names tmux send-keys takes), "!" for a key typed
// ahead, "#" comments to the end of the line.
#pragma once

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

// Parses a whole script; throws ScriptError naming the first bad token and
// its line, so that nothing runs.
std::vector<ScriptKey> parseKeyScript(const std::string& text);

}  // namespace kestra
