// What a terminal type can do, read from the terminfo database.
//
// Only the capabilities the frame renderer uses are kept, as plain strings
// with their padding delays removed; a capability the terminal lacks is an
// empty string (or false, or -1 for a number). Parameterised strings are
// expanded with format(). Reading the database goes through ncurses'
// terminfo layer, which is the only part of ncurses the program uses.
#pragma once

#include <optional>
#include <string>

namespace kestra {

struct TermCaps {
    // Cursor motion.
    std::string cup, home, cr, cuu1, cud1, cuf1, cub1, cuu, cud, cuf, cub, hpa, vpa;
    // Erasing.
    std::string clear, ed, el, ech;
    // Lines and characters moved by the terminal itself.
    std::string il1, il, dl1, dl, ich1, ich, dch1, dch, csr, ind, indn, ri, rin;
    // Attributes and colours.
    std::string sgr0, bold, rev, setaf, setab, setf, setb;
    // The cursor, screens, keypad, margins, bell.
    std::string civis, cnorm, smcup, rmcup, rmkx, smam, rmam, bel;
    // The start of the terminal's mouse reports (xterm's "\E[<" or "\E[M"):
    // present where the terminal reports the mouse at all.
    std::string kmous;
    bool autoMargins = false;       // am: writing the last column wraps
    bool eatNewlineGlitch = false;  // xenl: ... only when the next character comes
    bool backColorErase = false;    // bce: erased cells take the current background
    int colours = -1;
    int pairs = -1;

    // The capabilities of terminal type `term` (nullptr: $TERM), or nothing
    // with the reason in `error`.
    static std::optional<TermCaps> load(const char* term, std::string* error);

    // A parameterised capability expanded with its parameters (terminfo's
    // own language: %p1, %d, %i and the rest).
    static std::string format(const std::string& cap, int p1, int p2 = 0);
    // The expansion of a capability written in the plain part of that
    // language that almost every terminal's cursor motions and counts use
    // (text, %i, %p1%d, %p2%d and %%), done here as the terminfo library
    // would do it: a frame's cost estimates expand hundreds of them, and
    // the library takes longer over each. Nothing for any other capability,
    // which format() hands to the library.
    static std::optional<std::string> expandPlain(const std::string& cap, int p1, int p2);
};

}  // namespace kestra
