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
bool fillingIn(const EditorView& view) {
    return view.formMode == FormMode::FillIn && !view.editor.tabSettingMode;
}

Task<void> showHelpFor(Ui ui, EditorView view) {
    if (view.editor.tabSettingMode)
        co_await showHelp(ui, HelpTopics::TabStops);
    else if (view.formMode == FormMode::FillIn)
        co_await showHelp(ui, HelpTopics::FillIn);
    else
        co_await showHelp(ui, HelpTopics::EditMaster);
}

// Ctrl+F8 in master editing: the width dialog over the form.
Task<void> widthCommand(Ui ui, EditorView view) {
    EditorState& e = view.editor;
    if (view.formMode == FormMode::FillIn) {
        view.screen.errorTone();
        co_return;
    }
    if (e.areaActive()) co_return;
    view.screen.setCursorVisible(false);
    insertOff(view);
    // The row lengths of rows 2 to 9, under the dialog's frame, are kept as
    // they were; every save and print recomputes them all anyway.
    constexpr int FirstKept = 2, KeptRows = 8;
    std::array<int, KeptRows> kept{};
    std::copy_n(view.doc.rowLength.begin() + FirstKept, KeptRows, kept.begin());
    co_await widthDialog(ui, view.doc, e.style, true);
    if (view.doc.width - e.viewCol < ScreenCols) e.viewCol = view.doc.width - ScreenCols;
    redrawView(view);
    view.doc.recomputeRowLengths();
    std::copy(kept.begin(), kept.end(), view.doc.rowLength.begin() + FirstKept);
    showPrompt(view, PromptId::CurrentBar);
    view.screen.setCursorVisible(true);
}

// Runs the tool of `code`, then each tool that the one before was left
// with.
Task<void> runToolKey(EditingUi ed, int code) {
    while (code != NoPendingCommand) code = co_await runToolForKey(ed, code);
}

// Alt+Backspace undoes the last change to the form; Alt+Shift+Backspace,
// or Ctrl+Y where a terminal cannot send that, redoes it. True when the key
// was one of them.
bool historyKey(FormHistory& history, EditorView view, const DosKey& press) {
    const KeyCode& key = press.key;
    const ShiftState& shift = press.shift;
    const bool altBackspace = key.isExtended(Scan::AltBackspace);
    const bool ctrlY = key.isPlain(Ascii::CtrlY) && shift.ctrlHeld != 0;
    if (!altBackspace && !ctrlY) return false;
    insertOff(view);
    if (ctrlY || shift.shiftHeld != 0)
        redoStep(history, view);
    else
        undoStep(history, view);
    return true;
}

void leaveLoop(EditorView view) {
    view.screen.setCursorVisible(false);
    insertOff(view);
}

// The style keys are the Alt+letter keys, extended codes 16 to 50.
constexpr int FirstStyleKey = 16, LastStyleKey = 50;

}  // namespace

Task<void> enterEditor(EditingUi ed, bool& formOpen) {
    const EditorView view = ed.view;
    FormDocument& d = view.doc;
    EditorState& e = view.editor;
    d.textFileLength = 0;
    d.entryExtension = d.extension;

    view.workPage = ScreenPage::Editor;
    formOpen = true;
    e.tools.line.kind = LineKind::Single;
    e.gridMode = e.fillActive = e.duplicateMode = e.quietRedraw = false;
    e.tabSettingMode = e.insertMode = e.tabMoveActive = e.jumpActive = false;
    e.area = AreaSelection{};
    e.stepIndex = e.stepCount = 1;

    e.curRow = e.curCol = 1;
    // Normal, with bold typing of blanks off.
    resetCurrentStyle(e.style);
    showPrompt(view, PromptId::CurrentBar);

    e.viewRow = e.viewCol = 0;
    view.screen.moveCursor(1, 1);
    showPosition(view);
    startHistory(ed.edits());
    co_await editorLoop(ed);
}

namespace {

// The view rows one step of the mouse wheel scrolls.
constexpr int WheelRows = 3;

// The mouse in the form: a click puts the cursor on the cell (a move, as
// the arrows make it); the wheel scrolls the view by rows, the cursor
// keeping its place on the screen, as PgUp and PgDn keep it. Anything else
// (a click on the status rows, a release) is nothing.
void mouseInForm(EditingUi ed, const Screen::Input& input) {
    const EditorView view = ed.view;
    EditorState& e = view.editor;
    const MouseEvent& m = input.mouse;
    if (input.wheel()) {
        const int rows = m.kind == MouseEvent::Kind::WheelDown ? WheelRows : -WheelRows;
        const int target = std::clamp(e.viewRow + rows, 0, LastViewRow);
        if (target == e.viewRow) return;
        beginStep(ed.edits(), EditKind::Other);
        while (e.viewRow != target) {
            if (target > e.viewRow) {
                ++e.viewRow;
                scrollViewUp(view);
            } else {
                --e.viewRow;
                scrollViewDown(view);
            }
        }
        correctWidePosition(view);
        endCommand(ed.edits());
        showPosition(view);
        return;
    }
    if (!input.pressed() || m.row > ScreenWorkRows) return;
    beginStep(ed.edits(), EditKind::Other);
    e.curRow = m.row;
    e.curCol = m.col;
    correctWidePosition(view);
    endCommand(ed.edits());
    showPosition(view);
}

}  // namespace

