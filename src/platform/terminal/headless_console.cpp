#include "platform/terminal/headless_console.h"

namespace kestra {

void HeadlessConsole::runDueAction() {
    if (action_ && keys_.size() == actionKeysLeft_) {
        std::function<void()> action = std::move(action_);
        action_ = nullptr;
        action();
    }
}

InputEvent HeadlessConsole::readEvent() {
    runDueAction();
    if (keys_.empty()) throw ScriptExhausted{};
    InputEvent e = std::move(keys_.front().event);
    keys_.pop_front();
    return e;
}

std::optional<InputEvent> HeadlessConsole::pollEvent() {
    runDueAction();
    // A check without waiting sees only events typed ahead.
    if (keys_.empty() || !keys_.front().typedAhead) return std::nullopt;
    InputEvent e = std::move(keys_.front().event);
    keys_.pop_front();
    return e;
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
