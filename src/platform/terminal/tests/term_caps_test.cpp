// Expanding parameterised capabilities: the plain strings expanded here
// come out as the terminfo library makes them, for every string capability
// of the terminal types installed with the system.
#include "platform/terminal/term_caps.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>

#include <string>
#include <utility>
#include <vector>

namespace kestra {
namespace {

// Compares TermCaps::expandPlain with the terminfo library's tiparm over several terminal types
// and parameter pairs, then checks a few formats by hand. Within the loop setupterm makes a type
// current, tigetstr reads its strings, and del_curterm frees it before the next one.
TEST(TermCapsFormat, PlainStringsComeOutAsTheLibraryMakesThem) {
    const std::vector<std::pair<int, int>> params = {{0, 0},    {1, 2},  {9, 79},
                                                     {24, 135}, {-1, 5}, {99, 1000}};
    // Counts the comparisons made. Types that are not installed are skipped, so without the check
    // at the end a run that compared nothing would pass.
    int plain = 0;
    for (const char* term : {"xterm-256color", "xterm", "screen-256color", "screen", "linux",
                             "vt100", "vt220", "ansi", "dumb"}) {
        int status = 0;
        if (setupterm(const_cast<char*>(term), -1, &status) != OK) continue;
        for (int i = 0; strnames[i] != nullptr; ++i) {
            const char* s = tigetstr(const_cast<char*>(strnames[i]));
            // tigetstr gives null for an absent capability and -1 for a name that is not a string
            // capability; neither may be read as text.
            if (s == nullptr || s == reinterpret_cast<char*>(-1)) continue;
            const std::string cap = s;
            for (const auto& [p1, p2] : params) {
                const std::optional<std::string> ours = TermCaps::expandPlain(cap, p1, p2);
                if (!ours) break;
                ++plain;
                EXPECT_EQ(*ours, std::string(tiparm(cap.c_str(), p1, p2)))
                    << term << " " << strnames[i] << " (" << p1 << ", " << p2 << ")";
            }
        }
        del_curterm(cur_term);
    }
    // xterm's motions alone make hundreds of cases.
    EXPECT_GT(plain, 100);
}

TEST(TermCapsFormat, WhatIsNotPlainGoesToTheLibrary) {
    // %i adds one to both parameters, so 3 and 4 come out as 4 and 5.
    EXPECT_EQ(TermCaps::expandPlain("\x1b[%i%p1%d;%p2%dH", 3, 4), "\x1b[4;5H");
    EXPECT_EQ(TermCaps::expandPlain("%p2%d%%%p1%d", 7, 8), "8%7");
    for (const char* other :
         {"\x1b[%p1%02dG", "\x1b[%?%p1%{8}%<%t3%p1%d%;m", "%p1%c", "%p3%d", "\x1b[%p1%dX%"})
        EXPECT_FALSE(TermCaps::expandPlain(other, 1, 2)) << other;
    // format also takes strings that expandPlain refuses, and leaves out padding such as $<5>.
    EXPECT_EQ(TermCaps::format("\x1b[%p1%02dG", 5), "\x1b[05G");
    EXPECT_EQ(TermCaps::format("\x1b[%p1%dX$<5>", 12), "\x1b[12X");
}

}  // namespace
}  // namespace kestra
