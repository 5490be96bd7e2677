// A pasted text as the keys that type it.
//
// The terminal sends a paste as UTF-8 with the line ends of wherever it came
// from. Typed as the keyboard would type it: each character its code page
// 437 key, a line end (CR LF, CR or LF) one Enter, a tab the Tab key. Other
// control characters (an escape sequence copied along, say) type nothing,
// so that a paste can never stand for a command key. A character the code
// page lacks is refused: it is counted, and the rest is typed.
#pragma once

#include <string_view>
#include <vector>

#include "platform/terminal/keys.h"

namespace kestra {

struct PastedKeys {
    std::vector<HostKey> keys;
    int refused = 0;  // characters without a code page 437 form (or not UTF-8)
};

PastedKeys pasteKeys(std::string_view utf8);

}  // namespace kestra
