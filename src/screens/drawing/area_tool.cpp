// The area tool's two key loops: highlighting the rectangle, and placing
// the block's copies (MOVE and COPY).
#include "screens/drawing/area_tool.h"

#include <optional>
#include <string>

#include "models/form/block_ops.h"
#include "screens/dialogs/help_viewer.h"
#include "screens/drawing/tool_keys.h"
#include "screens/editor/cursor.h"
#include "screens/editor/painter.h"
#include "screens/editor/prompts.h"
#include "screens/editor/row_column_keys.h"
#include "screens/editor/typing.h"
#include "screens/editor/undo.h"
#include "screens/editor/view.h"

namespace kestra {

namespace {

// The view and the cursor as they were when the tool started; End and Esc
// of the highlighting go back to them.
struct SavedView {
    int viewRow = 0, viewCol = 0, curRow = 1, curCol = 1;
};

SavedView saveView(const EditorState& e) {
    return {e.viewRow, e.viewCol, e.curRow, e.curCol};
}

void restoreView(EditorView view, const SavedView& saved) {
    EditorState& e = view.editor;
    e.viewRow = saved.viewRow;
    e.viewCol = saved.viewCol;
    e.curRow = saved.curRow;
    e.curCol = saved.curCol;
    redrawView(view);
    showPosition(view);
}

HelpTopic helpFor(AreaOperation operation) {
    switch (operation) {
        case AreaOperation::Copy:
            return HelpTopics::Copy;
        case AreaOperation::Erase:
            return HelpTopics::Erase;
        case AreaOperation::Fill:
            return HelpTopics::FillArea;
        default:
            return HelpTopics::Move;
    }
}

BlockOperation blockOperation(AreaOperation operation) {
    switch (operation) {
        case AreaOperation::Move:
            return BlockOperation::Move;
        case AreaOperation::Copy:
            return BlockOperation::Copy;
        default:
            return BlockOperation::Erase;
    }
}

CellPos cursorCell(const EditorState& e) {
    return {e.formRow(), e.formCol()};
}

// Enter in both phases: Shift+Enter picks up the cursor cell, Enter goes to
// column 1 of the next row (also while a form is filled in: here it moves
// the cursor, it does not look for a tab stop).
void enterKey(EditorView view, const ShiftState& shift) {
    if (shift.shiftHeld != 0)
        pickUp(view);
    else
        newLine(view);
}

// The tool is over: back to the editor's status bar, with the cursor where
// it is. Not the bar when the tool was left with a tool key (the pending
// command): that tool's prompt follows at once.
void resetArea(EditorView view, int pendingCommand) {
    EditorState& e = view.editor;
    e.area.phase = AreaPhase::None;
    e.area.operation = AreaOperation::None;
    if (pendingCommand == NoPendingCommand) showPrompt(view, PromptId::CurrentBar);
    placeCursor(view);
    view.screen.setCursorVisible(true);
    view.screen.setColours(e.style.fg, e.style.bg);
}

// Esc, or the tool key `pendingCommand`, while highlighting: nothing stays
// highlighted and the view and cursor are back where they started.
AreaEnd cancelHighlighting(EditorView view, const SavedView& saved, int pendingCommand) {
    releaseRect(view.doc, view.editor.area.rect);
    restoreView(view, saved);
    resetArea(view, pendingCommand);
    return AreaEnd{false, pendingCommand};
}

// After an arrow key the rectangle takes in the cursor's new row or
// column, or gives up the one it left; the rows and columns whose highlight
// changed are repainted.
void followTheCursor(EditorView view) {
    EditorState& e = view.editor;
    const FollowResult r = followCursor(view.doc, e.area.rect, cursorCell(e));
    if (r.cursorStep == FollowResult::Step::BackDown) stepCursor(view, Direction::Down);
    if (r.cursorStep == FollowResult::Step::BackRight) stepCursor(view, Direction::Right);
    const CellRect shown = viewRect(view);
    if (!r.repaintRows.empty())
        paintCells(view, {r.repaintRows.first, shown.left, r.repaintRows.last, shown.right});
    if (!r.repaintColumns.empty())
        paintCells(view, {shown.top, r.repaintColumns.first, shown.bottom, r.repaintColumns.last});
}

// "Too Far" on row 25 until a key is pressed; then the placing prompt again.
Task<void> showTooFar(EditorView view, BlockOutcome outcome) {
    Screen& s = view.screen;
    constexpr int MessageColumn = 7, TrailingBlanks = 24;
    s.errorTone();
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    s.writeAt(25, MessageColumn, "   Too Far  ", Colour::Red, Colour::Black);
    s.writeText(tooFarWord(outcome));
    s.setColours(Colour::Cyan, Colour::Black);
    s.writeText("   Any Key to Continue" + std::string(TrailingBlanks, ' '));
    co_await s.nextKey();
    showPrompt(view, PromptId::AreaSelection);
}

// Insert while placing: the block goes to the cursor cell as its new
// top-left corner. Each Insert is a step of the edit history of its own,
// so that undo takes back one copy at a time.
Task<void> placeBlock(EditorView view, FormHistory& history) {
    EditorState& e = view.editor;
    beginStep(EditHistory{history, view.doc, view.editor}, EditKind::Other);
    view.screen.setCursorVisible(false);
    const BlockOutcome outcome = moveBlock(view.doc, blockOperation(e.area.operation), e.area.rect,
                                           cursorCell(e), view.use());
    if (outcome == BlockOutcome::TooFarDown || outcome == BlockOutcome::TooFarRight)
        co_await showTooFar(view, outcome);
    else if (outcome == BlockOutcome::Done)
        redrawView(view);
}

// The view moves of the editor that placing the target offers.
bool pagingKey(EditorView view, int code) {
    switch (code) {
        case Scan::PgUp:
            pageUp(view);
            return true;
        case Scan::PgDn:
            pageDown(view);
            return true;
        case Scan::CtrlLeft:
            viewToLeftEdge(view);
            return true;
        case Scan::CtrlRight:
            viewToRightEdge(view);
            return true;
        default:
            return false;
    }
}

// MOVE and COPY after the highlighting: each Insert places the block at
// the cursor, End finishes, Esc or a tool key stops.
Task<AreaEnd> placeTarget(EditingUi tools) {
    const EditorView view = tools.view;
    Screen& s = view.screen;
    EditorState& e = view.editor;
    for (;;) {
        placeCursor(view);
        s.setCursorVisible(true);
        const DosKey press = co_await s.nextKeyPress();
        const int code = press.key.code;
        if (!press.key.extended()) {
            if (code == Ascii::Esc) {
                resetArea(view, NoPendingCommand);
                co_return AreaEnd{};
            }
            if (code == Ascii::Tab) tabRight(view);
            if (code == Ascii::Enter) enterKey(view, press.shift);
            continue;
        }
        if (const std::optional<Direction> d = arrowDirection(code)) {
            if (!shiftArrow(view, press)) stepCursor(view, *d);
            showPosition(view);
        } else if (shiftJump(view, press)) {
            // Shift+Home, End, PgUp or PgDn: a jump.
        } else if (code == Scan::Ins) {
            co_await placeBlock(view, tools.history);
        } else if (code == Scan::End) {
            e.area.phase = AreaPhase::None;
            e.area.operation = AreaOperation::None;
            showPrompt(view, PromptId::CurrentBar);
            co_return AreaEnd{true};
        } else if (code == Scan::ShiftTab) {
            tabLeft(view);
        } else if (pagingKey(view, code)) {
            showPosition(view);
        } else if (isToolKey(code)) {
            resetArea(view, code);
            co_return AreaEnd{false, code};
        } else if (code == Scan::AltH) {
            co_await showHelp(tools.ui, helpFor(e.area.operation));
        }
    }
}

// End of the highlighting: the highlight goes, the view and cursor are
// back at the anchor. ERASE clears the block, MOVE and COPY go on to
// placing it, FILL AREA returns to fill it.
Task<AreaEnd> finishHighlighting(EditingUi tools, const SavedView& saved) {
    const EditorView view = tools.view;
    EditorState& e = view.editor;
    releaseRect(view.doc, e.area.rect);
    restoreView(view, saved);
    switch (e.area.operation) {
        case AreaOperation::Fill:
            co_return AreaEnd{true};
        case AreaOperation::Erase:
            view.screen.setCursorVisible(false);
            eraseBlock(view.doc, e.area.rect, view.use());
            redrawView(view);
            resetArea(view, NoPendingCommand);
            co_return AreaEnd{true};
        default:
            e.area.phase = AreaPhase::PlacingTarget;
            showPrompt(view, PromptId::AreaSelection);
            co_return co_await placeTarget(tools);
    }
}

// The mouse while highlighting. A press while the rectangle is still the
// one cell the tool began on starts it at the cell pressed instead (the
// tool as if begun there); a drag steps the cursor towards the pointer as
// the arrows would, the rectangle following; the release ends the
// highlighting as End does (returns true then).
bool mouseWhileHighlighting(EditorView view, const Screen::Input& input, SavedView& saved) {
    EditorState& e = view.editor;
    const MouseEvent& m = input.mouse;
    using Kind = MouseEvent::Kind;
    if (m.row > ScreenWorkRows || input.wheel()) return false;
    if (m.kind == Kind::Press && e.area.rect == CellRect::cell(e.formRow(), e.formCol())) {
        releaseRect(view.doc, e.area.rect);
        drawViewRow(view, e.curRow);
        e.curRow = m.row;
        e.curCol = m.col;
        correctWidePosition(view);
        saved = saveView(e);
        e.area.rect = CellRect::cell(e.formRow(), e.formCol());
        highlightCell(view.doc, e.formRow(), e.formCol());
        drawViewRow(view, e.curRow);
        showPosition(view);
        return false;
    }
    // The pointer's form cell as the view stands now; each step goes
    // there along rows first, then along the row, and stops where the
    // rectangle cannot follow.
    const int targetRow = e.viewRow + m.row, targetCol = e.viewCol + m.col;
    for (int steps = 0; steps < FormRows + FormMaxColumns; ++steps) {
        const int row = e.formRow(), col = e.formCol();
        std::optional<Direction> d;
        if (targetRow != row)
            d = targetRow > row ? Direction::Down : Direction::Up;
        else if (targetCol != col)
            d = targetCol > col ? Direction::Right : Direction::Left;
        if (!d) break;
        stepCursor(view, *d);
        followTheCursor(view);
        if (e.formRow() == row && e.formCol() == col) break;
    }
    showPosition(view);
    return m.kind == Kind::Release;
}

// The highlighting: the arrow keys grow and shrink the rectangle.
Task<AreaEnd> highlight(EditingUi tools, SavedView saved) {
    const EditorView view = tools.view;
    Screen& s = view.screen;
    EditorState& e = view.editor;
    for (;;) {
        const Screen::Input input = co_await s.nextInput();
        if (input.isMouse) {
            if (mouseWhileHighlighting(view, input, saved))
                co_return co_await finishHighlighting(tools, saved);
            continue;
        }
        const DosKey press{input.key, input.shift};
        const int code = press.key.code;
        if (!press.key.extended()) {
            if (code == Ascii::Esc) co_return cancelHighlighting(view, saved, NoPendingCommand);
            if (code == Ascii::Enter) enterKey(view, press.shift);
            continue;
        }
        if (const std::optional<Direction> d = arrowDirection(code)) {
            // With or without Shift: the cursor marks cells here, so the
            // view never slides under it.
            stepCursor(view, *d);
            followTheCursor(view);
            showPosition(view);
        } else if (code == Scan::End) {
            co_return co_await finishHighlighting(tools, saved);
        } else if (isToolKey(code)) {
            co_return cancelHighlighting(view, saved, code);
        } else if (code == Scan::AltH) {
            co_await showHelp(tools.ui, helpFor(e.area.operation));
        }
    }
}

}  // namespace

Task<AreaEnd> runAreaTool(EditingUi tools, AreaOperation operation) {
    const EditorView view = tools.view;
    EditorState& e = view.editor;
    const SavedView saved = saveView(e);
    e.area.operation = operation;
    e.area.phase = AreaPhase::Highlighting;
    showToolGreyBar(view);
    showPrompt(view,
               operation == AreaOperation::Fill ? PromptId::FillArea : PromptId::AreaSelection);
    e.area.rect = CellRect::cell(e.formRow(), e.formCol());
    highlightCell(view.doc, e.formRow(), e.formCol());
    drawViewRow(view, e.curRow);
    view.screen.setCursorVisible(false);
    co_return co_await highlight(tools, saved);
}

}  // namespace kestra
