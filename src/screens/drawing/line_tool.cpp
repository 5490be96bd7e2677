// The key loop of DRAW LINES and DUPLICATE.
#include "screens/drawing/line_tool.h"

#include <optional>

#include "screens/dialogs/help_viewer.h"
#include "screens/drawing/tool_cursor.h"
#include "screens/drawing/tool_keys.h"
#include "screens/editor/cursor.h"
#include "screens/editor/navigation.h"
#include "screens/editor/painter.h"
#include "screens/editor/prompts.h"
#include "screens/editor/view.h"

namespace kestra {

namespace {

// The keys of the mode line, as capitals.
constexpr uint8_t SingleKey = 'S', DoubleKey = 'D', EraseKey = 'E', PauseKey = 'P', ResumeKey = 'R';

// The keys that move the cursor the editor's way while the tool is paused.
bool isPauseNavigationKey(int code) {
    switch (code) {
        case Scan::Left:
        case Scan::Right:
        case Scan::Up:
        case Scan::Down:
        case Scan::Home:
        case Scan::End:
        case Scan::PgUp:
        case Scan::PgDn:
        case Scan::CtrlLeft:
        case Scan::CtrlRight:
            return true;
        default:
            return false;
    }
}

// The keys of a drawing step: the four arrows, and End for the cell under
// the cursor.
bool isDrawingKey(int code) {
    return code == Scan::Up || code == Scan::Down || code == Scan::Left || code == Scan::Right ||
           code == Scan::End;
}

Direction screenDirection(MoveDirection d) {
    switch (d) {
        case MoveDirection::Up:
            return Direction::Up;
        case MoveDirection::Down:
            return Direction::Down;
        case MoveDirection::Left:
            return Direction::Left;
        default:
            return Direction::Right;
    }
}

class LineToolLoop {
  public:
    LineToolLoop(Ui ui, EditorView view, LineTool tool)
        : ui_(ui),
          view_(view),
          e_(view.editor),
          s_(view.screen),
          tool_(tool),
          savedFg_(view.editor.style.fg),
          savedBg_(view.editor.style.bg) {}

    // Gives the tool key the tool was left with, or NoPendingCommand.
    Task<int> run() {
        if (tool_ == LineTool::Duplicate) setColoursFromStyle(e_.style, e_.currentChar.style);
        setMode(DrawMode::Draw);
        showPrompt(view_, PromptId::LineToolWithBar);
        for (;;) {
            const DosKey press = co_await waitForToolKey(view_);
            const std::optional<int> end =
                press.key.extended() ? co_await extendedKey(press) : plainKey(press);
            if (end) co_return *end;
        }
    }

  private:
    bool duplicating() const { return tool_ == LineTool::Duplicate; }

    // The mode and the labels of the mode line that show it: Erase and
    // Pause lit in yellow while they are on.
    void setMode(DrawMode mode) {
        mode_ = mode;
        e_.tools.eraseLit = mode == DrawMode::Erase;
        e_.tools.pauseLit = mode == DrawMode::Pause;
        e_.tools.linePaused = mode == DrawMode::Pause;
    }

    // Every way out: drawing again next time, the editor's colours back.
    void leave() {
        setMode(DrawMode::Draw);
        e_.style.fg = savedFg_;
        e_.style.bg = savedBg_;
        s_.setColours(savedFg_, savedBg_);
    }

    void setLineKindTo(LineKind kind) {
        e_.tools.line.kind = kind;
        showPrompt(view_, PromptId::LineToolWithBar);
    }

    // The key handlers give nothing while the tool goes on; when it ends,
    // the tool key it was left with, or NoPendingCommand.
    std::optional<int> plainKey(const DosKey& press) {
        int code = press.key.code;
        if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
        const bool paused = mode_ == DrawMode::Pause;
        if (code == SingleKey) {
            setLineKindTo(LineKind::Single);
        } else if (code == DoubleKey) {
            setLineKindTo(LineKind::Double);
        } else if (code == Ascii::Esc) {
            leave();
            endLineDrawing(view_.doc);
            showPrompt(view_, PromptId::CurrentBar);
            return NoPendingCommand;
        } else if (code == EraseKey || code == PauseKey || code == ResumeKey) {
            setMode(code == EraseKey   ? DrawMode::Erase
                    : code == PauseKey ? DrawMode::Pause
                                       : DrawMode::Draw);
            showPrompt(view_, PromptId::LineTool);
        } else if (code == Ascii::Tab && paused) {
            tabRight(view_);
        } else if (paused && (code == Ascii::Enter || duplicating())) {
            if (press.shift.shiftHeld != 0)
                pickUp();
            else if (code == Ascii::Enter)
                newLine(view_);
        }
        return std::nullopt;
    }

