// The drawing step of the line tools.
#include "models/form/line_step.h"

namespace kestra {

namespace {

// Erasing stores this code through storeTypedCell like a typed character, with LineStyle, so it
// does not depend on the current typing style.
constexpr uint16_t ErasingBlank = BlankChar;

// The neighbouring cell in a direction (the cell itself for None).
CellPos stepFrom(CellPos at, MoveDirection direction) {
    // There is no bounds check here: from row 1, Up gives row 0. Both callers test atFormEdge
    // first, so they never step off the form.
    switch (direction) {
        case MoveDirection::Up:
            return {at.row - 1, at.col};
        case MoveDirection::Down:
            return {at.row + 1, at.col};
        case MoveDirection::Left:
            return {at.row, at.col - 1};
        case MoveDirection::Right:
            return {at.row, at.col + 1};
        case MoveDirection::None:
            break;
    }
    return at;
}

// True when a step in `direction` from `at` would leave the form.
bool atFormEdge(const FormDocument& doc, CellPos at, MoveDirection direction) {
    // The right limit is the document's own width, while the bottom is the fixed FormRows. None
    // never counts as leaving, so End gets past this test even in a corner cell.
    switch (direction) {
        case MoveDirection::Up:
            return at.row <= 1;
        case MoveDirection::Down:
            return at.row >= FormRows;
        case MoveDirection::Left:
            return at.col <= 1;
        case MoveDirection::Right:
            return at.col >= doc.width;
        case MoveDirection::None:
            break;
    }
    return false;
}

}  // namespace

uint8_t straightCharFor(LineKind kind, MoveDirection direction) {
    // None falls to the vertical character; continuousLine returns at once for None, so that
    // choice never reaches the form.
    const BoxCharSet set = loadBoxCharSet(kind);
    const bool across = direction == MoveDirection::Left || direction == MoveDirection::Right;
    return set[across ? BoxRole::Horizontal : BoxRole::Vertical];
}

void setColoursFromStyle(CurrentStyle& style, uint16_t styleCode) {
    constexpr uint16_t BoldBackgroundFrom = 16;
    // Nothing is capped at 31: code 20 gives 4 on 1, and a highlighted 98 gives 82 on 1, which
    // still adds up to 98.
    if (styleCode < BoldBackgroundFrom) {
        style.fg = styleCode;
        style.bg = 0;
    } else {
        style.fg = styleCode - BoldBackgroundFrom;
        style.bg = 1;
    }
}

int continuousLine(FormDocument& doc, CellPos start, MoveDirection direction, uint16_t code,
                   uint16_t styleCode, FormUse use) {
    // With None the loop would stay on one cell, and if `code` were itself BlankChar it would
    // never end.
    if (direction == MoveDirection::None) return 0;
    const FieldKind kind = use == FormUse::FillingIn ? FieldKind::FilledIn : FieldKind::MasterText;
    int written = 0;
    for (CellPos at = start;; at = stepFrom(at, direction)) {
        // The start cell is tested too, so an occupied start gives a run of 0.
        if (doc.ch(at.row, at.col) != BlankChar) break;
        doc.ch(at.row, at.col) = code;
        doc.style(at.row, at.col) = styleCode;
        doc.kind(at.row, at.col) = kind;
        ++written;
        // Testing the edge after the write includes the edge cell and stops before a step outside.
        // At width 80, a run Right from blank column 78 writes 78, 79 and 80 and returns 3.
        if (atFormEdge(doc, at, direction)) break;
    }
    if (written > 0) doc.markModified();
    return written;
}

LineStepResult lineStep(FormDocument& doc, const LineStepRequest& request,
                        const CurrentStyle& style) {
    LineStepResult result;
    const CellPos at = request.cursor.cell;
    result.target = at;
    if (request.mode == DrawMode::Pause) return result;
    if (atFormEdge(doc, at, request.direction)) return result;

    const Neighbours around = gatherNeighbours(doc, request.cursor, request.use);
    const bool drawingLines = request.tool == LineTool::Lines && request.mode == DrawMode::Draw;
    std::optional<uint8_t> junction;
    if (drawingLines) {
        // None never yields a junction, so End in this mode leaves the result Ignored.
        junction = chooseJunction(request.direction, request.lineKind, around);
        if (!junction) return result;
    }
    // This comes after the junction test, so over master text a line without a junction is
    // Ignored, not Refused.
    if (request.use == FormUse::FillingIn && doc.kind(at.row, at.col) == FieldKind::MasterText) {
        result.outcome = StepOutcome::Refused;
        return result;
    }

    const bool wide = style.doubleWidthFamily();
    if (request.mode == DrawMode::Erase) {
        storeTypedCell(doc, at, ErasingBlank, LineStyle, request.use, wide);
    } else if (drawingLines) {
        storeTypedCell(doc, at, *junction, LineStyle, request.use, wide);
    } else {
        const auto typed = static_cast<uint8_t>(request.duplicateCode);
        storeTypedCell(doc, at, storedCharFor(typed, style),
                       storableStyle(storedStyleFor(typed, style)), request.use, wide);
    }
    result.outcome = StepOutcome::Drawn;
    result.target = stepFrom(at, request.direction);

    if (request.mode == DrawMode::Draw && request.shiftHeld &&
        request.direction != MoveDirection::None) {
        // The run begins at the target because the cursor cell already holds its junction or
        // duplicate. Its cells get the plain straight character, as no junctions are worked out
        // along the way.
        const uint16_t code = request.tool == LineTool::Lines
                                  ? straightCharFor(request.lineKind, request.direction)
                                  : request.duplicateCode;
        const uint16_t runStyle =
            request.tool == LineTool::Lines ? LineStyle : storableStyle(style.code());
        result.continuousCells =
            continuousLine(doc, result.target, request.direction, code, runStyle, request.use);
        // Set even when the run wrote 0 cells, for example when the target was occupied.
        result.continuousLine = true;
        result.cursorReturns = true;
    }
    // While filling in, the cursor may draw beside master text but not come to rest on it.
    if (request.use == FormUse::FillingIn &&
        doc.kind(result.target.row, result.target.col) == FieldKind::MasterText)
        result.cursorReturns = true;
    return result;
}

void endLineDrawing(FormDocument& doc) {
    doc.markModified();
}

}  // namespace kestra
