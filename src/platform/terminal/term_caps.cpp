// Reading terminal capabilities from the terminfo database.
#include "platform/terminal/term_caps.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <string_view>

namespace kestra {

namespace {

// Terminfo strings may carry padding delays "$<5>" or "$<2*/>" meant for
// slow hardware terminals; the program never waits for them.
std::string withoutPadding(const char* s) {
    std::string out;
    for (const char* p = s; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* q = p + 2;
            while (*q != '\0' && *q != '>') ++q;
            // A "$<" with no closing '>' is not a delay: q has reached the terminator, and the '$'
            // is copied as ordinary text.
            if (*q == '>') {
                // p rests on the '>' and the loop's own step passes it, so "ab$<5>c" gives "abc".
                p = q;
                continue;
            }
        }
        out.push_back(*p);
    }
    return out;
}

std::string stringCap(const char* name) {
    char* s = tigetstr(const_cast<char*>(name));
    // tigetstr returns nullptr for a capability the terminal lacks and -1 cast to a pointer for a
    // name that is no string capability. Neither may be read as text, so both become empty.
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    return withoutPadding(s);
}

bool flagCap(const char* name) {
    // tigetflag gives -1 for a name that is no flag, so a plain test for non-zero would take that
    // as true.
    return tigetflag(const_cast<char*>(name)) > 0;
}

int numberCap(const char* name) {
    int n = tigetnum(const_cast<char*>(name));
    // tigetnum tells a missing number (-1) from a name that is not numeric (-2); callers see -1
    // for both.
    return n >= 0 ? n : -1;
}

}  // namespace

// The three helpers above read whichever terminal ncurses holds as current, so they work only
// between setupterm and del_curterm. A null error is allowed and drops the reason.
std::optional<TermCaps> TermCaps::load(const char* term, std::string* error) {
    const char* name = term != nullptr ? term : std::getenv("TERM");
    if (name == nullptr || *name == '\0') {
        if (error) *error = "no terminal type (TERM is not set)";
        return std::nullopt;
    }
    // Passing a status pointer makes setupterm return on failure; with a null one it would print a
    // message and exit the program.
    int status = 0;
    // The descriptor only serves ncurses' own size query, which is not used.
    if (setupterm(const_cast<char*>(name), -1, &status) != OK) {
        if (error) *error = std::string("unknown terminal type ") + name;
        return std::nullopt;
    }
    TermCaps c;
    c.cup = stringCap("cup");
    c.home = stringCap("home");
    c.cr = stringCap("cr");
    c.cuu1 = stringCap("cuu1");
    c.cud1 = stringCap("cud1");
    c.cuf1 = stringCap("cuf1");
    c.cub1 = stringCap("cub1");
    c.cuu = stringCap("cuu");
    c.cud = stringCap("cud");
    c.cuf = stringCap("cuf");
    c.cub = stringCap("cub");
    c.hpa = stringCap("hpa");
    c.vpa = stringCap("vpa");
    c.clear = stringCap("clear");
    c.ed = stringCap("ed");
    c.el = stringCap("el");
    c.ech = stringCap("ech");
    c.il1 = stringCap("il1");
    c.il = stringCap("il");
    c.dl1 = stringCap("dl1");
    c.dl = stringCap("dl");
    c.ich1 = stringCap("ich1");
    c.ich = stringCap("ich");
    c.dch1 = stringCap("dch1");
    c.dch = stringCap("dch");
    c.csr = stringCap("csr");
    c.ind = stringCap("ind");
    c.indn = stringCap("indn");
    c.ri = stringCap("ri");
    c.rin = stringCap("rin");
    c.sgr0 = stringCap("sgr0");
    c.bold = stringCap("bold");
    c.rev = stringCap("rev");
    c.setaf = stringCap("setaf");
    c.setab = stringCap("setab");
    c.setf = stringCap("setf");
    c.setb = stringCap("setb");
    c.civis = stringCap("civis");
    c.cnorm = stringCap("cnorm");
    c.smcup = stringCap("smcup");
    c.rmcup = stringCap("rmcup");
    c.rmkx = stringCap("rmkx");
    c.smam = stringCap("smam");
    c.rmam = stringCap("rmam");
    c.bel = stringCap("bel");
    c.kmous = stringCap("kmous");
    c.autoMargins = flagCap("am");
    c.eatNewlineGlitch = flagCap("xenl");
    c.backColorErase = flagCap("bce");
    c.colours = numberCap("colors");
    c.pairs = numberCap("pairs");
    // The strings in c are copies, so they outlive the ncurses entry freed here.
    del_curterm(cur_term);
    return c;
}

std::string TermCaps::format(const std::string& cap, int p1, int p2) {
    if (cap.empty()) return {};
    if (std::optional<std::string> plain = expandPlain(cap, p1, p2))
        return withoutPadding(plain->c_str());
    // The result lies in a buffer the library owns and may reuse, so it is copied into a string
    // before returning.
    const char* s = tiparm(cap.c_str(), p1, p2);
    return s != nullptr ? withoutPadding(s) : std::string();
}

// Walks the capability once, copying text and replacing the escapes it knows. "\E[%i%p1%d;%p2%dH"
// with 4 and 9 becomes "\E[5;10H", since %i raises both values before they are printed.
std::optional<std::string> TermCaps::expandPlain(const std::string& cap, int p1, int p2) {
    std::string out;
    out.reserve(cap.size() + 8);
    int first = p1, second = p2;
    for (size_t i = 0; i < cap.size(); ++i) {
        if (cap[i] != '%') {
            out += cap[i];
            continue;
        }
        // A '%' at the very end leaves rest empty, which is a valid substr; no branch matches and
        // the capability is declined.
        const std::string_view rest = std::string_view(cap).substr(i + 1);
        if (rest.starts_with("%")) {
            out += '%';
            i += 1;
        } else if (rest.starts_with("i")) {
            // Both parameters one higher (ANSI terminals count from 1).
            ++first;
            ++second;
            i += 1;
        } else if (rest.starts_with("p1%d") || rest.starts_with("p2%d")) {
            out += std::to_string(rest[1] == '1' ? first : second);
            // Moves from the '%' to the closing 'd', and the loop's step goes past it.
            i += 4;
        } else {
            // One unknown escape, such as the conditional "%?", gives up the whole expansion; the
            // partial text is dropped so that format() starts again with the library.
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace kestra
