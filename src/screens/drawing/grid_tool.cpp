// The key loop of DRAW GRID.
#include "screens/drawing/grid_tool.h"

#include <algorithm>
#include <optional>

#include "models/form/grid.h"
#include "screens/dialogs/help_viewer.h"
#include "screens/drawing/tool_cursor.h"
#include "screens/drawing/tool_keys.h"
#include "screens/editor/painter.h"
#include "screens/editor/prompts.h"
#include "screens/editor/typing.h"
#include "screens/editor/view.h"

namespace kestra {

namespace {

// Where the prompt shows the line kind: after " DRAW GRID " and two blanks.
constexpr int LineKindLabelColumn = 14;
// Shift+Tab moves along the anchor row by at most this many columns.
constexpr int BackTabColumns = 8;
// Backspace works from this many columns right of the anchor, so that the
// anchor's own marker stays.
constexpr int BackspaceFromAnchor = 2;

class GridToolLoop {
  public:
    GridToolLoop(Ui ui, EditorView view)
        : ui_(ui),
          view_(view),
          e_(view.editor),
          s_(view.screen),
          anchor_{e_.formRow(), e_.formCol()} {}

    // Gives the tool key the tool was left with, or NoPendingCommand.
    Task<int> run() {
        e_.gridMode = true;
        showPrompt(view_, PromptId::DrawGrid);
        insertOff(view_);
        s_.setCursorVisible(true);
        storeAndAdvance(GridMarkerChar);
        for (;;) {
            const DosKey press = co_await waitForToolKey(view_);
            const std::optional<int> end =
                press.key.extended() ? co_await extendedKey(press.key) : plainKey(press.key);
            if (end) co_return *end;
        }
    }

  private:
    bool onAnchorRow() const { return e_.formRow() == anchor_.row; }
    bool onAnchorColumn() const { return e_.formCol() == anchor_.col; }

    // The key handlers give nothing while the tool goes on; when it ends,
    // the tool key it was left with, or NoPendingCommand.
    std::optional<int> plainKey(const KeyCode& key) {
        const int code = key.code;
        if (code == Ascii::Enter) {
            downTheLeftColumn();
        } else if (code == Ascii::Tab) {
            if (onAnchorRow()) tabRight(view_);
        } else if (code == Ascii::Backspace) {
            if (onAnchorRow() && e_.formCol() >= anchor_.col + BackspaceFromAnchor) {
                backspace(view_);
                showPosition(view_);
            }
        } else if (code == Ascii::Esc) {
            cancel(NoPendingCommand);
            return NoPendingCommand;
        } else if (code == 'S' || code == 's') {
            chooseLineKind(LineKind::Single);
        } else if (code == 'D' || code == 'd') {
            chooseLineKind(LineKind::Double);
        } else if (code >= Ascii::Space) {
            // The space bar takes a marker away (or types a blank); any
            // other key leaves a marker, whatever its character.
            storeAndAdvance(static_cast<uint8_t>(code));
        }
        return std::nullopt;
    }

    Task<std::optional<int>> extendedKey(const KeyCode& key) {
        const int code = key.code;
        if (code == Scan::AltH) {
            co_await showHelp(ui_, HelpTopics::DrawGrid);
        } else if (code == Scan::Down) {
            downTheLeftColumn();
        } else if (code == Scan::Up) {
            upTheLeftColumn();
        } else if (code == Scan::Right) {
            rightAlongTheAnchorRow();
        } else if (code == Scan::Left) {
            if (onAnchorRow()) leftAlongTheAnchorRow(1);
        } else if (code == Scan::ShiftTab) {
            if (onAnchorRow())
                leftAlongTheAnchorRow(std::min(BackTabColumns, e_.formCol() - anchor_.col));
        } else if (code == Scan::End) {
            finish();
            co_return NoPendingCommand;
        } else if (isToolKey(code)) {
            cancel(code);
            co_return code;
        }
        co_return std::nullopt;
    }

    // Stores the key at the cursor as grid mode does (a marker, or for the
    // space bar a blank), then steps on along the anchor row; in the left
    // column the cursor stays. In screen column 80 the view first moves one
    // column, so that the next cell of the row is on screen.
    void storeAndAdvance(uint8_t key) {
        if (e_.curCol == ScreenCols && e_.formCol() < view_.doc.width)
            shiftViewRightKeepingCell(view_);
        storeTyped(view_, key);
        if (onAnchorRow() && e_.formCol() < view_.doc.width) toolStep(view_, Direction::Right);
        showPosition(view_);
    }

