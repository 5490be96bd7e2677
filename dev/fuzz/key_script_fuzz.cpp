// Feeds arbitrary text to the key-script parser: it returns keys or throws
// ScriptError naming a line of the text.
#include <cstdint>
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
        check(keys.size() <= size, "at most one key per byte");
    } catch (const kestra::ScriptError& e) {
        long lines = 1;
        for (char c : text) lines += c == '\n';
        check(e.line >= 1 && e.line <= lines, "error names a line of the text");
    }
    return 0;
}