namespace {

// While filling in (and on the tab-setting screen) the space bar steps over
// fixed text, as Right does.
DosKey spaceOverFixedText(const EditorView& view, DosKey press) {
    const EditorState& e = view.editor;
    if (press.key.isPlain(Ascii::Space) &&
        view.doc.kind(e.formRow(), e.formCol()) == FieldKind::MasterText &&
        (view.formMode == FormMode::FillIn || e.tabSettingMode))
        press.key = KeyCode::extendedKey(Scan::Right);
    return press;
}

// What a plain key is to the edit history. A typed character continues a
// run on its row; on the tab-setting screen every key sets or clears one
// stop, a step of its own. A paste is one step however many rows it types
// on.
EditKind plainKeyKind(const EditorState& e, int code, bool ctrl, int paste) {
    const bool types = !ctrl && !e.tabSettingMode && code != Ascii::Tab && code != Ascii::Enter &&
                       code != Ascii::Esc && code != Ascii::Backspace;
    return paste != 0                 ? EditKind::Pasting
           : types                    ? EditKind::Typing
           : code == Ascii::Backspace ? EditKind::Deleting
                                      : EditKind::Other;
}

// Carries out the plain key `press`, typed from the paste `paste` (0: the
// keyboard). False for Esc, which leaves the editor.
bool plainKey(EditingUi ed, const DosKey& press, int paste) {
    const EditorView view = ed.view;
    const EditorState& e = view.editor;
    const int code = press.key.code;
    const bool ctrl = press.shift.ctrlHeld != 0;
    const bool shift = press.shift.shiftHeld != 0;
    // With Ctrl held only the four Ctrl commands act.
    if (ctrl && !isOneOf(code, {Ascii::CtrlZ, Ascii::CtrlE, Ascii::CtrlC, Ascii::CtrlA}))
        return true;
    const EditKind kind = plainKeyKind(e, code, ctrl, paste);
    beginStep(ed.edits(), kind, paste);
    if (ctrl && code == Ascii::CtrlZ && e.tabSettingMode) {
        clearAllTabStopsOnScreen(view);
    } else if (ctrl && code == Ascii::CtrlC) {
        centreRow(view);
    } else if (ctrl && code == Ascii::CtrlE) {
        eraseToEnd(view, e.formRow());
    } else if (ctrl && code == Ascii::CtrlA) {
        eraseToEnd(view, FormRows);
    } else if (code == Ascii::Tab && fillingIn(view)) {
        goToNextTabStop(view, TabKey::Tab);
    } else if (code == Ascii::Enter && fillingIn(view) && !shift) {
        goToNextTabStop(view, TabKey::Enter);
    } else if (code == Ascii::Tab || code == Ascii::Enter) {
        insertOff(view);
        if (code == Ascii::Tab)
            tabRight(view);
        else if (shift)
            pickUp(view);
        else
            newLine(view);
    } else if (code == Ascii::Esc) {
        commitStep(ed.edits());
        leaveLoop(view);
        return false;
    } else if (code == Ascii::Backspace) {
        insertOff(view);
        backspace(view);
        showPosition(view);
    } else {
        typeKey(view, press.key.code);
    }
    if (kind == EditKind::Other) endCommand(ed.edits());
    return true;
}

}  // namespace

Task<void> editorLoop(EditingUi ed) {
    const EditorView view = ed.view;
    Screen& s = view.screen;
    for (;;) {
        placeCursor(view);
        s.setCursorVisible(true);
        const Screen::Input input = co_await s.nextInput();
        if (input.isMouse) {
            mouseInForm(ed, input);
            continue;
        }
        const DosKey press = spaceOverFixedText(view, DosKey{input.key, input.shift});
        if (historyKey(ed.history, view, press)) continue;
        if (press.key.extended()) {
            const bool erases = press.key.isExtended(Scan::Del) && press.shift.shiftHeld == 0;
            beginStep(ed.edits(), erases ? EditKind::Deleting : EditKind::Other);
            co_await dispatchExtendedKey(ed, press);
            if (!erases) endCommand(ed.edits());
            showPosition(view);
            continue;
        }
        if (!plainKey(ed, press, input.paste)) co_return;
    }
}

Task<void> dispatchExtendedKey(EditingUi ed, const DosKey& press) {
    const EditorView view = ed.view;
    EditorState& e = view.editor;
    const int code = press.key.code;

    e.stepIndex = e.stepCount = 1;
    if (code == Scan::AltH) {
        co_await showHelpFor(ed.ui, view);
        co_return;
    }
    // Ctrl+F9 / F10 insert or delete a column only with Shift held too;
    // nothing else uses these codes.
    if (code == Scan::CtrlF9 || code == Scan::CtrlF10) {
        columnCommand(view, press);
        co_return;
    }
    if (e.insertMode && isOneOf(code, {Scan::Home, Scan::End, Scan::CtrlHome, Scan::CtrlPgUp,
                                       Scan::CtrlPgDn, Scan::CtrlEnd, Scan::ShiftTab}))
        insertOff(view);
    if (code == Scan::CtrlF8) {
        co_await widthCommand(ed.ui, view);
        co_return;
    }
    if (isToolKey(code)) {
        // The grid tool is for masters only.
        if (code == Scan::CtrlF4 && !view.master()) co_return;
        co_await runToolKey(ed, code);
        co_return;
    }
    if (code >= FirstStyleKey && code <= LastStyleKey) {
        if (selectStyle(e.style, code)) showPrompt(view, PromptId::StatusBar);
        co_return;
    }
    if (code == Scan::ShiftTab) {
        if (fillingIn(view))
            goToPreviousTabStop(view);
        else
            tabLeft(view);
        co_return;
    }
    navigationKey(view, press);
}

}  // namespace kestra
