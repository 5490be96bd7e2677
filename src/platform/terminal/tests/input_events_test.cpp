// The decoder's mouse reports and bracketed pastes: byte strings in, events
// out, whole, split across reads, and malformed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace kestra {
namespace {

using Kind = MouseEvent::Kind;

// Arguments are row, then column, the reverse of the wire order: "\x1b[<0;10;5M" carries column 10
// first and is written here as at(Kind::Press, 5, 10). Swapping them would still compile, as both
// are int.
MouseEvent at(Kind kind, int row, int col, Mods mods = {}) {
    return MouseEvent{kind, row, col, mods};
}

// Used for failure messages only; the comparison itself is done on the events. Chars print as
// their code, named keys and mouse kinds as their enum number.
std::string eventText(const InputEvent& e) {
    if (const auto* k = std::get_if<HostKey>(&e))
        return k->key == Key::Char ? "char " + std::to_string(k->ch)
                                   : "key " + std::to_string(static_cast<int>(k->key));
    if (const auto* m = std::get_if<MouseEvent>(&e))
        return "mouse " + std::to_string(static_cast<int>(m->kind)) + " " + std::to_string(m->row) +
               "," + std::to_string(m->col) + (m->mods.shift ? " S" : "") +
               (m->mods.alt ? " A" : "") + (m->mods.ctrl ? " C" : "");
    if (const auto* p = std::get_if<PasteEvent>(&e)) return "paste \"" + p->text + "\"";
    // Whatever is not a key, mouse or paste event ends up here, so another alternative in
    // InputEvent would also print as "resize" until it gets its own branch.
    return "resize";
}
std::string eventsText(const std::vector<InputEvent>& events) {
    std::string s;
    for (const InputEvent& e : events) s += eventText(e) + "; ";
    return s;
}

// Every event of the reads, each read 1 ms after the one before, then the
// waits over.
std::vector<InputEvent> decodeReads(const std::vector<std::string>& reads) {
    // One decoder serves all the reads, so a sequence begun in one can end in the next. Polling
    // after each read also checks that an unfinished sequence is held back and not given out
    // early. The last poll adds PasteTimeoutMs, which is longer than the Esc wait too, so both
    // waits are over by then.
    KeyDecoder d;
    int64_t now = 1000;
    std::vector<InputEvent> out;
    for (const std::string& r : reads) {
        d.feed(r, ++now);
        while (auto e = d.pollEvent(now)) out.push_back(*e);
    }
    while (auto e = d.pollEvent(now + KeyDecoder::PasteTimeoutMs)) out.push_back(*e);
    EXPECT_FALSE(d.pending()) << "bytes left over";
    return out;
}

// The events are those of all the reads together; a case does not say which read gave which event.
struct Case {
    const char* what;
    std::vector<std::string> reads;
    std::vector<InputEvent> events;
};

// EXPECT_EQ lets the remaining cases run after a failure, so the label in what is needed to tell
// which one failed.
void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::vector<InputEvent> got = decodeReads(c.reads);
        EXPECT_EQ(got, c.events) << c.what << ": gave " << eventsText(got) << " instead of "
                                 << eventsText(c.events);
    }
}

// The first field is a sum: 0 is the left button, 32 is added for motion, 64 and 65 are the wheel,
// and 4, 8 and 16 add Shift, Alt and Ctrl. So 32 is a left drag. The final byte tells a press (M)
// from a release (m). Mods lists shift, ctrl, alt in that order, which is why 8 expects the third
// flag and 16 the second.
TEST(MouseReports, SgrButtonWheelAndDrag) {
    expectCases({
        {"a click",
         {"\x1b[<0;10;5M\x1b[<0;10;5m"},
         {at(Kind::Press, 5, 10), at(Kind::Release, 5, 10)}},
        {"a drag",
         {"\x1b[<0;1;1M\x1b[<32;2;1M\x1b[<32;3;2M\x1b[<0;3;2m"},
         {at(Kind::Press, 1, 1), at(Kind::Drag, 1, 2), at(Kind::Drag, 2, 3),
          at(Kind::Release, 2, 3)}},
        {"the wheel",
         {"\x1b[<64;40;12M\x1b[<65;40;13M"},
         {at(Kind::WheelUp, 12, 40), at(Kind::WheelDown, 13, 40)}},
        {"modifiers",
         {"\x1b[<4;2;3M\x1b[<8;2;3M\x1b[<16;2;3M"},
         {at(Kind::Press, 3, 2, Mods{true, false, false}),
          at(Kind::Press, 3, 2, Mods{false, false, true}),
          at(Kind::Press, 3, 2, Mods{false, true, false})}},
        {"beyond 80 x 25 and beyond 223", {"\x1b[<0;300;120M"}, {at(Kind::Press, 120, 300)}},
        {"keys around a report",
         {"a\x1b[<0;1;1Mb"},
         {charKey('a'), at(Kind::Press, 1, 1), charKey('b')}},
    });
}

