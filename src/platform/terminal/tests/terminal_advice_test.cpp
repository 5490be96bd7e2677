// The message after the monochrome refusal names the terminal type seen and
// a colour type of the same family to use instead.
#include "platform/terminal/terminal_advice.h"

#include <gtest/gtest.h>

namespace kestra {
namespace {

TEST(TerminalAdvice, SuggestsTheColourTypeOfTheSameFamily) {
    const std::pair<const char*, const char*> cases[] = {
        {"vt100", "xterm-256color"},
        {"xterm-mono", "xterm-256color"},
        {"dumb", "xterm-256color"},
        {nullptr, "xterm-256color"},
        {"screen", "screen-256color"},
        {"screen.xterm-new", "screen-256color"},
        {"tmux", "tmux-256color"},
        {"linux-m", "linux"},
        {"rxvt-unicode", "rxvt-unicode-256color"},
        {"putty-m", "putty-256color"},
    };
    for (const auto& [term, want] : cases)
        EXPECT_EQ(colourTermFor(term), want) << (term ? term : "(unset)");
}

TEST(TerminalAdvice, NamesWhatItSawAndWhatToType) {
    std::string a = monochromeAdvice("vt220");
    EXPECT_NE(a.find("(TERM=vt220) has no colours"), std::string::npos) << a;
    EXPECT_NE(a.find("TERM=xterm-256color kestra\n"), std::string::npos) << a;
    std::string unset = monochromeAdvice(nullptr);
    EXPECT_NE(unset.find("(TERM unset)"), std::string::npos) << unset;
    EXPECT_EQ(monochromeAdvice(""), unset);
    // Every line says whose message it is.
    for (size_t at = 0; at < a.size(); at = a.find('\n', at) + 1)
        EXPECT_EQ(a.compare(at, 8, "kestra: "), 0);
}

}  // namespace
}  // namespace kestra
