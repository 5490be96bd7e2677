// The title screen shown once at start-up.
#pragma once

#include <vector>

#include "screen/screen.h"
#include "screen/task.h"

namespace kestra {

// Draws the About screen on page 1 while page 0 stays visible, shows it,
// waits for any key. Leaves page 1 active and visible and page 0 cleared.
Task<void> showAbout(Screen& s);

// The logo data and its decoding into cell offsets (strokes: a value of 9
// or more marks two cells).
extern const std::vector<int> LogoLetterList;
extern const std::vector<int> LogoShadowList;
std::vector<int> decodeLogoList(const std::vector<int>& list, bool strokes);

}  // namespace kestra