// These reports are well formed but give no event: 34 is motion (32) plus button 2, and 35 is
// motion plus 3, no button. They must still be consumed, or decodeReads would find bytes pending.
TEST(MouseReports, OtherButtonsAndMotionAreNothing) {
    expectCases({
        {"middle and right buttons", {"\x1b[<1;5;5M\x1b[<1;5;5m\x1b[<2;5;5M\x1b[<2;5;5m"}, {}},
        {"motion without a button", {"\x1b[<35;5;5M"}, {}},
        {"a drag with the right button", {"\x1b[<34;5;5M"}, {}},
        {"the wheel sideways", {"\x1b[<66;5;5M\x1b[<67;5;5M"}, {}},
        {"buttons 8 to 11", {"\x1b[<128;5;5M\x1b[<129;5;5m"}, {}},
    });
}

// The x after each bad report shows where the decoder picks up again: a report given up too early
// would leak its digits as keys ahead of x. The cut-off report has no final byte and goes when the
// wait ends. Huge numbers are not malformed; each coordinate is capped at 0xFFFF.
TEST(MouseReports, MalformedReportsAreSwallowedWhole) {
    expectCases({
        {"two fields", {"\x1b[<0;5Mx"}, {charKey('x')}},
        {"four fields", {"\x1b[<0;5;5;5Mx"}, {charKey('x')}},
        {"column 0", {"\x1b[<0;0;5Mx"}, {charKey('x')}},
        {"an empty field", {"\x1b[<0;;5Mx"}, {charKey('x')}},
        {"a sub-parameter", {"\x1b[<0:1;5;5Mx"}, {charKey('x')}},
        {"a wrong final byte", {"\x1b[<0;5;5Hx"}, {charKey('x')}},
        {"cut off and left", {"\x1b[<0;5"}, {}},
        {"huge numbers", {"\x1b[<0;99999999999;99999999999M"}, {at(Kind::Press, 0xFFFF, 0xFFFF)}},
    });
}

// The reads are 1 ms apart, well inside the Esc wait, so even a lone ESC is not yet taken for the
// Esc key when its read is polled.
TEST(MouseReports, SplitAcrossReads) {
    expectCases({
        {"split in the fields", {"\x1b[<0;1", "0;5", "M"}, {at(Kind::Press, 5, 10)}},
        {"split after ESC", {"\x1b", "[<64;1;1M"}, {at(Kind::WheelUp, 1, 1)}},
        {"split before the final byte", {"\x1b[<0;3;4", "m"}, {at(Kind::Release, 4, 3)}},
    });
}

// Three bytes follow "\x1b[M", button, column and row, each with 32 added. In " +%" they are 32,
// 43 and 37, so button 0, column 11, row 5. '#' is 35, giving 3, a release that names no button;
// '@' gives 32, a drag; '`' and 'a' give 64 and 65, the wheel.
TEST(MouseReports, TheOldEncodingOfATerminalWithoutSgr) {
    expectCases({
        {"a click", {"\x1b[M +%\x1b[M#+%"}, {at(Kind::Press, 5, 11), at(Kind::Release, 5, 11)}},
        {"a drag", {"\x1b[M@!!"}, {at(Kind::Drag, 1, 1)}},
        {"the wheel", {"\x1b[M`!!\x1b[Ma!!"}, {at(Kind::WheelUp, 1, 1), at(Kind::WheelDown, 1, 1)}},
        {"split", {"\x1b[M", " ", "!!"}, {at(Kind::Press, 1, 1)}},
    });
}

// Paste text is kept byte for byte, with no code page conversion and no decoding of sequences
// inside it. An empty paste still gives an event.
TEST(BracketedPaste, TheTextBetweenTheMarksIsOneEvent) {
    expectCases({
        {"plain text", {"\x1b[200~hello\x1b[201~"}, {PasteEvent{"hello"}}},
        {"line ends and controls stay as sent",
         {"\x1b[200~a\rb\nc\r\n\t\x1b[A\x1b[201~"},
         {PasteEvent{"a\rb\nc\r\n\t\x1b[A"}}},
        {"UTF-8 stays UTF-8",
         {"\x1b[200~\xc3\xa9\xe2\x94\x80\x1b[201~"},
         {PasteEvent{"\xc3\xa9\xe2\x94\x80"}}},
        {"keys before and after",
         {"x\x1b[200~y\x1b[201~z"},
         {charKey('x'), PasteEvent{"y"}, charKey('z')}},
        {"an empty paste", {"\x1b[200~\x1b[201~"}, {PasteEvent{""}}},
        {"two pastes",
         {"\x1b[200~a\x1b[201~\x1b[200~b\x1b[201~"},
         {PasteEvent{"a"}, PasteEvent{"b"}}},
        {"a mouse report inside is text",
         {"\x1b[200~\x1b[<0;1;1M\x1b[201~"},
         {PasteEvent{"\x1b[<0;1;1M"}}},
    });
}

