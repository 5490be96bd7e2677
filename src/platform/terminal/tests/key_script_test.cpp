// Key scripts: tokens, quoting, code page 437 text, typed-ahead marks and
// line-numbered errors.
#include "platform/terminal/key_script.h"

#include <gtest/gtest.h>

namespace kestra {
namespace {

// The key a script token types (a default key for any other event).
HostKey keyOf(const ScriptKey& k) {
    const HostKey* key = std::get_if<HostKey>(&k.event);
    return key ? *key : HostKey{};
}

HostKey only(const std::string& script) {
    std::vector<ScriptKey> keys = parseKeyScript(script);
    EXPECT_EQ(keys.size(), 1u) << script;
    return keys.empty() ? HostKey{} : keyOf(keys[0]);
}

TEST(KeyScript, KeyNamesAndPrefixes) {
    struct Case {
        const char* token;
        HostKey key;
    } cases[] = {
        {"Enter", namedKey(Key::Enter)},
        {"Escape", namedKey(Key::Escape)},
        {"BTab", namedKey(Key::BackTab)},
        {"S-Tab", namedKey(Key::BackTab)},
        {"BSpace", namedKey(Key::Backspace)},
        {"Space", charKey(' ')},
        {"PPage", namedKey(Key::PageUp)},
        {"PgUp", namedKey(Key::PageUp)},
        {"NPage", namedKey(Key::PageDown)},
        {"IC", namedKey(Key::Insert)},
        {"DC", namedKey(Key::Delete)},
        {"F10", namedKey(Key::F10)},
        {"C-F5", namedKey(Key::F5, {false, true, false})},
        {"C-S-F9", namedKey(Key::F9, {true, true, false})},
        {"S-C-F9", namedKey(Key::F9, {true, true, false})},
        {"S-Right", namedKey(Key::Right, {true, false, false})},
        {"M-h", charKey('h', {false, false, true})},
        {"M-0", charKey('0', {false, false, true})},
        {"M--", charKey('-', {false, false, true})},
        {"M-=", charKey('=', {false, false, true})},
        {"C-a", charKey('a', {false, true, false})},
        {"S-Enter", namedKey(Key::Enter, {true, false, false})},
        {"x", charKey('x')},
        {"-", charKey('-')},
    };
    for (const Case& c : cases) EXPECT_EQ(only(c.token), c.key) << c.token;
}

TEST(KeyScript, QuotedTextTypesEachCharacterInCodePage437) {
    std::vector<ScriptKey> keys = parseKeyScript(R"("a \"b\" \\é")");
    std::vector<uint8_t> codes;
    for (const ScriptKey& k : keys) codes.push_back(keyOf(k).ch);
    EXPECT_EQ(codes, (std::vector<uint8_t>{'a', ' ', '"', 'b', '"', ' ', '\\', 130}));
    EXPECT_EQ(keyOf(parseKeyScript("\"\xE2\x96\x91\"")[0]).ch, 176);  // light shade
}

TEST(KeyScript, CommentsAndTypedAheadMarks) {
    std::vector<ScriptKey> keys =
        parseKeyScript("# a comment \"x\"\n!Escape Enter # more\n!\"ab\"");
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_TRUE(keys[0].typedAhead);
    EXPECT_FALSE(keys[1].typedAhead);
    EXPECT_TRUE(keys[2].typedAhead);
    EXPECT_TRUE(keys[3].typedAhead);
}

TEST(KeyScript, ErrorsNameTheTokenAndItsLine) {
    struct Case {
        const char* script;
        int line;
        const char* token;
    } cases[] = {
        {"Enter\nEnter\nBogus", 3, "Bogus"},
        {"C-C-a", 1, "C-C-a"},
        {"\n\"\xE2\x82\xAC\"", 2, "\xE2\x82\xAC"},  // the euro sign is not in the code page
        {"Enter\n\"open", 2, "\""},
        {"F11", 1, "F11"},
        {"M-!", 1, "M-!"},
    };
    for (const Case& c : cases) {
        try {
            parseKeyScript(c.script);
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line, c.line) << c.script;
            EXPECT_EQ(e.token, c.token) << c.script;
        }
    }
}

}  // namespace
}  // namespace kestra
