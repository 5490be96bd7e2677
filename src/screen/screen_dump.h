// The printed state of the replay tool: pages, attributes, cursor, tones and
// the end line, in the fixed text format the tests and outside acceptance
// runs compare.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal/console.h"
#include "screen/screen.h"

namespace kestra {

struct DumpOptions {
    std::vector<int> pages;  // empty: only the visible page
    bool attrs = false;
};

// Everything up to and including the "== tones" line.
std::string dumpScreen(const Screen& screen, const std::vector<Tone>& tones,
                       const DumpOptions& options);

}  // namespace kestra