// After "\x1b[20" the decoder can't yet know whether the end mark is coming, so it must hold those
// bytes. A following "1~" ends the paste, while "2~" turns them all back into text.
TEST(BracketedPaste, SplitAcrossReads) {
    expectCases({
        {"the start mark split", {"\x1b[20", "0~ab\x1b[201~"}, {PasteEvent{"ab"}}},
        {"the text split", {"\x1b[200~ab", "cd", "ef\x1b[201~"}, {PasteEvent{"abcdef"}}},
        {"the end mark split everywhere",
         {"\x1b[200~ab\x1b", "[", "20", "1", "~c"},
         {PasteEvent{"ab"}, charKey('c')}},
        {"a near end mark is text",
         {"\x1b[200~a\x1b[20", "2~b\x1b[201~"},
         {PasteEvent{"a\x1b[202~b"}}},
        {"a UTF-8 character split",
         {"\x1b[200~\xe2\x94", "\x80\x1b[201~"},
         {PasteEvent{"\xe2\x94\x80"}}},
    });
}

TEST(BracketedPaste, APasteWithoutItsEndIsOverAfterItsTimeout) {
    KeyDecoder d;
    // The paste stops in the middle of what could be its end mark. When the timeout passes, that
    // held part is given out as text along with abc.
    d.feed("\x1b[200~abc\x1b[20", 0);
    EXPECT_FALSE(d.pollEvent(KeyDecoder::EscapeTimeoutMs * 2)) << "a paste outlasts the Esc wait";
    EXPECT_TRUE(d.pending());
    EXPECT_EQ(d.msUntilTimeout(0), KeyDecoder::PasteTimeoutMs);
    auto e = d.pollEvent(KeyDecoder::PasteTimeoutMs);
    ASSERT_TRUE(e);
    EXPECT_EQ(*e, InputEvent(PasteEvent{"abc\x1b[20"}));
    EXPECT_FALSE(d.pending());
    // The timeout also has to end paste mode itself, otherwise this q would be collected as text
    // and not come out as a key.
    d.feed("q", KeyDecoder::PasteTimeoutMs + 1);
    EXPECT_EQ(d.pollEvent(KeyDecoder::PasteTimeoutMs + 1), InputEvent(charKey('q')));
}

TEST(BracketedPaste, AHugePasteComesInBoundedPieces) {
    KeyDecoder d;
    d.feed("\x1b[200~", 0);
    const std::string chunk(64 * 1024, 'x');
    size_t fed = 0, got = 0, pieces = 0;
    // Feeding three times the limit without an end mark forces pieces out while the paste is still
    // open, hence the check for at least 3.
    while (fed < 3 * KeyDecoder::MaxPasteBytes) {
        d.feed(chunk, 1);
        fed += chunk.size();
        while (auto e = d.pollEvent(1)) {
            const auto& p = std::get<PasteEvent>(*e);
            // Polling follows every feed, so a piece can pass the limit by no more than the one
            // chunk that crossed it.
            EXPECT_LE(p.text.size(), KeyDecoder::MaxPasteBytes + chunk.size());
            got += p.text.size();
            ++pieces;
        }
    }
    d.feed("\x1b[201~", 2);
    while (auto e = d.pollEvent(2)) got += std::get<PasteEvent>(*e).text.size(), ++pieces;
    // Only lengths are compared, and fed leaves out the start and end marks, so a mark leaking
    // into the text would show as extra bytes.
    EXPECT_EQ(got, fed) << "no byte lost";
    EXPECT_GE(pieces, 3u);
}

// poll() gives keys only: one call passes over the paste and the mouse press and returns the k
// behind them.
TEST(BracketedPaste, KeysSkipOverEvents) {
    KeyDecoder d;
    d.feed("\x1b[200~ab\x1b[201~\x1b[<0;1;1Mk", 0);
    EXPECT_EQ(d.poll(0), charKey('k'));
    EXPECT_FALSE(d.poll(0));
}

}  // namespace
}  // namespace kestra
