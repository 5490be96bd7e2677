// Typing into the form and the editing keys.
#include "screens/editor/typing.h"

#include "models/form/editing.h"
#include "models/form/grid.h"
#include "screens/editor/painter.h"
#include "screens/editor/prompts.h"
#include "screens/editor/tab_stops.h"
#include "screens/editor/view.h"

namespace kestra {

namespace {

void refuse(EditorView view) {
    view.screen.errorTone();
}

// Insert mode: the rest of the cursor's row moves one column right.
void openGapAtCursor(EditorView view) {
    openGap(view.doc, view.editor.formRow(), view.editor.formCol());
    drawViewRow(view, view.editor.curRow);
}

// Stores the character t at the cursor cell as typed, and paints it.
void storeChar(EditorView view, uint16_t t) {
    EditorState& e = view.editor;
    const int r = e.formRow(), k = e.formCol();
    const StyledChar c = typedChar(t, false, e.style);
    storeTypedCell(view.doc, {r, k}, c.ch, c.style, view.use(), e.style.doubleWidthFamily());
    paintCells(view, CellRect::cell(r, k));
    view.screen.setPages(ScreenPage::Editor, ScreenPage::Editor);
}

// Grid mode: a key other than the space bar leaves a coordinate marker;
// the space bar takes a marker away again, and elsewhere stores a blank as
// typed.
void storeGridKey(EditorView view, uint8_t typed) {
    EditorState& e = view.editor;
    const CellPos cell{e.formRow(), e.formCol()};
    const bool spaceBar = typed == Ascii::Space;
    if (spaceBar && !isGridMarker(view.doc, cell.row, cell.col)) {
        storeChar(view, BlankChar);
        return;
    }
    if (spaceBar)
        blankGridMarker(view.doc, cell);
    else
        placeGridMarker(view.doc, cell);
    paintCells(view, CellRect::cell(cell.row, cell.col));
    view.screen.setPages(ScreenPage::Editor, ScreenPage::Editor);
}

// The key after the conversions of typeKey, stored with the after-typing
// step; returns where the cursor goes for the next key.
ScreenPos storeAndAdvance(EditorView view, uint16_t t) {
    Screen& s = view.screen;
    EditorState& e = view.editor;
    const int width = view.doc.width;
    const int typedRow = e.curRow;
    const int k = e.formCol();
    ScreenPos next = storeTyped(view, static_cast<uint8_t>(t));
    if (e.tabSettingMode) return next;  // the toggle has placed the cursor itself

    s.setCursorVisible(false);
    const bool wide = e.style.doubleWidthFamily();
    if (wide && view.doc.style(e.formRow(), k) == LineStyle && t == UnderscoreChar) return next;
    if (!wide) {
        if (k == width)
            next = {typedRow, ScreenCols};
        else if (next.row > ScreenWorkRows)
            next = {ScreenWorkRows, ScreenCols};
        return next;
    }
    // The right half of the double-width character.
    e.curRow = next.row;
    e.curCol = next.col;
    if (e.insertMode) openGapAtCursor(view);
    storeChar(view, WideFiller);
    next = afterWrite(e.curRow, e.curCol);
    if (k == width - 1) return {typedRow, ScreenCols - 1};
    // The filler went into column 80: the cursor stays at the end of the
    // row instead of running onto the next one (or the status area).
    if (next.row != typedRow) return {typedRow, ScreenCols};
    return next;
}

}  // namespace

ScreenPos afterWrite(int row, int col) {
    if (col < ScreenCols) return {row, col + 1};
    if (row < ScreenRows) return {row + 1, 1};
    return {row, col};
}

void insertOff(EditorView view) {
    view.editor.insertMode = false;
    view.screen.setCursorShape(UnderlineStart, UnderlineStop);
}

ScreenPos storeTyped(EditorView view, uint8_t typed) {
    EditorState& e = view.editor;
    if (e.insertMode) openGapAtCursor(view);
    if (e.tabSettingMode) return toggleTabStopAtCursor(view, typed == Ascii::Space);
    if (e.gridMode)
        storeGridKey(view, typed);
    else
        storeChar(view, typed);
    return afterWrite(e.curRow, e.curCol);
}

void typeKey(EditorView view, uint8_t code) {
    EditorState& e = view.editor;
    FormDocument& d = view.doc;
    const bool wide = e.style.doubleWidthFamily();
    const TypingCheck key = checkTypedKey(d, {e.formRow(), e.formCol()}, code, e.style);
    if (key.verdict == TypingVerdict::Refuse) return refuse(view);
    if (key.verdict == TypingVerdict::Ignore) return;
    int q = key.key;
    const bool blankTyped = q == Ascii::Space;

    for (;;) {
        const int col = e.formCol();
        const TypingCheck atCell = checkTypedCell(d, {e.formRow(), col}, static_cast<uint16_t>(q),
                                                  wide, view.use(), e.tabSettingMode);
        if (atCell.verdict == TypingVerdict::Refuse) return refuse(view);
        const uint16_t t = atCell.key;

        // At the right screen edge the view moves so the character (and
        // its filler) lands on screen; the form column stays.
        int shift = 0;
        if (wide && e.curCol == ScreenCols && col + 2 < d.width)
            shift = 2;
        else if (wide && e.curCol == ScreenCols - 1 && col + 1 < d.width)
            shift = 1;
        else if (e.curCol == ScreenCols && col < d.width)
            shift = 1;
        if (shift > 0) {
            e.viewCol += shift;
            e.curCol -= shift;
            redrawView(view);
        }

        const ScreenPos next = storeAndAdvance(view, t);
        e.curRow = next.row;
        e.curCol = next.col;
        showPosition(view);

        // A blank typed over a double-width character blanks its filler too.
        if (!(blankTyped && d.ch(e.formRow(), e.formCol()) == WideFiller)) return;
        q = Ascii::Space;
    }
}

namespace {

// The checks and view moves of a Backspace; the number of cells left of
// the cursor it erases (0 when there is nothing to erase or it is refused).
int backspaceCells(EditorView view) {
    Screen& s = view.screen;
    EditorState& e = view.editor;
    FormDocument& d = view.doc;
    if (e.tabSettingMode) return 0;
    s.setCursorVisible(false);
    const int r = e.formRow(), k = e.formCol();
    if (k == 1) return 0;
    if (d.ch(r, k) == WideFiller) {
        refuse(view);
        return 0;
    }
    if ((view.formMode == FormMode::FillIn && d.kind(r, k - 1) == FieldKind::MasterText) ||
        (e.style.family == StyleFamily::DWideDHigh && e.curRow == 1)) {
        refuse(view);
        return 0;
    }

    const bool two = d.ch(r, k - 1) == WideFiller;
    if (two && e.curCol == 2 && e.viewCol > 0) {
        e.viewCol -= 1;
        e.curCol = 3;
        redrawView(view);
    } else if (two && e.curCol == 1 && e.viewCol > 1) {
        e.viewCol -= 2;
        e.curCol = 3;
        redrawView(view);
    } else if (e.curCol == 1 && e.viewCol > 0) {
        e.viewCol -= 1;
        e.curCol = 2;
        redrawView(view);
    }

    const int cells = two ? 2 : 1;
    return std::min({cells, e.curCol - 1, e.formCol() - 1});
}

}  // namespace

void backspace(EditorView view) {
    const int cells = backspaceCells(view);
    EditorState& e = view.editor;
    const int r = e.formRow();
    eraseLeft(view.doc, view.use(), r, e.formCol(), cells, e.style.doubleWidthFamily());
    for (int i = 0; i < cells; ++i) {
        e.curCol -= 1;
        paintCells(view, CellRect::cell(r, e.formCol()));
        view.screen.setPages(ScreenPage::Editor, ScreenPage::Editor);
        placeCursor(view);
    }
}

void deleteChar(EditorView view) {
    kestra::deleteCell(view.doc, view.editor.formRow(), view.editor.formCol());
    drawViewRow(view, view.editor.curRow);
}

void toggleInsert(EditorView view) {
    EditorState& e = view.editor;
    if (e.insertMode) {
        insertOff(view);
    } else if (view.master()) {
        e.insertMode = true;
        view.screen.setCursorShape(BlockStart, BlockStop);
    }
}

void centreRow(EditorView view) {
    if (!view.master()) return refuse(view);
    insertOff(view);
    kestra::centreRow(view.doc, view.editor.formRow());
    drawViewRow(view, view.editor.curRow);
}

void eraseToEnd(EditorView view, int lastRow) {
    EditorState& e = view.editor;
    kestra::eraseToEnd(view.doc, view.use(), e.formRow(), e.formCol(), lastRow);
    if (lastRow == e.formRow()) {
        drawViewRow(view, e.curRow);
    } else {
        redrawView(view);
        placeCursor(view);
        view.screen.setCursorVisible(true);
    }
}

void pickUp(EditorView view) {
    EditorState& e = view.editor;
    e.currentChar.ch = view.doc.ch(e.formRow(), e.formCol());
    e.currentChar.style = view.doc.style(e.formRow(), e.formCol());
    view.screen.pickupTone();
}

}  // namespace kestra
