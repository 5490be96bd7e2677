// Undo and redo in the editor.
#include "screens/editor/undo.h"

#include <algorithm>

#include "models/form/editing.h"
#include "screens/editor/prompts.h"
#include "screens/editor/view.h"

namespace kestra {

namespace {

CellPos cursorCell(const EditorContext& ec) {
    return {ec.editor.formRow(), ec.editor.formCol()};
}

// On the tab-setting screen the tab stops show highlighted; the history
// keeps them as a file holds them, so the highlight comes off around every
// use of the history and goes back on after it.
class HighlightOff {
  public:
    explicit HighlightOff(EditorContext& ec) : ec_(ec), on_(ec.editor.tabSettingMode) {
        if (on_) removeTabHighlight(ec_.doc);
    }
    ~HighlightOff() {
        if (on_) addTabHighlight(ec_.doc);
    }
    HighlightOff(const HighlightOff&) = delete;
    HighlightOff& operator=(const HighlightOff&) = delete;

  private:
    EditorContext& ec_;
    bool on_;
};

// Shows the cell the step began at, with the cursor on it.
void showStepCell(EditorContext& ec, CellPos cell) {
    EditorState& e = ec.editor;
    const int width = ec.doc.width;
    cell.col = std::clamp(cell.col, 1, width);
    e.viewCol = std::clamp(e.viewCol, 0, width - ScreenCols);
    if (cell.col <= e.viewCol || cell.col > e.viewCol + ScreenCols)
        e.viewCol = std::clamp(cell.col - 1, 0, width - ScreenCols);
    if (cell.row <= e.viewRow || cell.row > e.viewRow + ScreenWorkRows)
        e.viewRow = std::clamp(cell.row - 1, 0, FormRows - ScreenWorkRows);
    e.curRow = cell.row - e.viewRow;
    e.curCol = cell.col - e.viewCol;
    redrawView(ec);
    // The width may have changed with the step: the status bar shows it.
    showPrompt(ec, PromptId::CurrentBar);
    showPosition(ec);
}

void afterHistoryMove(EditorContext& ec, std::optional<CellPos> cell) {
    if (!cell) {
        ec.screen.errorTone();
        return;
    }
    showStepCell(ec, *cell);
}

}  // namespace

void startHistory(EditorContext& ec) {
    ec.editor.step = PendingStep{};
    HighlightOff off(ec);
    ec.history.reset(ec.doc);
}

void commitStep(EditorContext& ec) {
    PendingStep& step = ec.editor.step;
    if (!step.open) return;
    step.open = false;
    HighlightOff off(ec);
    ec.history.commit(ec.doc, step.start);
}

void beginStep(EditorContext& ec, EditKind kind, int paste) {
    PendingStep& step = ec.editor.step;
    const int row = ec.editor.formRow();
    // A run goes on along its row; a paste goes on to its end, whatever
    // rows it types on.
    const bool continues = step.open && kind != EditKind::Other && step.kind == kind &&
                           (kind == EditKind::Pasting ? step.paste == paste : step.row == row);
    if (continues) return;
    commitStep(ec);
    step = PendingStep{true, kind, row, paste, cursorCell(ec)};
}

void endCommand(EditorContext& ec) {
    commitStep(ec);
}

namespace {

// Undo (`back`) or redo, with the highlight of the tab-setting screen off
// while the history changes the form.
void moveInHistory(EditorContext& ec, bool back) {
    commitStep(ec);
    std::optional<CellPos> cell;
    {
        HighlightOff off(ec);
        cell = back ? ec.history.undo(ec.doc) : ec.history.redo(ec.doc);
    }
    afterHistoryMove(ec, cell);
}

}  // namespace

void undoStep(EditorContext& ec) {
    moveInHistory(ec, true);
}

void redoStep(EditorContext& ec) {
    moveInHistory(ec, false);
}

void noteSaved(EditorContext& ec) {
    commitStep(ec);
    ec.history.markSaved();
}

}  // namespace kestra
