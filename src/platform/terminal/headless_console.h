// The console of the tests and the replay tool: input events come from a
// queue (a key script), tones are recorded, nothing is drawn anywhere. When
// the program waits for input and the queue is empty, readEvent() throws
// ScriptExhausted, which the caller turns into the "waiting" end state.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/terminal/console.h"

namespace kestra {

struct ScriptKey {
    InputEvent event;
    bool typedAhead = false;  // "!" in a script: already waiting at a check
    // False for the events of a token after its first one (a click's
    // release, a drag's moves): "unread" counts script keys, and a token is
    // read once its first event is (a click acts on its press).
    bool startsToken = true;
};

struct ScriptExhausted {};

class HeadlessConsole : public Console {
  public:
    explicit HeadlessConsole(bool mono = false) : mono_(mono) {}

    void queue(const std::vector<ScriptKey>& keys) {
        for (const ScriptKey& k : keys) queue(k);
    }
    void queue(const ScriptKey& key) {
        keys_.push_back(key);
        if (key.startsToken) ++queuedTokens_;
    }
    // Events taken from `source` as the program reads them, after the queued
    // ones: a script read as it goes. `total` is how many script keys (whole
    // tokens) it will give.
    void stream(std::function<std::optional<ScriptKey>()> source, size_t total) {
        source_ = std::move(source);
        sourceLeft_ = total;
    }
    size_t unread() const { return queuedTokens_ + sourceLeft_; }
    // Runs `action` once, when the program next reads a key while exactly
    // `keysLeft` keys are still unread: a test changes the world (removes a
    // directory, damages a file) at that point of a script.
    void atKeysLeft(size_t keysLeft, std::function<void()> action) {
        actionKeysLeft_ = keysLeft;
        action_ = std::move(action);
    }
    const std::vector<Tone>& tones() const { return tones_; }
    void clearTones() { tones_.clear(); }
    int presents() const { return presents_; }

    bool monochrome() const override { return mono_; }
    void present(const ScreenView&) override { ++presents_; }
    InputEvent readEvent() override;
    std::optional<InputEvent> pollEvent() override;
    void tone(Tone t) override { tones_.push_back(t); }

  private:
    void runDueAction();
    // The next event is at the front of keys_, unless there is none.
    bool fill();
    // The front event, taken from the queue.
    InputEvent take();
    std::function<std::optional<ScriptKey>()> source_;
    size_t sourceLeft_ = 0;
    bool mono_;
    size_t actionKeysLeft_ = 0;
    std::function<void()> action_;
    std::deque<ScriptKey> keys_;
    size_t queuedTokens_ = 0;  // events in keys_ that end a token
    std::vector<Tone> tones_;
    int presents_ = 0;
};

const char* toneName(Tone t);

}  // namespace kestra
