/*
 * Serves scripted events from a queue, pulling one more from the optional source only when the
 * queue is empty. Both reads run a due action first, then fill, then take the front.
 */
#include "platform/terminal/headless_console.h"

namespace kestra {

void HeadlessConsole::runDueAction() {
    if (action_ && unread() == actionKeysLeft_) {
        // Disarmed before the call, so the action can arm another through atKeysLeft() without
        // losing it.
        std::function<void()> action = std::move(action_);
        action_ = nullptr;
        action();
    }
}

bool HeadlessConsole::fill() {
    if (!keys_.empty()) return true;
    if (!source_) return false;
    std::optional<ScriptKey> k = source_();
    if (!k) {
        source_ = nullptr;
        sourceLeft_ = 0;
        return false;
    }
    // The token moves from source to queue, leaving unread() unchanged: 0 + 3 becomes 1 + 2.
    if (k->startsToken && sourceLeft_ > 0) --sourceLeft_;
    queue(*k);
    return true;
}

InputEvent HeadlessConsole::readEvent() {
    runDueAction();
    if (!fill()) throw ScriptExhausted{};
    return take();
}

std::optional<InputEvent> HeadlessConsole::pollEvent() {
    runDueAction();
    // A check without waiting sees only events typed ahead.
    if (!fill() || !keys_.front().typedAhead) return std::nullopt;
    return take();
}

// Needs a non-empty queue, so callers go through fill() first.
InputEvent HeadlessConsole::take() {
    if (keys_.front().startsToken) --queuedTokens_;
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
