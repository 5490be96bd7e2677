// The drawing step of DRAW LINES and DUPLICATE: what one arrow key (or End)
// writes into the form, and the continuous line of Shift+arrow.
//
// A step writes the cell under the cursor before the cursor leaves it: a
// junction character (DRAW LINES), the current character (DUPLICATE) or a
// blank (Erase mode), stored like a typed character. Moving the cursor,
// scrolling the view and painting are the editor's.
//
// How the editor uses it: in Draw or Erase mode, for Up, Down, Left,
// Right and End, it fills a LineStepRequest from its state and calls
// lineStep. Ignored: nothing happens and nothing sounds (the form edge, or
// no junction). Refused: the error tone, nothing else. Drawn: the cursor
// cell changed (paint it); the cursor then moves to `target`, scrolling the
// view by one row or column when `target` is off the window; after a
// continuous line the whole view is repainted; with `cursorReturns` the
// cursor then goes back to the screen position it had before the key. In
// DUPLICATE's Draw mode the loop sets the current colours from the current
// character's style (setColoursFromStyle) before it asks for a step.
#pragma once

#include <cstdint>

#include "models/form/cell_style.h"
#include "models/form/cells.h"
#include "models/form/form_document.h"
#include "models/form/junctions.h"

namespace kestra {

// Draw lays characters down, Erase lays blanks, Pause moves without
// drawing (the editor's own moves; lineStep draws nothing in it).
enum class DrawMode { Draw, Erase, Pause };

enum class LineTool { Lines, Duplicate };

struct LineStepRequest {
    LineTool tool = LineTool::Lines;
    DrawMode mode = DrawMode::Draw;
    MoveDirection direction = MoveDirection::None;  // None for End
    CursorCell cursor;                              // form cell and window position
    LineKind lineKind = LineKind::Single;
    FormUse use = FormUse::Master;
    // DUPLICATE: the current character's code. It is stored as a typed
    // character in the colours of `style` (which the loop has set from the
    // current character's style), so a blank in an underlined or bold typing
    // style becomes "_" or BoldBlank and "_" takes the line style. A style
    // raised by the area highlight (picked up from a highlighted cell) is
    // stored without the raise.
    uint16_t duplicateCode = 1;
    bool shiftHeld = false;  // Shift+arrow in Draw mode: a continuous line
};

enum class StepOutcome {
    Ignored,  // nothing drawn, no move, no tone
    Refused,  // filling in over master text: the error tone
    Drawn,    // the cursor cell was written
};

struct LineStepResult {
    StepOutcome outcome = StepOutcome::Ignored;
    CellPos target;               // where the cursor goes (the cursor cell for End)
    bool continuousLine = false;  // a run was laid from `target`: repaint the view
    int continuousCells = 0;      // how many cells the run wrote
    bool cursorReturns = false;   // back to the cell the cursor stood on before the key
};

// One drawing step; `style` is the current typing style with the current
// colours. Marks the document modified when it draws.
LineStepResult lineStep(FormDocument& doc, const LineStepRequest& request,
                        const CurrentStyle& style);

// Esc leaves the line tool: what it drew stays, and the form counts as
// changed even when nothing was drawn.
void endLineDrawing(FormDocument& doc);

// Shift+arrow: from `start` on in `direction`, every cell that holds a
// blank gets `code` in `styleCode`, up to the first cell that holds
// anything else or up to the form edge, that edge cell included. The field
// kind is FilledIn while filling in, MasterText otherwise; row lengths are
// not touched. Returns the number of cells written.
int continuousLine(FormDocument& doc, CellPos start, MoveDirection direction, uint16_t code,
                   uint16_t styleCode, FormUse use);

// The straight character of a line kind for a direction: horizontal for
// Left and Right, vertical for Up and Down.
uint8_t straightCharFor(LineKind kind, MoveDirection direction);

// The current colours for a style code, as the line tools set them: below
// 16 the code is the foreground on background 0, from 16 on the foreground
// is code - 16 on background 1. The code written with these colours,
// fg + 16 x bg, is the style code itself.
void setColoursFromStyle(CurrentStyle& style, uint16_t styleCode);

}  // namespace kestra
