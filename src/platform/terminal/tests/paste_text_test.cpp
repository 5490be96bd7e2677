// A pasted text as the keys that type it.
#include "platform/terminal/paste_text.h"

#include <gtest/gtest.h>

namespace kestra {
namespace {

// Runs UTF-8 texts through pasteKeys and compares the keys and the refusal count with a table. CR
// LF, LF and CR each become one Enter, and characters found in code page 437 become their one-byte
// keys.
TEST(PasteKeys, TypedAsTheKeyboardWouldTypeIt) {
    const HostKey enter = namedKey(Key::Enter), tab = namedKey(Key::Tab);
    struct Case {
        const char* text;
        std::vector<HostKey> keys;
        // Counts characters and broken bytes that have no key: a euro sign and an emoji make 2.
        // Control characters such as Esc are dropped without being counted.
        int refused;
    };
    const Case cases[] = {
        {"ab", {charKey('a'), charKey('b')}, 0},
        {"a\r\nb\nc\rd",
         {charKey('a'), enter, charKey('b'), enter, charKey('c'), enter, charKey('d')},
         0},
        {"\n\n", {enter, enter}, 0},
        {"a\tb", {charKey('a'), tab, charKey('b')}, 0},
        {"\xc3\xa9\xe2\x94\x80\xc2\xbd\xc2\xa3",
         {charKey(130), charKey(196), charKey(171), charKey(156)},
         0},
        {"x\xe2\x82\xacy\xf0\x9f\x98\x80z", {charKey('x'), charKey('y'), charKey('z')}, 2},
        {"a\xff\xc3", {charKey('a')}, 2},
        {"\x1b[A\x7f\x01q", {charKey('['), charKey('A'), charKey('q')}, 0},
    };
    for (const Case& c : cases) {
        const PastedKeys got = pasteKeys(c.text);
        EXPECT_EQ(got.keys, c.keys) << c.text;
        EXPECT_EQ(got.refused, c.refused) << c.text;
    }
}

}  // namespace
}  // namespace kestra
