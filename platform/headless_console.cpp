#include "platform/headless_console.h"

namespace kestra {

HostKey HeadlessConsole::readKey() {
    if (keys_.empty()) throw ScriptExhausted{};
    HostKey k = keys_.front().key;
    keys_.pop_front();
    return k;
}

std::optional<HostKey> HeadlessConsole::pollKey() {
    // A check without waiting sees only keys typed ahead.
    if (keys_.empty() || !keys_.front().typedAhead) return std::nullopt;
    HostKey k = keys_.front().key;
    keys_.pop_front();
    return k;
}

const char* toneName(Tone t) {
    switch (t) {
        case Tone::Error:
            return "error";
        case Tone::Pickup:
            return "pickup";
        case Tone::Alert:
            return "alert";
    }
    return "?";
}

}  // namespace kestra
