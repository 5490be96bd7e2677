// The forms directory: the Change Path dialog of the main menu, the path
// field (on the main menu and on the editor's save line) and the check of a
// typed path.
//
// The path field holds at most 36 characters; while the user types,
// currentPath follows the field character by character. On the main menu the
// field is on page 0, row 14 from column 15, and messages stand on row 17 from
// column 30; on the save line it is on page 1, row 25 from column 33, with
// messages on row 24 from column 29.
#pragma once

#include <string>

#include "screen/screen.h"
#include "screen/task.h"
#include "screens/files/files_ui.h"

namespace kestra {

inline constexpr int PathFieldWidth = 36;

// Where the path field is used.
enum class PathPlace {
    MainMenu,          // Alt-C on the main menu (page 0)
    SaveLine,          // the editor's save line (page 1)
    PrinterSelection,  // checking the start-up directory before listing printers
};

// The screen positions of a place.
struct PathFieldLayout {
    int fieldRow = 14;
    int fieldCol = 15;
    int messageRow = 17;
    int messageCol = 30;
};
PathFieldLayout pathFieldLayout(PathPlace place);

// How the path field was left.
enum class PathExit {
    Enter,   // a valid path was entered (and listed)
    Tab,     // save line: a valid path, move on to the "Formatted" field
    Escape,  // save line: left without a check; the path in force is kept
};
struct PathFieldResult {
    PathExit exit = PathExit::Enter;
    // The field was changed: a file the open form was loaded from or saved
    // as may no longer be the one a save would write.
    bool changed = false;
};

// The separator that goes between a path and a file name: "" for a bare
// drive ("A:", files relative to that drive's current directory) and for a
// root ("C:\"), "\" otherwise.
std::string separatorFor(const std::string& path);

// What the path field shows of a path: all of it, or its last 36 characters
// for a longer one (the field never grows beyond its width).
std::string pathFieldText(const std::string& path);

// Draws the Change Path screen on page 0: the path line on row 14 and the
// key hints on rows 17 to 21, after blanking the list area and rows 12, 24
// and 25 (from column 15).
void changePathDialog(Screen& s, const PathState& paths);

// The key loop of the path field. On the main menu it returns only when a
// valid path was entered (Esc is refused there); on the save line also on Esc
// and on Tab. Every change in the field marks the path as modified.
Task<PathFieldResult> editPath(FilesUi f, PathPlace place);

// Checks currentPath (a bare drive, a root or a directory; a trailing "\"
// after a directory is refused) by probing for ProbeName in it. On failure
// it sounds the error tone and shows "Not a Valid Drive", "Disk Not Ready   "
// or "Not a Valid Path " at the message place. Sets the browser's find
// result to the outcome (53 for a valid path) and returns true for a valid
// path. `leftWithEsc`: the save line's path field was left with Esc; the
// message area is only cleared, and false returned. A probe that fails goes
// to the error handler, which takes a Ui.
Task<bool> validatePath(Ui ui, FileBrowser& browser, PathPlace place, bool leftWithEsc = false);

}  // namespace kestra
