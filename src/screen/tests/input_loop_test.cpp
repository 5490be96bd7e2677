// The one input loop and screens as coroutines: keys reach the screen that
// waits, a screen awaiting another gets its result, events a key wait has
// no use for are passed over without a tone (a paste is typed), failures and the end of the
// script come out of the loop, and typed-ahead keys stay for the check.
#include "screen/input_loop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/terminal/headless_console.h"
#include "platform/terminal/key_script.h"

namespace kestra {
namespace {

struct InputLoop : ::testing::Test {
    HeadlessConsole console;
    Screen s{console};
    void keys(const std::string& script) { console.queue(parseKeyScript(script)); }
};

// A screen that reads keys up to Enter and gives back the plain ones.
Task<std::string> lineUpToEnter(Screen& s) {
    std::string typed;
    for (;;) {
        const KeyCode k = co_await s.nextKey();
        if (k.isPlain(Ascii::Enter)) co_return typed;
        if (!k.extended()) typed += static_cast<char>(k.code);
    }
}

// A screen that opens two others in turn, as a menu opens its modes.
Task<std::string> twoLines(Screen& s) {
    std::string first = co_await lineUpToEnter(s);
    std::string second = co_await lineUpToEnter(s);
    co_return first + "|" + second;
}

TEST_F(InputLoop, KeysGoToTheScreenThatWaitsAndResultsComeBackUp) {
    keys("\"ab\" Left Enter \"c\" Enter \"z\"");
    EXPECT_EQ(runScreens(s, twoLines(s)), "ab|c");
    EXPECT_EQ(console.unread(), 1u);
}

TEST_F(InputLoop, APasteIsTypedAndOtherEventsArePassedOverWithoutATone) {
    console.queue(ScriptKey{PasteEvent{"pa"}});
    console.queue(ScriptKey{ResizeEvent{}});
    console.queue(ScriptKey{MouseEvent{MouseEvent::Kind::Press, 3, 4}});
    keys("\"x\" Enter");
    EXPECT_EQ(runScreens(s, lineUpToEnter(s)), "pax");
    EXPECT_TRUE(console.tones().empty());
}

Task<int> failsAfterAKey(Screen& s) {
    co_await s.nextKey();
    throw std::runtime_error("failed");
}

Task<int> catchesTheFailure(Screen& s) {
    try {
        co_return co_await failsAfterAKey(s);
    } catch (const std::runtime_error&) {
        co_return -1;
    }
}

TEST_F(InputLoop, AFailureTravelsToTheAwaitingScreenOrOutOfTheLoop) {
    keys("a b");
    EXPECT_EQ(runScreens(s, catchesTheFailure(s)), -1);
    EXPECT_THROW(runScreens(s, failsAfterAKey(s)), std::runtime_error);
}

TEST_F(InputLoop, TheEndOfTheScriptEndsTheLoopAndTheNextRunStartsClean) {
    keys("\"a\"");
    EXPECT_THROW(runScreens(s, lineUpToEnter(s)), ScriptExhausted);
    EXPECT_FALSE(s.screenWaiting());
    keys("\"b\" Enter");
    EXPECT_EQ(runScreens(s, lineUpToEnter(s)), "b");
}

// The print engine's check between cells: it takes only a key typed ahead
// and leaves the rest for the next key wait.
Task<std::string> checksThenWaits(Screen& s) {
    std::string seen;
    if (std::optional<KeyCode> k = s.checkKey()) seen += static_cast<char>(k->code);
    if (std::optional<KeyCode> k = s.checkKey()) seen += static_cast<char>(k->code);
    seen += static_cast<char>((co_await s.nextKey()).code);
    co_return seen;
}

TEST_F(InputLoop, AKeyCheckTakesOnlyKeysTypedAhead) {
    keys("!\"p\" \"q\"");
    EXPECT_EQ(runScreens(s, checksThenWaits(s)), "pq");
}

}  // namespace
}  // namespace kestra
