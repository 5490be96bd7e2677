// The harnesses' invariant check: a broken invariant is named on stderr and
// ends the run with abort(), which libFuzzer reports as a crash and keeps
// the input for.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace kestra::fuzz {

inline void check(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "invariant broken: %s\n", what);
        abort();
    }
}

}  // namespace kestra::fuzz
