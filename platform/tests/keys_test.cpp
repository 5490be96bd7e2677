// Host keys to PC key codes: the shift state is exactly the key's
// modifiers; the terminal's Alt+Enter stands in for Shift+Enter.
#include "platform/keys.h"

#include <gtest/gtest.h>

namespace kestra {
namespace {

// Modifiers can change the code as well as the shift state. Enter stays plain 13 with Shift,
// becomes plain 10 with Ctrl and extended 28 with Alt, so Enter and Shift+Enter differ in the
// shift state alone. BackTab carries no modifier of its own, yet must report Shift.
TEST(Keys, CodesAndShiftStateFollowTheModifiers) {
    struct Case {
        HostKey key;
        KeyCode code;
        // The flags stand in another order than in the key's modifiers: those run shift, ctrl,
        // alt, these ctrl, shift, alt. Shift+Right is therefore {true, false, false} on the key
        // and {0, 1, 0} here; swapping the two orders would exchange Ctrl and Shift.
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
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(d.has_value());
        // The rows have no label, so the key and character numbers identify the one that failed.
        EXPECT_EQ(d->key, c.code) << static_cast<int>(c.key.key) << " " << int(c.key.ch);
        EXPECT_EQ(d->shift, c.state) << static_cast<int>(c.key.key) << " " << int(c.key.ch);
    }
    // Ctrl or Alt alone with a letter gives a code, as the rows for e and h show, but both
    // together give none, so callers must be ready for an empty result.
    EXPECT_FALSE(toKeyCode(charKey('a', {false, true, true})).has_value());
}

TEST(Keys, TheTerminalsAltEnterStandsInForShiftEnter) {
    // The swap happens on the host key, before toKeyCode: the result then converts to plain 13
    // with Shift instead of extended 28 with Alt.
    EXPECT_EQ(terminalStandIn(namedKey(Key::Enter, {false, false, true})),
              namedKey(Key::Enter, {true, false, false}));
    // Nothing else changes, Ctrl+Alt+Enter included.
    for (HostKey k : {namedKey(Key::Enter, {false, true, true}), namedKey(Key::Enter),
                      charKey('x', {false, false, true}), namedKey(Key::F1, {false, false, true})})
        EXPECT_EQ(terminalStandIn(k), k);
}

// Names of the keys as kestra-keys shows them: taken from the code and the
// shift state together, each modifier named once.
TEST(Keys, NamesReadAsTheKeycaps) {
    // Shift comes first in these initialisers, but Ctrl comes first in the names: F9 with both
    // reads Ctrl+Shift+F9.
    const Mods shift{true, false, false}, ctrl{false, true, false}, alt{false, false, true},
        ctrlShift{true, true, false};
    struct Case {
        HostKey key;
        const char* name;
    } cases[] = {
        {namedKey(Key::Home), "Home"},
        {namedKey(Key::F5, ctrl), "Ctrl+F5"},
        {namedKey(Key::F9, ctrlShift), "Ctrl+Shift+F9"},
        {namedKey(Key::F1, shift), "Shift+F1"},
        {namedKey(Key::F10, alt), "Alt+F10"},
        {namedKey(Key::F10), "F10"},
        {charKey('h', alt), "Alt+H"},
        {charKey('q', alt), "Alt+Q"},
        {charKey('m', alt), "Alt+M"},
        {charKey('0', alt), "Alt+0"},
        {charKey('-', alt), "Alt+-"},
        {charKey('=', alt), "Alt+="},
        {charKey('/', alt), "Alt+/"},
        {namedKey(Key::BackTab), "Shift+Tab"},
        {namedKey(Key::Tab, ctrl), "Ctrl+Tab"},
        {namedKey(Key::Up, shift), "Shift+Up"},
        {namedKey(Key::Left, ctrl), "Ctrl+Left"},
        {namedKey(Key::PageUp, ctrl), "Ctrl+PgUp"},
        {namedKey(Key::Delete, alt), "Alt+Del"},
        {namedKey(Key::Insert), "Ins"},
        {namedKey(Key::Enter), "Enter"},
        {terminalStandIn(namedKey(Key::Enter, alt)), "Shift+Enter"},
        {namedKey(Key::Enter, ctrl), "Ctrl+Enter"},
        {namedKey(Key::Backspace), "Backspace"},
        {namedKey(Key::Backspace, alt), "Alt+Backspace"},
        {namedKey(Key::Escape), "Esc"},
        {charKey('a', ctrl), "Ctrl+A"},
        {charKey('z', ctrl), "Ctrl+Z"},
        {charKey('[', ctrl), "Ctrl+["},
        {charKey('2', ctrl), "Ctrl+2"},
        {charKey(' '), "Space"},
        {charKey('M', shift), "M"},
        {charKey('m'), "m"},
        {charKey(130), "\x82"},  // é, by its code page 437 code
    };
    // Each key passes through toKeyCode first, so keyName sees only the code and shift state,
    // never the host key.
    for (const Case& c : cases) {
        std::optional<DosKey> d = toKeyCode(c.key);
        ASSERT_TRUE(d.has_value()) << c.name;
        EXPECT_EQ(keyName(*d), c.name) << "code " << int(d->key.code);
    }
    // Codes no keyboard sends here still get a name.
    EXPECT_EQ(keyName({KeyCode::extendedKey(200), {}}), "scan 200");
    // Ctrl+E gives this same code 5, but with the Ctrl flag set; without the flag the name falls
    // back to the number.
    EXPECT_EQ(keyName({KeyCode::plainKey(5), {}}), "code 5");
}

}  // namespace
}  // namespace kestra
