// The editor's entry, key loop, extended-key dispatch and cursor moves.
#include "editor/editor.h"

#include <algorithm>

#include "editor/tab_stops.h"
#include "editor/typing.h"
#include "editor/view.h"
#include "files/help_viewer.h"
#include "form/width_dialog.h"
#include "screen/prompts.h"
#include "shell/program.h"

namespace kestra {

namespace {

bool master(const Program& p) {
    return p.formMode != FormMode::FillIn;
}

bool fillingIn(const Program& p) {
    return p.formMode == FormMode::FillIn && !p.editor.tabSettingMode;
}

bool fillerAt(const Program& p, int row, int col) {
    return p.doc.ch(row, col) == WideFiller;
}

void placeCursor(Program& p) {
    p.screen.moveCursor(p.editor.curRow, p.editor.curCol);
}

// The double-width rules of a move are not applied while an area is being
// highlighted: the cursor then marks cells, not characters.
void correctUnlessHighlighting(Program& p) {
    if (!p.editor.highlighting()) correctWidePosition(p);
}

// Right at screen column 80 with columns left: the view moves right by the
// remaining steps of the move (one outside a Tab move).
void scrollRight(Program& p) {
    EditorState& e = p.editor;
    const int width = p.doc.width;
    p.screen.setCursorVisible(false);
    const int s = std::min(e.stepCount - e.stepIndex + 1, width - e.formCol());
    e.viewCol += s;
    e.stepIndex = e.stepCount;
    // A double-width character whose filler would stand just beyond the
    // screen edge is brought fully into view.
    if (!e.jumpActive && fillerAt(p, e.formRow(), e.formCol() + 1) && e.formCol() < width)
        e.viewCol += 1;
    redrawView(p);
    correctUnlessHighlighting(p);
}

void scrollLeft(Program& p) {
    EditorState& e = p.editor;
    p.screen.setCursorVisible(false);
    const int s = std::min(e.stepCount - e.stepIndex + 1, e.viewCol);
    e.viewCol -= s;
    e.stepIndex = e.stepCount;
    if (!e.jumpActive && e.viewCol > 0 && fillerAt(p, e.formRow(), e.formCol())) e.viewCol -= 1;
    redrawView(p);
    correctUnlessHighlighting(p);
}

void leftStep(Program& p) {
    EditorState& e = p.editor;
    if (e.curCol == 1) {
        if (e.viewCol > 0) scrollLeft(p);
        return;
    }
    if (!e.highlighting() && fillerAt(p, e.formRow(), e.formCol() - 1)) {
        if (e.curCol > 2) {
            e.curCol -= 1;
        } else if (e.viewCol > 0) {
            // The character of the filler in screen column 1 lies left of
            // the view: bring it in and stand on it, rather than stepping
            // onto the filler and being corrected back.
            e.viewCol -= 1;
            e.curCol = 1;
            redrawView(p);
            return;
        }
    }
    e.curCol -= 1;
    correctUnlessHighlighting(p);
}

void rightStep(Program& p) {
    EditorState& e = p.editor;
    const int width = p.doc.width;
    const int k = e.formCol();
    if (e.curCol == ScreenCols) {
        if (k < width) scrollRight(p);
        return;
    }
    if (!e.tabMoveActive && !e.highlighting() && fillerAt(p, e.formRow(), k + 1)) {
        if (k == width - 1) return;
        if (e.curCol < 79) {
            e.curCol += 2;
        } else {
            e.curCol = ScreenCols;
            scrollRight(p);
            return;
        }
    } else {
        e.curCol += 1;
    }
    if (!e.tabMoveActive) correctUnlessHighlighting(p);
}

void upStep(Program& p) {
    EditorState& e = p.editor;
    if (e.formRow() == 1) return;
    if (e.curRow == 1) {
        e.viewRow -= 1;
        scrollViewDown(p);
        return;
    }
    e.curRow -= 1;
    correctUnlessHighlighting(p);
}

void downStep(Program& p) {
    EditorState& e = p.editor;
    if (e.formRow() == FormRows) return;
    if (e.curRow == 23) {
        e.viewRow += 1;
        scrollViewUp(p);
        return;
    }
    e.curRow += 1;
    correctUnlessHighlighting(p);
}

void showHelpFor(Program& p) {
    if (p.editor.tabSettingMode)
        showHelp(p, HelpTopics::TabStops);
    else if (p.formMode == FormMode::FillIn)
        showHelp(p, HelpTopics::FillIn);
    else
        showHelp(p, HelpTopics::EditMaster);
}

void widthCommand(Program& p) {
    EditorState& e = p.editor;
    if (p.formMode == FormMode::FillIn) {
        p.screen.errorTone();
        return;
    }
    if (e.areaActive()) return;
    p.screen.setCursorVisible(false);
    insertOff(p);
    // The row lengths of rows 2 to 9, under the dialog's frame, are kept as
    // they were; every save and print recomputes them all anyway.
    std::array<int, 8> kept{};
    std::copy(p.doc.rowLength.begin() + 2, p.doc.rowLength.begin() + 10, kept.begin());
    widthDialog(p, true);
    if (p.doc.width - e.viewCol < ScreenCols) e.viewCol = p.doc.width - ScreenCols;
    redrawView(p);
    p.doc.recomputeRowLengths();
    std::copy(kept.begin(), kept.end(), p.doc.rowLength.begin() + 2);
    showPrompt(p, PromptId::CurrentBar);
    p.screen.setCursorVisible(true);
}

// Rules 6 to 9 of the dispatch: the tool keys. The area, grid, line and
// fill tools are not part of the editor core; until they are linked in,
// their keys do nothing. A tool that returns with pendingCommand set has
// that key run at once.
bool dispatchToolKey(Program& p, int code) {
    switch (code) {
        case 94:
        case 95:
        case 96:   // MOVE, COPY, ERASE an area
        case 97:   // DRAW GRID
        case 100:  // FILL AREA
            return true;
        case 98:
        case 99:  // DRAW LINES, DUPLICATE: the line tool draws over, never inserts
            insertOff(p);
            return true;
        default:
            return false;
    }
}

void runToolKey(Program& p, int code) {
    EditorState& e = p.editor;
    while (dispatchToolKey(p, code) && e.pendingCommand != 0) {
        code = e.pendingCommand;
        e.key = KeyCode::extendedKey(static_cast<uint8_t>(code));
        e.pendingCommand = 0;
    }
}

bool isOneOf(int code, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

void leaveLoop(Program& p) {
    p.screen.setCursorVisible(false);
    insertOff(p);
}

}  // namespace

void enterEditor(Program& p) {
    FormDocument& d = p.doc;
    EditorState& e = p.editor;
    d.textFileLength = 0;
    d.entryExtension = d.extension;

    p.workPage = ScreenPage::Editor;
    e.tools.lineKind = LineKind::Single;
    d.modified = false;
    e.gridMode = e.fillActive = e.duplicateMode = e.quietRedraw = false;
    e.tabSettingMode = e.insertMode = e.tabMoveActive = e.jumpActive = false;
    e.area = AreaSelection{};
    e.pendingCommand = 0;
    e.stepIndex = e.stepCount = 1;

    e.curRow = e.curCol = 1;
    // Normal, with bold typing of blanks off.
    resetCurrentStyle(e.style);
    showPrompt(p, PromptId::CurrentBar);

    e.viewRow = e.viewCol = 0;
    p.screen.moveCursor(1, 1);
    showPosition(p);
    editorLoop(p);
}

void editorLoop(Program& p) {
    Screen& s = p.screen;
    EditorState& e = p.editor;
    for (;;) {
        placeCursor(p);
        s.setCursorVisible(true);
        e.pendingCommand = 0;
        e.blankTyped = false;
        e.key = s.waitKey();

        // While filling in (and on the tab-setting screen) the space bar
        // steps over fixed text.
        if (e.key.isPlain(32) && p.doc.kind(e.formRow(), e.formCol()) == FieldKind::MasterText &&
            (p.formMode == FormMode::FillIn || e.tabSettingMode))
            e.key = KeyCode::extendedKey(Scan::Right);

        if (e.key.extended()) {
            dispatchExtendedKey(p);
            showPosition(p);
            continue;
        }

        const ShiftState shift = s.readShiftState();
        const int code = e.key.code;
        const bool ctrl = shift.ctrlHeld != 0;
        if (ctrl && !isOneOf(code, {26, 5, 3, 1})) continue;
        if (ctrl && code == 26 && e.tabSettingMode) {
            clearAllTabStops(p);
        } else if (ctrl && code == 3) {
            centreRow(p);
        } else if (ctrl && code == 5) {
            eraseToEnd(p, e.formRow());
            p.doc.modified = true;
        } else if (ctrl && code == 1) {
            eraseToEnd(p, FormRows);
            p.doc.modified = true;
        } else if (code == Ascii::Tab && fillingIn(p)) {
            nextTabStop(p, TabKey::Tab);
        } else if (code == Ascii::Enter && fillingIn(p) && shift.shiftHeld == 0) {
            nextTabStop(p, TabKey::Enter);
        } else if (code == Ascii::Tab || code == Ascii::Enter) {
            insertOff(p);
            if (code == Ascii::Tab)
                tabRight(p);
            else if (shift.shiftHeld != 0)
                pickUp(p);
            else
                newLine(p);
        } else if (code == Ascii::Esc) {
            leaveLoop(p);
            return;
        } else if (code == Ascii::Backspace) {
            insertOff(p);
            backspace(p);
            p.doc.modified = true;
            showPosition(p);
        } else {
            typeKey(p);
        }
    }
}

void dispatchExtendedKey(Program& p) {
    EditorState& e = p.editor;
    const int code = e.key.code;
    const ShiftState shift = p.screen.readShiftState();
    const bool shiftHeld = shift.shiftHeld != 0;

    e.stepIndex = e.stepCount = 1;
    if (code == Scan::AltH) {
        showHelpFor(p);
        return;
    }
    // Ctrl+Shift+F9 / F10 insert or delete a column; they belong to the
    // row and column commands, which are not part of the editor core.
    if (code == 102 || code == 103) return;
    if (e.insertMode && isOneOf(code, {71, 79, 119, 132, 118, 117, 15})) insertOff(p);
    if (code == 101) {
        widthCommand(p);
        return;
    }
    if (code >= 94 && code <= 100) {
        if (code == 97 && !master(p)) return;
        runToolKey(p, code);
        return;
    }
    if (code >= 16 && code <= 50) {
        if (selectStyle(e.style, code)) showPrompt(p, PromptId::StatusBar);
        return;
    }
    if (code == Scan::ShiftTab) {
        if (fillingIn(p))
            previousTabStop(p);
        else
            tabLeft(p);
        return;
    }
    // Shift+Home / End / PgUp / PgDn and Home are jump keys of the row and
    // column commands; so are End and Shift+Del / Shift+Ins outside an area
    // operation or the grid tool.
    if (isOneOf(code, {71, 79, 73, 81}) && shiftHeld) return;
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
        if (code == Scan::Del && master(p)) {
            deleteChar(p);
            return;
        }
        if (code == Scan::Ins) {
            toggleInsert(p);
            return;
        }
        // Alt+0, Alt+-, Alt+=: the character sets on the function keys,
        // which come with the drawing tools.
        if (code == Scan::Alt0 || code == Scan::AltMinus || code == Scan::AltEquals) return;
    }
    if (e.insertMode && isOneOf(code, {75, 72, 77, 80, 73, 81, 79, 83, 115, 116})) insertOff(p);
    if (isOneOf(code, {72, 75, 77, 80})) {
        // Shift+arrow is a jump key of the row and column commands.
        if (shiftHeld) return;
        const Direction d = code == Scan::Up     ? Direction::Up
                            : code == Scan::Down ? Direction::Down
                            : code == Scan::Left ? Direction::Left
                                                 : Direction::Right;
        stepCursor(p, d);
        return;
    }
    if (e.highlighting()) return;
    switch (code) {
        case Scan::PgDn:
            pageDown(p);
            break;
        case Scan::PgUp:
            pageUp(p);
            break;
        case Scan::CtrlRight:
            viewToRightEdge(p);
            break;
        case Scan::CtrlLeft:
            viewToLeftEdge(p);
            break;
        default:
            break;
    }
}

void stepCursor(Program& p, Direction d) {
    switch (d) {
        case Direction::Left:
            leftStep(p);
            break;
        case Direction::Right:
            rightStep(p);
            break;
        case Direction::Up:
            upStep(p);
            break;
        case Direction::Down:
            downStep(p);
            break;
    }
    placeCursor(p);
}

void correctWidePosition(Program& p) {
    EditorState& e = p.editor;
    if (e.tabMoveActive || e.highlighting()) return;
    if (!fillerAt(p, e.formRow(), e.formCol())) return;
    e.curCol += e.curCol > 1 ? -1 : 1;
    placeCursor(p);
}

void tabRight(Program& p) {
    EditorState& e = p.editor;
    p.screen.setCursorVisible(false);
    e.tabMoveActive = true;
    e.stepCount = 8;
    for (e.stepIndex = 1; e.stepIndex <= e.stepCount; ++e.stepIndex)
        stepCursor(p, Direction::Right);
    e.stepIndex = e.stepCount = 1;
    e.tabMoveActive = false;
    correctWidePosition(p);
    showPosition(p);
}

void tabLeft(Program& p) {
    EditorState& e = p.editor;
    p.screen.setCursorVisible(false);
    e.stepCount = 8;
    for (e.stepIndex = 1; e.stepIndex <= e.stepCount; ++e.stepIndex) stepCursor(p, Direction::Left);
    e.stepIndex = e.stepCount = 1;
    p.screen.setCursorVisible(true);
    showPosition(p);
}

void newLine(Program& p) {
    EditorState& e = p.editor;
    if (e.curRow == 23) {
        if (e.formRow() < FormRows) {
            e.viewRow += 1;
            scrollViewUp(p);
        }
    } else {
        e.curRow += 1;
    }
    e.curCol = 1;
    placeCursor(p);
    showPosition(p);
}

}  // namespace kestra