    Task<std::optional<int>> extendedKey(const DosKey& press) {
        const int code = press.key.code;
        const bool paused = mode_ == DrawMode::Pause;
        if (code == Scan::AltH) {
            co_await showHelp(ui_, duplicating() ? HelpTopics::Duplicate : HelpTopics::DrawLines);
        } else if (code == Scan::ShiftTab && paused) {
            tabLeft(view_);
        } else if (isPauseNavigationKey(code) && paused) {
            navigationKey(view_, press);
            showPosition(view_);
        } else if (isToolKey(code)) {
            leave();
            co_return code;
        } else if (isDrawingKey(code) && !paused) {
            drawingStep(moveDirectionForKey(code), press.shift.shiftHeld != 0);
        }
        co_return std::nullopt;
    }

    // The cell under the cursor becomes the current character; DUPLICATE
    // goes on stamping it in its own colours at once.
    void pickUp() {
        const int r = e_.formRow(), k = e_.formCol();
        e_.currentChar = CurrentChar{view_.doc.ch(r, k), view_.doc.style(r, k)};
        if (duplicating()) {
            setColoursFromStyle(e_.style, e_.currentChar.style);
            showPrompt(view_, PromptId::LineToolWithBar);
            showPosition(view_);
        }
        s_.pickupTone();
    }

    // One arrow key (or End, for the cell under the cursor) in Draw or Erase
    // mode: the cell is written, painted, and the cursor moves on, the view
    // scrolling at its edge.
    void drawingStep(MoveDirection direction, bool shiftHeld) {
        const int beforeRow = e_.curRow, beforeCol = e_.curCol;
        const CellPos at{e_.formRow(), e_.formCol()};
        if (duplicating() && mode_ == DrawMode::Draw)
            setColoursFromStyle(e_.style, e_.currentChar.style);
        LineStepRequest request;
        request.tool = tool_;
        request.mode = mode_;
        request.direction = direction;
        request.cursor = CursorCell{at, e_.curRow, e_.curCol};
        request.lineKind = e_.tools.line.kind;
        request.use = view_.use();
        request.duplicateCode = e_.currentChar.ch;
        request.shiftHeld = shiftHeld;
        const LineStepResult result = lineStep(view_.doc, request, e_.style);
        if (result.outcome == StepOutcome::Ignored) return;
        if (result.outcome == StepOutcome::Refused) {
            s_.errorTone();
        } else {
            paintCells(view_, CellRect::cell(at.row, at.col));
            if (direction != MoveDirection::None) toolStep(view_, screenDirection(direction));
            if (result.continuousLine) redrawView(view_);
            if (result.cursorReturns) {
                e_.curRow = beforeRow;
                e_.curCol = beforeCol;
            }
        }
        showPosition(view_);
    }

    const Ui ui_;
    const EditorView view_;
    EditorState& e_;
    Screen& s_;
    const LineTool tool_;
    const int savedFg_, savedBg_;
    DrawMode mode_ = DrawMode::Draw;
};

}  // namespace

Task<int> runLineTool(Ui ui, EditorView view, LineTool tool) {
    EditorState& e = view.editor;
    int pendingCommand = NoPendingCommand;
    e.duplicateMode = tool == LineTool::Duplicate;
    if (e.style.doubleWidthFamily()) {
        // Both tools share the one notice, which names DUPLICATE.
        e.tools.refusalTool = " DUPLICATE";
        co_await refuseDoubleWidth(view);
        showPrompt(view, PromptId::CurrentBar);
        placeCursor(view);
        view.screen.setColours(e.style.fg, e.style.bg);
    } else {
        pendingCommand = co_await LineToolLoop(ui, view, tool).run();
    }
    e.duplicateMode = false;
    co_return pendingCommand;
}

}  // namespace kestra
