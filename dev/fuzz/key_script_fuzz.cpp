// Feeds arbitrary text to the key-script parser: it returns events (a few
// per byte at most: a drag across the screen gives 81 from 13 bytes) or
// throws ScriptError naming a line of the text, and the streaming reader's
// check counts its script keys (the events that start a token).
#include <cstdint>
#include <sstream>
#include <string>

#include "check.h"
#include "platform/terminal/key_script.h"

namespace {

using kestra::fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto keys = kestra::parseKeyScript(text);
        check(keys.size() <= 7 * size, "at most a few events per byte");
        size_t tokens = 0;
        for (const kestra::ScriptKey& k : keys) tokens += k.startsToken ? 1 : 0;
        std::istringstream in(text);
        check(kestra::KeyScriptReader(in).validate() == tokens, "the check counts the tokens");
    } catch (const kestra::ScriptError& e) {
        long lines = 1;
        for (char c : text) lines += c == '\n';
        check(e.line >= 1 && e.line <= lines, "error names a line of the text");
    }
    return 0;
}
