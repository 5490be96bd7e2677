/*
 * Chooses a colour terminal type by the prefix of the current name and builds the message that
 * recommends it. Names are compared as text only; no terminal database is consulted.
 */
#include "platform/terminal/terminal_advice.h"

#include <string_view>

namespace kestra {

std::string colourTermFor(const char* term) {
    const std::string_view t = term != nullptr ? term : "";
    struct Family {
        std::string_view prefix;
        const char* colourTerm;
    };
    // Longer prefixes first: "screen" would also take "screen.xterm".
    static constexpr Family families[] = {
        {"tmux", "tmux-256color"},
        {"screen", "screen-256color"},
        {"linux", "linux"},
        {"rxvt-unicode", "rxvt-unicode-256color"},
        {"konsole", "konsole-256color"},
        {"putty", "putty-256color"},
    };
    // The first match wins. substr stops at the end of a short name, so "tmu" is compared whole
    // with "tmux" and fails.
    for (const Family& f : families)
        if (t.substr(0, f.prefix.size()) == f.prefix) return f.colourTerm;
    return "xterm-256color";
}

std::string monochromeAdvice(const char* term) {
    // Null and empty both read as unset, and both get the "xterm-256color" suggestion because they
    // match no prefix.
    const std::string seen =
        term != nullptr && *term != '\0' ? "TERM=" + std::string(term) : std::string("TERM unset");
    const std::string suggestion = colourTermFor(term);
    return "kestra: the terminal type (" + seen +
           ") has no colours, and Kestra needs a colour text screen.\n"
           "kestra: start it in a colour terminal, or name your terminal's colour type, for "
           "example\n"
           "kestra:     TERM=" +
           suggestion + " kestra\n";
}

}  // namespace kestra
