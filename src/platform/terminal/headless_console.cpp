#include "platform/terminal/headless_console.h"

namespace kestra {

void HeadlessConsole::runDueAction() {
    if (action_ && keys_.size() == actionKeysLeft_) {
        std::function<void()> action = std::move(action_);
        action_ = nullptr;
        action();
    }
}

HostKey HeadlessConsole::readKey() {
    runDueAction();
    if (keys_.empty()) throw ScriptExhausted{};
    HostKey k = keys_.front().key;
    keys_.pop_front();
    return k;
}

std::optional<HostKey> HeadlessConsole::pollKey() {
    runDueAction();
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
