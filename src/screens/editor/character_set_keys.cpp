// The character-set keys of the editor.
#include "screens/editor/character_set_keys.h"

#include "screens/editor/character_sets.h"
#include "screens/editor/prompts.h"

namespace kestra {

namespace {

// The number row drawn by the set's display starts in column 16 and is 22
// cells long: the grey bar that covers it when the display goes off.
constexpr int NumberRowStart = 16;

// The set after (step 1) or before (step -1) `set`, wrapping round.
int steppedSet(int set, int step) {
    return (set - 1 + step + CharacterSetCount) % CharacterSetCount + 1;
}

}  // namespace

void loadCharacterSet(EditorView view, int set) {
    view.editor.tools.charSetNumber = set;
    assignCharacterSet(view.screen, set);
    view.screen.setCursorVisible(false);
    showPrompt(view, PromptId::CurrentBar);
}

void characterSetKey(EditorView view, int code) {
    ToolDisplay& t = view.editor.tools;
    switch (code) {
        case Scan::Alt0:
            t.charSetShown = !t.charSetShown;
            if (!t.charSetShown) {
                t.greyBarStart = NumberRowStart;
                t.greyBarExtra = 0;
                showPrompt(view, PromptId::GreyBarSegment);
            }
            showPrompt(view, PromptId::CurrentBar);
            break;
        case Scan::AltMinus:
            loadCharacterSet(view, steppedSet(t.charSetNumber, -1));
            break;
        case Scan::AltEquals:
            loadCharacterSet(view, steppedSet(t.charSetNumber, 1));
            break;
        default:
            break;
    }
}

}  // namespace kestra
