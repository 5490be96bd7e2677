// The editor's entry, its loop over keys and the extended-key dispatch.
#include "screens/session/editor_loop.h"

#include <algorithm>
#include <array>

#include "screens/dialogs/help_viewer.h"
#include "screens/drawing/tool_keys.h"
#include "screens/editor/cursor.h"
#include "screens/editor/navigation.h"
#include "screens/editor/painter.h"
#include "screens/editor/prompts.h"
#include "screens/editor/row_column_keys.h"
#include "screens/editor/tab_stops.h"
#include "screens/editor/typing.h"
#include "screens/editor/undo.h"
#include "screens/editor/view.h"
#include "screens/editor/width_dialog.h"

namespace kestra {

namespace {

// Filling in a form, not on its tab-setting screen: Tab and Enter go from
// field to field.
bool fillingIn(const EditorContext& ec) {
    return ec.formMode == FormMode::FillIn && !ec.editor.tabSettingMode;
}

Task<void> showHelpFor(EditorContext& ec) {
    if (ec.editor.tabSettingMode)
        co_await showHelp(ec, HelpTopics::TabStops);
    else if (ec.formMode == FormMode::FillIn)
        co_await showHelp(ec, HelpTopics::FillIn);
    else
        co_await showHelp(ec, HelpTopics::EditMaster);
}

// Ctrl+F8 in master editing: the width dialog over the form.
Task<void> widthCommand(EditorContext& ec) {
    EditorState& e = ec.editor;
    if (ec.formMode == FormMode::FillIn) {
        ec.screen.errorTone();
        co_return;
    }
    if (e.areaActive()) co_return;
    ec.screen.setCursorVisible(false);
    insertOff(ec);
    // The row lengths of rows 2 to 9, under the dialog's frame, are kept as
    // they were; every save and print recomputes them all anyway.
    constexpr int FirstKept = 2, KeptRows = 8;
    std::array<int, KeptRows> kept{};
    std::copy_n(ec.doc.rowLength.begin() + FirstKept, KeptRows, kept.begin());
    co_await widthDialog(ec, ec.doc, e.style, true);
    if (ec.doc.width - e.viewCol < ScreenCols) e.viewCol = ec.doc.width - ScreenCols;
    redrawView(ec);
    ec.doc.recomputeRowLengths();
    std::copy(kept.begin(), kept.end(), ec.doc.rowLength.begin() + FirstKept);
    showPrompt(ec, PromptId::CurrentBar);
    ec.screen.setCursorVisible(true);
}

// Runs the tool of `code`, then each tool that the one before was left
// with.
Task<void> runToolKey(EditorContext& ec, int code) {
    while (code != NoPendingCommand)
        code = co_await runToolForKey(ToolUi{ec, ec, ec.history}, code);
}

// Alt+Backspace undoes the last change to the form; Alt+Shift+Backspace,
// or Ctrl+Y where a terminal cannot send that, redoes it. True when the key
// was one of them.
bool historyKey(EditorContext& ec, const DosKey& press) {
    const KeyCode& key = press.key;
    const ShiftState& shift = press.shift;
    const bool altBackspace = key.isExtended(Scan::AltBackspace);
    const bool ctrlY = key.isPlain(Ascii::CtrlY) && shift.ctrlHeld != 0;
    if (!altBackspace && !ctrlY) return false;
    insertOff(ec);
    if (ctrlY || shift.shiftHeld != 0)
        redoStep(ec.history, ec);
    else
        undoStep(ec.history, ec);
    return true;
}

void leaveLoop(EditorContext& ec) {
    ec.screen.setCursorVisible(false);
    insertOff(ec);
}

// The style keys are the Alt+letter keys, extended codes 16 to 50.
constexpr int FirstStyleKey = 16, LastStyleKey = 50;

}  // namespace

Task<void> enterEditor(EditorContext& ec) {
    FormDocument& d = ec.doc;
    EditorState& e = ec.editor;
    d.textFileLength = 0;
    d.entryExtension = d.extension;

    ec.workPage = ScreenPage::Editor;
    ec.formOpen = true;
    e.tools.line.kind = LineKind::Single;
    e.gridMode = e.fillActive = e.duplicateMode = e.quietRedraw = false;
    e.tabSettingMode = e.insertMode = e.tabMoveActive = e.jumpActive = false;
    e.area = AreaSelection{};
    e.stepIndex = e.stepCount = 1;

    e.curRow = e.curCol = 1;
    // Normal, with bold typing of blanks off.
    resetCurrentStyle(e.style);
    showPrompt(ec, PromptId::CurrentBar);

    e.viewRow = e.viewCol = 0;
    ec.screen.moveCursor(1, 1);
    showPosition(ec);
    startHistory(ec);
    co_await editorLoop(ec);
}

namespace {

// The view rows one step of the mouse wheel scrolls.
constexpr int WheelRows = 3;

// The mouse in the form: a click puts the cursor on the cell (a move, as
// the arrows make it); the wheel scrolls the view by rows, the cursor
// keeping its place on the screen, as PgUp and PgDn keep it. Anything else
// (a click on the status rows, a release) is nothing.
void mouseInForm(EditorContext& ec, const Screen::Input& input) {
    EditorState& e = ec.editor;
    const MouseEvent& m = input.mouse;
    if (input.wheel()) {
        const int rows = m.kind == MouseEvent::Kind::WheelDown ? WheelRows : -WheelRows;
        const int target = std::clamp(e.viewRow + rows, 0, LastViewRow);
        if (target == e.viewRow) return;
        beginStep(ec, EditKind::Other);
        while (e.viewRow != target) {
            if (target > e.viewRow) {
                ++e.viewRow;
                scrollViewUp(ec);
            } else {
                --e.viewRow;
                scrollViewDown(ec);
            }
        }
        correctWidePosition(ec);
        endCommand(ec);
        showPosition(ec);
        return;
    }
    if (!input.pressed() || m.row > ScreenWorkRows) return;
    beginStep(ec, EditKind::Other);
    e.curRow = m.row;
    e.curCol = m.col;
    correctWidePosition(ec);
    endCommand(ec);
    showPosition(ec);
}

}  // namespace

Task<void> editorLoop(EditorContext& ec) {
    Screen& s = ec.screen;
    EditorState& e = ec.editor;
    for (;;) {
        placeCursor(ec);
        s.setCursorVisible(true);
        const Screen::Input input = co_await s.nextInput();
        if (input.isMouse) {
            mouseInForm(ec, input);
            continue;
        }
        DosKey press{input.key, input.shift};

        // While filling in (and on the tab-setting screen) the space bar
        // steps over fixed text.
        if (press.key.isPlain(Ascii::Space) &&
            ec.doc.kind(e.formRow(), e.formCol()) == FieldKind::MasterText &&
            (ec.formMode == FormMode::FillIn || e.tabSettingMode))
            press.key = KeyCode::extendedKey(Scan::Right);

        const ShiftState shift = press.shift;
        if (historyKey(ec, press)) continue;

        if (press.key.extended()) {
            const bool erases = press.key.isExtended(Scan::Del) && shift.shiftHeld == 0;
            beginStep(ec, erases ? EditKind::Deleting : EditKind::Other);
            co_await dispatchExtendedKey(ec, press);
            if (!erases) endCommand(ec);
            showPosition(ec);
            continue;
        }

        const int code = press.key.code;
        const bool ctrl = shift.ctrlHeld != 0;
        // With Ctrl held only the four Ctrl commands act.
        if (ctrl && !isOneOf(code, {Ascii::CtrlZ, Ascii::CtrlE, Ascii::CtrlC, Ascii::CtrlA}))
            continue;
        // A typed character continues a run on its row; on the tab-setting
        // screen every key sets or clears one stop, a step of its own.
        const bool types = !ctrl && !e.tabSettingMode && code != Ascii::Tab &&
                           code != Ascii::Enter && code != Ascii::Esc && code != Ascii::Backspace;
        // A paste is one step however many rows it types on.
        const int paste = input.paste;
        const EditKind kind = paste != 0                 ? EditKind::Pasting
                              : types                    ? EditKind::Typing
                              : code == Ascii::Backspace ? EditKind::Deleting
                                                         : EditKind::Other;
        beginStep(ec, kind, paste);
        if (ctrl && code == Ascii::CtrlZ && e.tabSettingMode) {
            clearAllTabStopsOnScreen(ec);
        } else if (ctrl && code == Ascii::CtrlC) {
            centreRow(ec);
        } else if (ctrl && code == Ascii::CtrlE) {
            eraseToEnd(ec, e.formRow());
        } else if (ctrl && code == Ascii::CtrlA) {
            eraseToEnd(ec, FormRows);
        } else if (code == Ascii::Tab && fillingIn(ec)) {
            goToNextTabStop(ec, TabKey::Tab);
        } else if (code == Ascii::Enter && fillingIn(ec) && shift.shiftHeld == 0) {
            goToNextTabStop(ec, TabKey::Enter);
        } else if (code == Ascii::Tab || code == Ascii::Enter) {
            insertOff(ec);
            if (code == Ascii::Tab)
                tabRight(ec);
            else if (shift.shiftHeld != 0)
                pickUp(ec);
            else
                newLine(ec);
        } else if (code == Ascii::Esc) {
            commitStep(ec);
            leaveLoop(ec);
            co_return;
        } else if (code == Ascii::Backspace) {
            insertOff(ec);
            backspace(ec);
            showPosition(ec);
        } else {
            typeKey(ec, press.key.code);
        }
        if (kind == EditKind::Other) endCommand(ec);
    }
}

Task<void> dispatchExtendedKey(EditorContext& ec, const DosKey& press) {
    EditorState& e = ec.editor;
    const int code = press.key.code;

    e.stepIndex = e.stepCount = 1;
    if (code == Scan::AltH) {
        co_await showHelpFor(ec);
        co_return;
    }
    // Ctrl+F9 / F10 insert or delete a column only with Shift held too;
    // nothing else uses these codes.
    if (code == Scan::CtrlF9 || code == Scan::CtrlF10) {
        columnCommand(ec, press);
        co_return;
    }
    if (e.insertMode && isOneOf(code, {Scan::Home, Scan::End, Scan::CtrlHome, Scan::CtrlPgUp,
                                       Scan::CtrlPgDn, Scan::CtrlEnd, Scan::ShiftTab}))
        insertOff(ec);
    if (code == Scan::CtrlF8) {
        co_await widthCommand(ec);
        co_return;
    }
    if (isToolKey(code)) {
        // The grid tool is for masters only.
        if (code == Scan::CtrlF4 && !ec.master()) co_return;
        co_await runToolKey(ec, code);
        co_return;
    }
    if (code >= FirstStyleKey && code <= LastStyleKey) {
        if (selectStyle(e.style, code)) showPrompt(ec, PromptId::StatusBar);
        co_return;
    }
    if (code == Scan::ShiftTab) {
        if (fillingIn(ec))
            goToPreviousTabStop(ec);
        else
            tabLeft(ec);
        co_return;
    }
    navigationKey(ec, press);
}

}  // namespace kestra
