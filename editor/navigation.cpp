// The navigation and editing keys of the editor.
#include "editor/navigation.h"

#include <algorithm>
#include <initializer_list>

#include "editor/cursor.h"
#include "editor/typing.h"
#include "editor/view.h"

namespace kestra {

namespace {

bool isOneOf(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

void navigationKey(EditorContext& ec) {
    EditorState& e = ec.editor;
    const int code = e.key.code;
    const bool shiftHeld = ec.screen.readShiftState().shiftHeld != 0;

    // Shift+Home / End / PgUp / PgDn and Home are jump keys of the row and
    // column commands; so are End and Shift+Del / Shift+Ins outside an area
    // operation or the grid tool.
    if (isOneOf(code, {Scan::Home, Scan::End, Scan::PgUp, Scan::PgDn}) && shiftHeld) return;
    if (code == Scan::Home) return;
    const bool toolNavigating = e.areaActive() || e.gridMode;
    bool editingKeys = true;
    if (!toolNavigating) {
        if (code == Scan::End) return;
        if (!e.tools.linePaused) {
            if ((code == Scan::Del || code == Scan::Ins) && shiftHeld) return;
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
        // Alt+0, Alt+-, Alt+=: the character sets on the function keys,
        // which come with the drawing tools.
        if (code == Scan::Alt0 || code == Scan::AltMinus || code == Scan::AltEquals) return;
    }
    if (e.insertMode &&
        isOneOf(code, {Scan::Left, Scan::Up, Scan::Right, Scan::Down, Scan::PgUp, Scan::PgDn,
                       Scan::End, Scan::Del, Scan::CtrlLeft, Scan::CtrlRight}))
        insertOff(ec);
    if (isOneOf(code, {Scan::Up, Scan::Left, Scan::Right, Scan::Down})) {
        // Shift+arrow is a jump key of the row and column commands.
        if (shiftHeld) return;
        const Direction d = code == Scan::Up     ? Direction::Up
                            : code == Scan::Down ? Direction::Down
                            : code == Scan::Left ? Direction::Left
                                                 : Direction::Right;
        stepCursor(ec, d);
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
