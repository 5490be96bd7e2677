// Key scripts: tokens, quoting, code page 437 text, typed-ahead marks and
// line-numbered errors.
#include "platform/terminal/key_script.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/terminal/headless_console.h"

namespace kestra {
namespace {

// The key a script token types (a default key for any other event).
HostKey keyOf(const ScriptKey& k) {
    // get_if gives null for a mouse or paste event, where std::get would throw and end the test.
    const HostKey* key = std::get_if<HostKey>(&k.event);
    return key ? *key : HostKey{};
}

// For scripts that give exactly one event. EXPECT_EQ does not stop the function on a wrong count,
// so the empty check is what keeps keys[0] from reading past the end.
HostKey only(const std::string& script) {
    std::vector<ScriptKey> keys = parseKeyScript(script);
    EXPECT_EQ(keys.size(), 1u) << script;
    return keys.empty() ? HostKey{} : keyOf(keys[0]);
}

// S-Tab becomes BackTab with no Shift flag left on it, the same key as BTab. Prefixes may come in
// either order. A dash is a separator only after a prefix letter: "M--" is Alt with '-', and "-"
// alone is the plain key.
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

// The quoted x in the comment types nothing. A mark covers its whole token and no more: it holds
// for both a and b of !"ab", but the Enter after !Escape is without it.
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
        {"Enter\nClick:0,5", 2, "Click:0,5"},
        {"Click:26,1", 1, "Click:26,1"},
        {"Click:1,81", 1, "Click:1,81"},
        {"Click:1", 1, "Click:1"},
        {"Click:1,2,3", 1, "Click:1,2,3"},
        {"!WheelUp:x,1", 1, "!WheelUp:x,1"},
        {"Drag:1,1", 1, "Drag:1,1"},
        {"Drag:1,1-2", 1, "Drag:1,1-2"},
        {"Tap:1,1", 1, "Tap:1,1"},
        {"Paste:\"a\nb\xE2\x82\xAC\"", 2, "\xE2\x82\xAC"},
        {"Enter\nPaste:\"open\n", 2, "\""},
        {"Paste:text", 1, "Paste:text"},
    };
    for (const Case& c : cases) {
        // Both a missing exception and a wrong line or token are non-fatal failures, so the rest
        // of the table still runs.
        try {
            parseKeyScript(c.script);
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line, c.line) << c.script;
            EXPECT_EQ(e.token, c.token) << c.script;
        }
    }
}

using Kind = MouseEvent::Kind;

// Drops the typedAhead marks; tests that need them look at the ScriptKey list directly.
std::vector<InputEvent> eventsOf(const std::string& script) {
    std::vector<InputEvent> out;
    for (const ScriptKey& k : parseKeyScript(script)) out.push_back(k.event);
    return out;
}
// Row first, the same order as in the script tokens, so Click:3,10 is at(kind, 3, 10).
MouseEvent at(Kind kind, int row, int col) {
    return MouseEvent{kind, row, col, {}};
}

// The drag from 2,5 to 4,9 covers 4 columns and 2 rows, so it takes 4 steps of one column and half
// a row. The rows 2.5, 3, 3.5 and 4 become 3, 3, 4 and 4, halves going up here. The release
// repeats the last cell.
TEST(KeyScript, MouseTokens) {
    EXPECT_EQ(eventsOf("Click:3,10 WheelUp:25,80 WheelDown:1,1"),
              (std::vector<InputEvent>{at(Kind::Press, 3, 10), at(Kind::Release, 3, 10),
                                       at(Kind::WheelUp, 25, 80), at(Kind::WheelDown, 1, 1)}));
    // A drag passes through every cell along its longer side.
    EXPECT_EQ(eventsOf("Drag:2,5-4,9"),
              (std::vector<InputEvent>{at(Kind::Press, 2, 5), at(Kind::Drag, 3, 6),
                                       at(Kind::Drag, 3, 7), at(Kind::Drag, 4, 8),
                                       at(Kind::Drag, 4, 9), at(Kind::Release, 4, 9)}));
    // With no column change the rows are the longer side, and they count down from 9 to 7 in two
    // steps.
    EXPECT_EQ(eventsOf("Drag:9,9-7,9"),
              (std::vector<InputEvent>{at(Kind::Press, 9, 9), at(Kind::Drag, 8, 9),
                                       at(Kind::Drag, 7, 9), at(Kind::Release, 7, 9)}));
    // With no distance to cover there are no Drag events, and the result equals a click.
    EXPECT_EQ(eventsOf("Drag:5,5-5,5"),
              (std::vector<InputEvent>{at(Kind::Press, 5, 5), at(Kind::Release, 5, 5)}));
    // "!" types every event of the token ahead.
    std::vector<ScriptKey> ahead = parseKeyScript("!Click:1,1 Enter");
    ASSERT_EQ(ahead.size(), 3u);
    EXPECT_TRUE(ahead[0].typedAhead && ahead[1].typedAhead);
    EXPECT_FALSE(ahead[2].typedAhead);
}

