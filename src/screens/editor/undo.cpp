// Undo and redo in the editor.
#include "screens/editor/undo.h"

#include <algorithm>

#include "models/form/editing.h"
#include "screens/editor/prompts.h"
#include "screens/editor/view.h"

namespace kestra {

namespace {

CellPos cursorCell(const EditorState& e) {
    return {e.formRow(), e.formCol()};
}

// On the tab-setting screen the tab stops show highlighted; the history
// keeps them as a file holds them, so the highlight comes off around every
// use of the history and goes back on after it.
class HighlightOff {
  public:
    HighlightOff(FormDocument& doc, const EditorState& editor)
        : doc_(doc), on_(editor.tabSettingMode) {
        if (on_) removeTabHighlight(doc_);
    }
    ~HighlightOff() {
        if (on_) addTabHighlight(doc_);
    }
    HighlightOff(const HighlightOff&) = delete;
    HighlightOff& operator=(const HighlightOff&) = delete;

  private:
    FormDocument& doc_;
    bool on_;
};

// Shows the cell the step began at, with the cursor on it.
void showStepCell(EditorView view, CellPos cell) {
    EditorState& e = view.editor;
    const int width = view.doc.width;
    cell.col = std::clamp(cell.col, 1, width);
    e.viewCol = std::clamp(e.viewCol, 0, width - ScreenCols);
    if (cell.col <= e.viewCol || cell.col > e.viewCol + ScreenCols)
        e.viewCol = std::clamp(cell.col - 1, 0, width - ScreenCols);
    if (cell.row <= e.viewRow || cell.row > e.viewRow + ScreenWorkRows)
        e.viewRow = std::clamp(cell.row - 1, 0, FormRows - ScreenWorkRows);
    e.curRow = cell.row - e.viewRow;
    e.curCol = cell.col - e.viewCol;
    redrawView(view);
    // The width may have changed with the step: the status bar shows it.
    showPrompt(view, PromptId::CurrentBar);
    showPosition(view);
}

void afterHistoryMove(EditorView view, std::optional<CellPos> cell) {
    if (!cell) {
        view.screen.errorTone();
        return;
    }
    showStepCell(view, *cell);
}

}  // namespace

void startHistory(EditHistory h) {
    h.editor.step = PendingStep{};
    HighlightOff off(h.doc, h.editor);
    h.history.reset(h.doc);
}

void commitStep(EditHistory h) {
    PendingStep& step = h.editor.step;
    if (!step.open) return;
    step.open = false;
    HighlightOff off(h.doc, h.editor);
    h.history.commit(h.doc, step.start);
}

void beginStep(EditHistory h, EditKind kind, int paste) {
    PendingStep& step = h.editor.step;
    const int row = h.editor.formRow();
    // A run goes on along its row; a paste goes on to its end, whatever
    // rows it types on.
    const bool continues = step.open && kind != EditKind::Other && step.kind == kind &&
                           (kind == EditKind::Pasting ? step.paste == paste : step.row == row);
    if (continues) return;
    commitStep(h);
    step = PendingStep{true, kind, row, paste, cursorCell(h.editor)};
}

void endCommand(EditHistory h) {
    commitStep(h);
}

namespace {

// Undo (`back`) or redo, with the highlight of the tab-setting screen off
// while the history changes the form.
void moveInHistory(FormHistory& history, EditorView view, bool back) {
    commitStep(EditHistory{history, view.doc, view.editor});
    std::optional<CellPos> cell;
    {
        HighlightOff off(view.doc, view.editor);
        cell = back ? history.undo(view.doc) : history.redo(view.doc);
    }
    afterHistoryMove(view, cell);
}

}  // namespace

void undoStep(FormHistory& history, EditorView view) {
    moveInHistory(history, view, true);
}

void redoStep(FormHistory& history, EditorView view) {
    moveInHistory(history, view, false);
}

void noteSaved(EditHistory h) {
    commitStep(h);
    h.history.markSaved();
}

}  // namespace kestra
