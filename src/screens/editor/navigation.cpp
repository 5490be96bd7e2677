// The navigation and editing keys of the editor.
#include "screens/editor/navigation.h"

#include "screens/editor/character_set_keys.h"
#include "screens/editor/cursor.h"
#include "screens/editor/row_column_keys.h"
#include "screens/editor/typing.h"
#include "screens/editor/view.h"

namespace kestra {

void navigationKey(EditorView view, const DosKey& press) {
    EditorState& e = view.editor;
    const int code = press.key.code;

    // Shift+Home / End / PgUp / PgDn jump; Home goes to the start of the
    // row. End and Shift+Del / Shift+Ins are the End key and the row
    // commands outside an area operation or the grid tool; while the line
    // tool is paused the editing keys below are left out.
    if (shiftJump(view, press)) return;
    if (code == Scan::Home) {
        homeKey(view);
        return;
    }
    const bool toolNavigating = e.areaActive() || e.gridMode;
    bool editingKeys = true;
    if (!toolNavigating) {
        if (code == Scan::End) {
            endKey(view);
            return;
        }
        if (!e.tools.linePaused) {
            if ((code == Scan::Del || code == Scan::Ins) && shiftArrow(view, press)) return;
        } else {
            editingKeys = false;
        }
    }
    if (editingKeys) {
        if (code == Scan::Del && view.master()) {
            deleteChar(view);
            return;
        }
        if (code == Scan::Ins) {
            toggleInsert(view);
            return;
        }
        if (code == Scan::Alt0 || code == Scan::AltMinus || code == Scan::AltEquals) {
            characterSetKey(view, code);
            return;
        }
    }
    if (e.insertMode &&
        isOneOf(code, {Scan::Left, Scan::Up, Scan::Right, Scan::Down, Scan::PgUp, Scan::PgDn,
                       Scan::End, Scan::Del, Scan::CtrlLeft, Scan::CtrlRight}))
        insertOff(view);
    if (isOneOf(code, {Scan::Up, Scan::Left, Scan::Right, Scan::Down})) {
        // Shift+arrow slides the form under the cursor.
        if (shiftArrow(view, press)) return;
        stepCursor(view, *arrowDirection(code));
        return;
    }
    if (e.highlighting()) return;
    switch (code) {
        case Scan::PgDn:
            pageDown(view);
            break;
        case Scan::PgUp:
            pageUp(view);
            break;
        case Scan::CtrlRight:
            viewToRightEdge(view);
            break;
        case Scan::CtrlLeft:
            viewToLeftEdge(view);
            break;
        default:
            break;
    }
}

}  // namespace kestra
