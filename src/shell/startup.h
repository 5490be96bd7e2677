// Start-up: from the display check to the main menu.
#pragma once

#include "screen/task.h"
#include "shell/program.h"

namespace kestra {

// Runs the whole start-up sequence and then the main menu; never returns
// (the program ends through endProgram).
Task<void> startup(Program& p);

// Refuses a monochrome display: the message, then the end of the program.
void checkDisplay(Screen& s);
// Records the DOS layer's current drive and directory as the start-up and
// the forms path.
void initPaths(const DosFileSystem& dos, PathState& paths);

}  // namespace kestra
