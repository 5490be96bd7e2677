// What to tell a user whose terminal the program cannot use, after the
// program's own screen has gone: which terminal type it saw and what to use
// instead. Pure: the caller passes $TERM and prints the text.
#pragma once

#include <string>

namespace kestra {

// A colour terminal type that is most likely right where `term` (the value
// of $TERM, nullptr when unset) was one without colours: the colour kind of
// the same family ("screen" -> "screen-256color", "linux-m" -> "linux"),
// else "xterm-256color".
std::string colourTermFor(const char* term);

// The lines printed to standard error when the program ended because the
// terminal shows no colours, each ending in a line feed.
std::string monochromeAdvice(const char* term);

}  // namespace kestra