// In the raw string \n is a backslash and an n, which the parser turns into a line end; the second
// check has a real newline between the quotes, and that is accepted as well. Unlike quoted keys,
// paste text stays UTF-8: é is \xC3\xA9 here, not 130.
TEST(KeyScript, PasteTokens) {
    EXPECT_EQ(
        eventsOf(R"(Paste:"two words\nand \"more\" \\ é─" Enter)"),
        (std::vector<InputEvent>{PasteEvent{"two words\nand \"more\" \\ \xC3\xA9\xE2\x94\x80"},
                                 namedKey(Key::Enter)}));
    EXPECT_EQ(eventsOf("Paste:\"\" Paste:\"a\nb\""),
              (std::vector<InputEvent>{PasteEvent{""}, PasteEvent{"a\nb"}}));
    std::vector<ScriptKey> ahead = parseKeyScript("!Paste:\"x\"");
    ASSERT_EQ(ahead.size(), 1u);
    EXPECT_TRUE(ahead[0].typedAhead);
}

// The reader gives the events one at a time, the same as the whole parse,
// and its check counts the script keys: a click or a drag is one, though it
// gives several events.
TEST(KeyScript, ReadAsItGoes) {
    const std::string script = "Enter \"ab\"\n# note\nClick:1,2 Paste:\"p q\" !Escape Drag:1,1-1,3";
    std::istringstream in(script);
    KeyScriptReader reader(in);
    std::vector<InputEvent> streamed;
    while (std::optional<ScriptKey> k = reader.next()) streamed.push_back(k->event);
    EXPECT_EQ(streamed, eventsOf(script));
    // Enter 1, "ab" 2, the click 2, the paste 1, Escape 1, and the drag 4 (press, two moves,
    // release) make 11.
    EXPECT_EQ(streamed.size(), 11u);
    // The first stream has been read to its end, so validate() needs a fresh one.
    std::istringstream again(script);
    // Quoted text counts one key per character: Enter, a, b, click, paste, Escape and drag make 7.
    EXPECT_EQ(KeyScriptReader(again).validate(), 7u);
}

// The console's count of unread script keys, queued or streamed, drops
// when a token's first event is read (a click acts on its press).
TEST(KeyScript, UnreadCountsScriptKeysNotEvents) {
    const std::string script = "Click:3,4 Drag:1,1-1,4 a";
    HeadlessConsole queued;
    queued.queue(parseKeyScript(script));
    std::istringstream in(script);
    KeyScriptReader reader(in);
    HeadlessConsole streamed;
    // The console gets events only as it asks for them, so the number of script keys, 3, is passed
    // in along with the callback. The lambda holds reader by reference, so reader and its stream
    // must stay alive while the console reads.
    streamed.stream([&reader] { return reader.next(); }, 3);
    for (HeadlessConsole* console : {&queued, &streamed}) {
        // One entry for each event read: the click gives 2, the drag 5 (press, three moves,
        // release) and a gives 1. The count falls at the first event of each token, thus at reads
        // 1, 3 and 8, and stays put for the others.
        const std::vector<size_t> left = {2, 2, 1, 1, 1, 1, 1, 0};
        EXPECT_EQ(console->unread(), 3u);
        for (size_t expected : left) {
            console->readEvent();
            EXPECT_EQ(console->unread(), expected);
        }
    }
}

}  // namespace
}  // namespace kestra
