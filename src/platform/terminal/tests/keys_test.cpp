// Host keys to PC key codes: the shift state is exactly the key's
// modifiers; the terminal's Alt+Enter stands in for Shift+Enter.
#include "platform/terminal/keys.h"

#include <gtest/gtest.h>

namespace kestra {
namespace {

// Checks how host keys become PC key codes, shift states and readable names. Each test walks its
// own table: a host key goes through toKeyCode, after terminalStandIn where a substitute key is
// tested, and the code and shift state that come out are compared with the row, or turned into a
// name by keyName first. toKeyCode returns an optional, so each loop asserts that it holds a value
// before reading it. The tables share no state, so a row can be added to one without touching the
// others.
TEST(Keys, CodesAndShiftStateFollowTheModifiers) {
    struct Case {
        // The key brings its own modifiers, in the order shift, Ctrl, Alt. BackTab is given none
        // and must still come out with shift set, because the key itself is the shifted Tab.
        HostKey key;
        KeyCode code;
        // The order here is Ctrl, shift, Alt, unlike the modifiers of the key. Enter with {true,
        // false, false} is Shift+Enter and must give {0, 1, 0}, so the two lists cannot be copied
        // from one another.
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
        // The row has no name, so the key's number and its character code are printed to tell
        // which case failed.
        EXPECT_EQ(d->key, c.code) << static_cast<int>(c.key.key) << " " << int(c.key.ch);
        EXPECT_EQ(d->shift, c.state) << static_cast<int>(c.key.key) << " " << int(c.key.ch);
    }
    // Ctrl and Alt together on a letter give no code at all, rather than falling back to the Ctrl
    // or the Alt code.
    EXPECT_FALSE(toKeyCode(charKey('a', {false, true, true})).has_value());
}

TEST(Keys, TheTerminalsSecondKeys) {
    const Mods alt{false, false, true}, ctrl{false, true, false}, shift{true, false, false},
        ctrlShift{true, true, false};
    struct Case {
        HostKey key;
        // Kept apart from the final code, so that a failure shows which step went wrong: the
        // substitution or the conversion to a PC code.
        HostKey standsFor;
        KeyCode code;
        ShiftState state;
    };
    const Case cases[] = {
        {namedKey(Key::Enter, alt), namedKey(Key::Enter, shift), KeyCode::plainKey(13), {0, 1, 0}},
        {charKey('n', ctrl), namedKey(Key::Insert, shift), KeyCode::extendedKey(82), {0, 1, 0}},
        {charKey('r', ctrl), namedKey(Key::Delete, shift), KeyCode::extendedKey(83), {0, 1, 0}},
        {charKey('o', ctrl), namedKey(Key::F9, ctrlShift), KeyCode::extendedKey(102), {1, 1, 0}},
        {charKey('k', ctrl), namedKey(Key::F10, ctrlShift), KeyCode::extendedKey(103), {1, 1, 0}},
        {charKey('u', ctrl), namedKey(Key::PageUp, shift), KeyCode::extendedKey(73), {0, 1, 0}},
        {charKey('d', ctrl), namedKey(Key::PageDown, shift), KeyCode::extendedKey(81), {0, 1, 0}},
    };
    for (const Case& c : cases) {
        // Both steps run in sequence. Ctrl+N first becomes Shift+Insert, and that becomes extended
        // code 82 with only shift set, so the Ctrl that was really held must not show in the
        // result.
        const HostKey got = terminalStandIn(c.key);
        EXPECT_EQ(got, c.standsFor) << int(c.key.ch);
        const std::optional<DosKey> d = toKeyCode(got);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->key, c.code) << int(c.key.ch);
        EXPECT_EQ(d->shift, c.state) << int(c.key.ch);
    }
    // Nothing else changes: the Ctrl commands of the screens, the same
    // letters with another modifier, Ctrl+Alt+Enter.
    for (HostKey k : {namedKey(Key::Enter, {false, true, true}), namedKey(Key::Enter),
                      charKey('x', alt), namedKey(Key::F1, alt), charKey('a', ctrl),
                      charKey('c', ctrl), charKey('e', ctrl), charKey('z', ctrl), charKey('n'),
                      charKey('N', shift), charKey('n', alt), charKey('n', ctrlShift),
                      charKey('y', ctrl), charKey('r', {false, true, true}), namedKey(Key::Insert)})
        EXPECT_EQ(terminalStandIn(k), k);
}

// Names of the keys as kestra-keys shows them: taken from the code and the
// shift state together, each modifier named once.
TEST(Keys, NamesReadAsTheKeycaps) {
    const Mods shift{true, false, false}, ctrl{false, true, false}, alt{false, false, true},
        ctrlShift{true, true, false};
    struct Case {
        HostKey key;
        // Shift is not named when the character already shows it: a shifted M reads "M", while a
        // shifted F1 reads "Shift+F1".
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
    for (const Case& c : cases) {
        std::optional<DosKey> d = toKeyCode(c.key);
        ASSERT_TRUE(d.has_value()) << c.name;
        // keyName gets only the code and the shift state, not the host key, so the name has to be
        // recoverable from those two alone.
        EXPECT_EQ(keyName(*d), c.name) << "code " << int(d->key.code);
    }
    // Codes no keyboard sends here still get a name.
    EXPECT_EQ(keyName({KeyCode::extendedKey(200), {}}), "scan 200");
    // Code 5 is what Ctrl+E sends, but here the shift state is empty, so the name falls back to
    // the number instead of claiming a Ctrl that was not held.
    EXPECT_EQ(keyName({KeyCode::plainKey(5), {}}), "code 5");
}

}  // namespace
}  // namespace kestra
