// The editor's state: cursor, view origin, current style, modes and flags,
// and the few facts about the drawing tools that the editor loop and the
// status area read.
//
// The cursor stands at screen (curRow, curCol) of the work area (rows 1..23,
// columns 1..80); its form cell is (viewRow + curRow, viewCol + curCol).
#pragma once

#include <cstdint>

#include "models/form/cell_style.h"
#include "models/form/cells.h"
#include "models/form/junctions.h"
#include "platform/terminal/keys.h"

namespace kestra {

// The phase of an area operation.
enum class AreaPhase { None = 0, Highlighting = 1, PlacingTarget = 2 };
enum class AreaOperation { None, Move, Copy, Erase, Fill };

// The area operation under way: its phase, what it does and its
// rectangle in form cells (while highlighting, the highlighted cells; while
// the target is placed, the block as it now stands).
struct AreaSelection {
    AreaPhase phase = AreaPhase::None;
    AreaOperation operation = AreaOperation::None;
    CellRect rect;
};

// The character and style that DUPLICATE stamps and FILL AREA fills with;
// Shift+Enter picks it up from the cursor cell. It starts as code 1 (the
// smiling face) in the Normal style.
struct CurrentChar {
    uint16_t ch = 1;
    uint16_t style = NormalStyle;
};

// What the tools show on the status area.
struct ToolDisplay {
    LineSetting line;           // the line kind of DRAW LINES and DRAW GRID, with its box set
    bool linePaused = false;    // the line tool waits with P
    bool eraseLit = false;      // the line tool's "Erase" label lit: it erases
    bool pauseLit = false;      // its "Pause" label lit: it is paused
    bool charSetShown = false;  // Alt+0: the function-key set on rows 24/25
    int charSetNumber = 1;      // 1..15: the set F1..F10 type, shown with Alt+0
    const char* refusalTool = " DUPLICATE";  // named by the double-width refusal
    int greyBarStart = 15;                   // start column of the grey bar segment
    int greyBarExtra = 0;                    // characters beyond 22; 0 after every prompt
};

// What a key does to the edit history: a typed character or an erased one
// continues a run on its row; any other key is a step of its own.
enum class EditKind { Typing, Deleting, Pasting, Other };

// The step of the edit history under way (editor/undo.h).
struct PendingStep {
    bool open = false;                // a key since the last commit may have changed the form
    EditKind kind = EditKind::Other;  // the kind of key that opened it
    int row = 0;                      // the form row of a run
    int paste = 0;                    // the paste a Pasting step types (Screen::Input::paste)
    CellPos start;                    // the cursor's form cell when it began
};

struct EditorState {
    int curRow = 1;   // 1..23
    int curCol = 1;   // 1..80 (a typing move may leave 0 or 81 until showPosition)
    int viewRow = 0;  // 0..40
    int viewCol = 0;  // 0..width-80

    // The current print style; style.fg / style.bg are the current colours
    // of typed output (the tab-setting screen and some tools change only
    // those two for a while).
    CurrentStyle style;

    bool insertMode = false;
    bool tabSettingMode = false;
    bool gridMode = false;
    bool duplicateMode = false;
    bool fillActive = false;
    // Progress of an 8-column Tab move; both 1 outside such a move.
    int stepIndex = 1;
    int stepCount = 1;
    bool tabMoveActive = false;  // Tab to the right: double-width corrections wait
    bool jumpActive = false;     // a jump key: no correction after a column scroll
    bool quietRedraw = false;    // the next full redraw leaves the status line alone

    AreaSelection area;
    ToolDisplay tools;
    CurrentChar currentChar;
    PendingStep step;

    bool areaActive() const { return area.phase != AreaPhase::None; }
    bool highlighting() const { return area.phase == AreaPhase::Highlighting; }
    int formRow() const { return viewRow + curRow; }
    int formCol() const { return viewCol + curCol; }
};

}  // namespace kestra
