// The navigation and editing keys of the editor.
#include "screens/editor/navigation.h"

#include "screens/editor/character_set_keys.h"
#include "screens/editor/cursor.h"
#include "screens/editor/row_column_keys.h"
#include "screens/editor/typing.h"
#include "screens/editor/view.h"

namespace kestra {

void navigationKey(EditorView ec, const DosKey& press) {
    EditorState& e = ec.editor;
    const int code = press.key.code;

    // Shift+Home / End / PgUp / PgDn jump; Home goes to the start of the
    // row. End and Shift+Del / Shift+Ins are the End key and the row
    // commands outside an area operation or the grid tool; while the line
    // tool is paused the editing keys below are left out.
    if (shiftJump(ec, press)) return;
    if (code == Scan::Home) {
        homeKey(ec);
        return;
    }
    const bool toolNavigating = e.areaActive() || e.gridMode;
    bool editingKeys = true;
    if (!toolNavigating) {
        if (code == Scan::End) {
            endKey(ec);
            return;
        }
        if (!e.tools.linePaused) {
            if ((code == Scan::Del || code == Scan::Ins) && shiftArrow(ec, press)) return;
        } else {
            editingKeys = false;
        }
    }
    if (editingKeys) {
        if (code == Scan::Del && ec.master()) {
            deleteChar(ec);
            return;
        }
        if (code == Scan::Ins) {
            toggleInsert(ec);
            return;
        }
        if (code == Scan::Alt0 || code == Scan::AltMinus || code == Scan::AltEquals) {
            characterSetKey(ec, code);
            return;
        }
    }
    if (e.insertMode &&
        isOneOf(code, {Scan::Left, Scan::Up, Scan::Right, Scan::Down, Scan::PgUp, Scan::PgDn,
                       Scan::End, Scan::Del, Scan::CtrlLeft, Scan::CtrlRight}))
        insertOff(ec);
    if (isOneOf(code, {Scan::Up, Scan::Left, Scan::Right, Scan::Down})) {
        // Shift+arrow slides the form under the cursor.
        if (shiftArrow(ec, press)) return;
        stepCursor(ec, *arrowDirection(code));
        return;
    }
    if (e.highlighting()) return;
    switch (code) {
        case Scan::PgDn:
            pageDown(ec);
            break;
        case Scan::PgUp:
            pageUp(ec);
            break;
        case Scan::CtrlRight:
            viewToRightEdge(ec);
            break;
        case Scan::CtrlLeft:
            viewToLeftEdge(ec);
            break;
        default:
            break;
    }
}

}  // namespace kestra
