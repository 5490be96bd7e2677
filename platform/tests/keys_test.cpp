// Host keys to PC key codes: the shift state is exactly the key's
// modifiers; the terminal's Alt+Enter stands in for Shift+Enter.
#include "platform/keys.h"

#include <gtest/gtest.h>

namespace kestra {
namespace {

TEST(Keys, CodesAndShiftStateFollowTheModifiers) {
    struct Case {
        HostKey key;
        KeyCode code;
        ShiftState state;
    } cases[] = {
        {namedKey(Key::Enter), KeyCode::plainKey(13), {}},
        {namedKey(Key::Enter, {true, false, false}), KeyCode::plainKey(13), {0, 1, 0}},
        {namedKey(Key::Enter, {false, false, true}), KeyCode::extendedKey(28), {0, 0, 1}},
        {namedKey(Key::Enter, {false, true, false}), KeyCode::plainKey(10), {1, 0, 0}},
        {namedKey(Key::F9, {true, true, false}), KeyCode::extendedKey(102), {1, 1, 0}},
        {namedKey(Key::Right, {true, false, false}), KeyCode::extendedKey(77), {0, 1, 0}},
        {namedKey(Key::Right, {false, true, false}), KeyCode::extendedKey(116), {1, 0, 0}},
        {charKey('h', {false, false, true}), KeyCode::extendedKey(35), {0, 0, 1}},
        {charKey('0', {false, false, true}), KeyCode::extendedKey(129), {0, 0, 1}},
        {charKey('e', {false, true, false}), KeyCode::plainKey(5), {1, 0, 0}},
        {namedKey(Key::BackTab), KeyCode::extendedKey(15), {0, 1, 0}},
    };
    for (const Case& c : cases) {
        std::optional<DosKey> d = toKeyCode(c.key);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->key, c.code) << static_cast<int>(c.key.key) << " " << int(c.key.ch);
        EXPECT_EQ(d->shift, c.state) << static_cast<int>(c.key.key) << " " << int(c.key.ch);
    }
    EXPECT_FALSE(toKeyCode(charKey('a', {false, true, true})).has_value());
}

TEST(Keys, TheTerminalsAltEnterStandsInForShiftEnter) {
    EXPECT_EQ(terminalStandIn(namedKey(Key::Enter, {false, false, true})),
              namedKey(Key::Enter, {true, false, false}));
    // Nothing else changes, Ctrl+Alt+Enter included.
    for (HostKey k : {namedKey(Key::Enter, {false, true, true}), namedKey(Key::Enter),
                      charKey('x', {false, false, true}), namedKey(Key::F1, {false, false, true})})
        EXPECT_EQ(terminalStandIn(k), k);
}

}  // namespace
}  // namespace kestra
