// The character-set keys of the editor: Alt+= and Alt+- step through the
// fifteen sets that F1 to F10 type, Alt+0 shows or hides the current set
// on the status area (rows 24 and 25, columns 16 to 37).
#pragma once

#include "screens/editor/editor_view.h"

namespace kestra {

// Makes `set` (1..15) the current set: F1 to F10 type its codes from now
// on, and the status area is drawn again (prompt 1) with the cursor hidden.
void loadCharacterSet(EditorView view, int set);

// Alt+0 (show or hide the set), Alt+- (the previous set, 15 before 1) and
// Alt+= (the next set, 1 after 15); `code` is the key's scan code. Other
// codes do nothing.
void characterSetKey(EditorView view, int code);

}  // namespace kestra