    // One column right of the anchor column, when the form goes on.
    void rightOfTheAnchor() {
        if (e_.formCol() < view_.doc.width) toolStep(view_, Direction::Right);
    }

    // Down or Enter: one row down into the left column.
    void downTheLeftColumn() {
        if (anchor_.col <= e_.viewCol) {
            e_.viewCol = 0;
            redrawView(view_);
        }
        if (e_.formRow() < FormRows) toolStep(view_, Direction::Down);
        e_.curCol = anchor_.col - e_.viewCol;
        showPosition(view_);
    }

    // Up the left column; arriving on the anchor row the cursor goes on to
    // the column right of the anchor.
    void upTheLeftColumn() {
        if (onAnchorRow()) return;
        if (e_.curRow > 1) {
            e_.curRow -= 1;
        } else {
            e_.viewRow -= 1;
            scrollViewDown(view_);
            // Just below the anchor row: one row more, so that the anchor
            // row is in view above the cursor.
            if (e_.formRow() == anchor_.row + 1) {
                e_.viewRow -= 1;
                scrollViewDown(view_);
                e_.curRow = 2;
            }
        }
        if (onAnchorRow()) rightOfTheAnchor();
        showPosition(view_);
    }

    void rightAlongTheAnchorRow() {
        if (!onAnchorRow()) {
            // Back from the left column to the anchor row, brought into view
            // first.
            if (anchor_.row <= e_.viewRow) {
                e_.viewRow = anchor_.row - 1;
                redrawView(view_);
            }
            e_.curRow = anchor_.row - e_.viewRow;
            e_.curCol = anchor_.col - e_.viewCol;
        }
        rightOfTheAnchor();
        showPosition(view_);
    }

    // Left along the anchor row by `columns`; arriving on the anchor column
    // the cursor steps down into the left column.
    void leftAlongTheAnchorRow(int columns) {
        for (int i = 0; i < columns && e_.formCol() > anchor_.col; ++i)
            toolStep(view_, Direction::Left);
        if (onAnchorColumn() && e_.formRow() < FormRows) toolStep(view_, Direction::Down);
        showPosition(view_);
    }

    // S or D: a change of line kind shows the new label on the prompt.
    void chooseLineKind(LineKind kind) {
        if (e_.tools.line.kind == kind) return;
        e_.tools.line.kind = kind;
        for (int page : {ScreenPage::Shadow, ScreenPage::Editor}) {
            s_.setPages(page, ScreenPage::Editor);
            s_.writeAt(25, LineKindLabelColumn, e_.tools.line.label(), Colour::LightGreen,
                       Colour::Brown);
        }
        s_.setPages(ScreenPage::Editor, ScreenPage::Editor);
        s_.setColours(e_.style.fg, e_.style.bg);
    }

    // End: the table from the markers, shown at once where it lies in the
    // view; the status bar comes back.
    void finish() {
        s_.setCursorVisible(false);
        const GridMarkers drawn = drawGrid(view_.doc, anchor_, e_.tools.line.boxes());
        paintCells(view_, drawn.table);
        showPrompt(view_, PromptId::StatusBar);
        showPosition(view_);
        e_.gridMode = false;
        s_.setColours(e_.style.fg, e_.style.bg);
    }

    // Esc, or the tool key `pendingCommand`: every marker of the form is
    // blanked (the text it was typed over does not come back). Grid mode
    // ends before the status area is drawn again, which would otherwise
    // still show the DRAW GRID prompt; after a tool key that tool's prompt
    // follows instead.
    void cancel(int pendingCommand) {
        removeGridMarkers(view_.doc);
        redrawView(view_);
        e_.gridMode = false;
        if (pendingCommand == NoPendingCommand) showPrompt(view_, PromptId::CurrentBar);
        s_.setColours(e_.style.fg, e_.style.bg);
    }

    const Ui ui_;
    const EditorView view_;
    EditorState& e_;
    Screen& s_;
    const CellPos anchor_;
};

}  // namespace

Task<int> runGridTool(Ui ui, EditorView view) {
    co_return co_await GridToolLoop(ui, view).run();
}

}  // namespace kestra
