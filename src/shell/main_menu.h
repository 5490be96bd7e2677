// The main menu on page 0: title, five items, the file list and the
// Alt-key bar; the outermost screen of the program.
#pragma once

#include "screen/task.h"
#include "shell/program.h"

namespace kestra {

inline constexpr const char* MenuTexts[5] = {" Fill in a Form", " New Master Form",
                                             " Edit Master Form", " Delete a Form", " Exit"};

// Entry from start-up: draws the whole screen once, then dispatches for ever.
Task<void> runMainMenu(Program& p);
void drawMainMenu(Program& p);
// Returns when Enter is pressed, with menuChoice holding the item to start.
Task<void> menuKeyLoop(Program& p);
// Draws a menu item selected or not.
void drawMenuItem(Screen& s, MenuChoice item, bool selected);

}  // namespace kestra
