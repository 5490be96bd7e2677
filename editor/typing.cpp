// Typing into the form and the editing keys.
#include "editor/typing.h"

#include "editor/editor.h"
#include "editor/tab_stops.h"
#include "editor/view.h"
#include "screen/prompts.h"
#include "shell/program.h"

namespace kestra {

namespace {

bool master(const Program& p) {
    return p.formMode != FormMode::FillIn;
}

// A FieldTabStop is a field position and a tab stop at once, so both kinds must pass wherever a
// field has to survive typing or erasing.
bool isField(FieldKind k) {
    return k == FieldKind::FieldPosition || k == FieldKind::FieldTabStop;
}

// Lets a void caller sound the tone and leave in one statement, as in return (void)refuse(p).
bool refuse(Program& p) {
    p.screen.errorTone();
    return false;
}

// The field kind a stored character gives its cell; the first matching
// case wins.
FieldKind kindFor(const Program& p, uint16_t t, uint16_t style, FieldKind kind) {
    // Order matters. An underscore keeps a FieldTabStop before the later cases could reduce it to
    // FieldPosition. In master editing, a letter over a TabStop gives MasterText, so the stop is
    // lost. While filling in, a field or stop keeps its kind whatever is typed, which lets
    // backspace and eraseToEnd restore it later.
    const bool m = master(p);
    if (m && t == UnderscoreChar && style != LineStyle) return FieldKind::MasterText;
    if (t == UnderscoreChar && isField(kind)) return kind;
    if (m && t == BlankChar && kind == FieldKind::TabStop) return kind;
    if (m && t == BlankChar) return FieldKind::Blank;
    if (!m && (isField(kind) || kind == FieldKind::TabStop)) return kind;
    if (t == BlankChar) return FieldKind::Blank;
    if (!m && t == UnderscoreChar) return FieldKind::FilledIn;
    if (m && t == UnderscoreChar) return FieldKind::FieldPosition;
    return m ? FieldKind::MasterText : FieldKind::FilledIn;
}

// The kind travels with the character and style, so fields, fixed text and tab stops shift along
// with the text.
void moveCell(FormDocument& d, int row, int to, int from) {
    d.ch(row, to) = d.ch(row, from);
    d.style(row, to) = d.style(row, from);
    d.kind(row, to) = d.kind(row, from);
}

// Drops the kind as well, so a field or tab stop in the cell is lost; the fill-in branches of
// backspace and eraseToEnd handle those cells themselves.
void blankCell(FormDocument& d, int row, int col) {
    d.ch(row, col) = BlankChar;
    d.style(row, col) = NormalStyle;
    d.kind(row, col) = FieldKind::Blank;
}

// Writes t with `style` at the cursor: shadow page, grid, then page 1 in
// the showing colours, the cursor moving right (to the next row after
// column 80).
void writeStored(Program& p, uint16_t t, uint16_t style, int showFg, int showBg) {
    Screen& s = p.screen;
    EditorState& e = p.editor;
    const int r = e.formRow(), k = e.formCol();
    // While an area is active the grid keeps its character and the shadow page gets just the
    // attribute; storeChar has already set the cell's style and kind.
    if (e.areaActive()) {
        s.putAttribute(ScreenPage::Shadow, e.curRow, e.curCol, static_cast<uint8_t>(style));
    } else {
        s.putCell(ScreenPage::Shadow, e.curRow, e.curCol, static_cast<uint8_t>(t),
                  static_cast<uint8_t>(style));
        p.doc.ch(r, k) = t;
        p.doc.noteTyped(r, k, e.style.doubleWidthFamily());
    }
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    s.moveCursor(e.curRow, e.curCol);
    s.setColours(showFg, showBg);
    s.writeText(std::string(1, static_cast<char>(t)));
}

// Insert mode: cells k to width - 1 move one column right; the cell at the
// width is lost.
void openGap(Program& p) {
    FormDocument& d = p.doc;
    const int r = p.editor.formRow(), k = p.editor.formCol();
    // Runs from the right so each cell is copied before it is overwritten: at width 80 with the
    // cursor in 78, 79 goes to 80, then 78 to 79. Cell k still holds its old contents until the
    // caller stores over it.
    for (int j = d.width; j > k; --j) moveCell(d, r, j, j - 1);
    drawViewRow(p, p.editor.curRow);
}

// Store steps 3 to 8 for the character t.
void storeChar(Program& p, uint16_t t, bool lineChar) {
    EditorState& e = p.editor;
    FormDocument& d = p.doc;
    const int r = e.formRow(), k = e.formCol();
    uint16_t style;
    int showFg, showBg;
    // Underscores and line characters ignore the current style and show in colour 3 on 0.
    if (t == UnderscoreChar || lineChar) {
        style = LineStyle;
        showFg = 3;
        showBg = 0;
    } else {
        t = storedCharFor(static_cast<uint8_t>(t), e.style);
        style = e.style.code();
        showFg = e.style.fg;
        showBg = e.style.bg;
    }
    d.style(r, k) = style;
    // The cell's previous kind is an input here, so it must not be cleared before this call.
    d.kind(r, k) = kindFor(p, t, style, d.kind(r, k));
    writeStored(p, t, style, showFg, showBg);
}

// The key after the conversions of typeKey, stored with the after-typing
// step; leaves the screen cursor where the next key goes.
void storeAndAdvance(Program& p, uint16_t t) {
    Screen& s = p.screen;
    EditorState& e = p.editor;
    const int width = p.doc.width;
    const int typedRow = e.curRow;
    const int k = e.formCol();
    // storeTyped takes its character from the key, so the converted one has to be put there first.
    e.key = KeyCode::plainKey(static_cast<uint8_t>(t));
    storeTyped(p, false);
    if (e.tabSettingMode) return;  // the toggle has moved the cursor itself

    s.setCursorVisible(false);
    const bool wide = e.style.doubleWidthFamily();
    // An underscore takes a single cell even in a double-width style, so no filler follows it.
    if (wide && p.doc.style(e.formRow(), k) == LineStyle && t == UnderscoreChar) return;
    if (!wide) {
        if (k == width)
            s.moveCursor(typedRow, ScreenCols);
        else if (s.cursorRow() > 23)
            s.moveCursor(23, ScreenCols);
        return;
    }
    // The right half of the double-width character.
    e.curRow = s.cursorRow();
    e.curCol = s.cursorColumn();
    // storeTyped opened a gap for the character itself; the filler needs a second one.
    if (p.editor.insertMode) openGap(p);
    storeChar(p, WideFiller, false);
    if (k == width - 1)
        s.moveCursor(typedRow, 79);
    else if (s.cursorRow() != typedRow)
        // The filler went into column 80: the cursor stays at the end of
        // the row instead of running onto the next one (or the status area).
        s.moveCursor(typedRow, ScreenCols);
}

}  // namespace

// Flag and cursor shape change together, and the shape is set even when insert mode was already
// off.
void insertOff(Program& p) {
    p.editor.insertMode = false;
    p.screen.setCursorShape(UnderlineStart, UnderlineStop);
}

void storeTyped(Program& p, bool lineChar) {
    EditorState& e = p.editor;
    if (e.insertMode) openGap(p);
    if (e.tabSettingMode) {
        toggleTabStop(p);
        return;
    }
    storeChar(p, e.key.code, lineChar);
}

// Refusals that depend on the starting cell come first, then the loop checks and stores cell by
// cell. The loop runs again just for the filler left behind by a blank.
void typeKey(Program& p) {
    Screen& s = p.screen;
    EditorState& e = p.editor;
    FormDocument& d = p.doc;
    const bool wide = e.style.doubleWidthFamily();
    const int r = e.formRow(), k = e.formCol();
    int q = e.key.code;

    if (wide && k == d.width) return (void)refuse(p);
    if (e.style.family == StyleFamily::DWideDHigh && r == 1) return (void)refuse(p);
    // The new filler would land on the next double-width character and
    // leave that one's filler alone; this holds at screen columns 79 and 80
    // too, where the cell two on lies beyond the screen edge.
    if (wide && k + 2 <= d.width && d.ch(r, k + 2) == WideFiller) return (void)refuse(p);
    if (d.ch(r, k) == WideFiller) return (void)refuse(p);
    // Replacing the left half alone would leave a stray filler. A blank is let through because the
    // loop goes on to blank the filler.
    if (!wide && q != 32 && d.ch(r, k + 1) == WideFiller) return (void)refuse(p);
    if (q == 0) q = 27;  // the left arrow of the character sets
    // These codes are dropped without a tone. The test follows the conversion of 0 to 27, so that
    // key is still stored.
    if ((q >= 7 && q <= 13) || (q >= 28 && q <= 31)) return;
    // Nothing in this function clears the flag; editorLoop does so before each key.
    if (q == 32) e.blankTyped = true;

    for (;;) {
        // Read again on each pass, since the second pass stands on the filler's cell.
        const int row = e.formRow(), col = e.formCol();
        const FieldKind f = d.kind(row, col);
        const FieldKind g = d.kind(row, col + 1);
        const bool fillIn = p.formMode == FormMode::FillIn;
        if (f == FieldKind::MasterText && e.tabSettingMode) return (void)refuse(p);
        if (fillIn && wide && g == FieldKind::MasterText) return (void)refuse(p);
        if (fillIn && f == FieldKind::MasterText) return (void)refuse(p);
        uint16_t t = static_cast<uint16_t>(q);
        // Blanking a field puts its underscore back, and kindFor then keeps the field kind.
        if (fillIn && q == 32 && isField(f)) t = UnderscoreChar;

        // At the right screen edge the view moves so the character (and
        // its filler) lands on screen; the form column stays.
        int shift = 0;
        // The double-width cases come first because the last case also matches column 80. With
        // viewCol 0 and curCol 80, a shift of 2 gives viewCol 2 and curCol 78: still form column
        // 80, with the filler in screen column 79.
        if (wide && e.curCol == 80 && col + 2 < d.width)
            shift = 2;
        else if (wide && e.curCol == 79 && col + 1 < d.width)
            shift = 1;
        else if (e.curCol == 80 && col < d.width)
            shift = 1;
        if (shift > 0) {
            e.viewCol += shift;
            e.curCol -= shift;
            redrawView(p);
        }

        d.modified = true;
        storeAndAdvance(p, t);
        // The store leaves the next position in the screen cursor, so the editor's cursor is taken
        // from there.
        e.curRow = s.cursorRow();
        e.curCol = s.cursorColumn();
        showPosition(p);

        // A blank typed over a double-width character blanks its filler too.
        if (!(e.blankTyped && d.ch(e.formRow(), e.formCol()) == WideFiller)) return;
        q = 32;
    }
}

void backspace(Program& p) {
    Screen& s = p.screen;
    EditorState& e = p.editor;
    FormDocument& d = p.doc;
    if (e.tabSettingMode) return;
    s.setCursorVisible(false);
    const int r = e.formRow(), k = e.formCol();
    if (k == 1) return;
    if (d.ch(r, k) == WideFiller) return (void)refuse(p);
    if (p.formMode == FormMode::FillIn && d.kind(r, k - 1) == FieldKind::MasterText)
        return (void)refuse(p);
    if (e.style.family == StyleFamily::DWideDHigh && e.curRow == 1) return (void)refuse(p);

    const bool two = d.ch(r, k - 1) == WideFiller;
    // The filler is in screen column 1 and its character left of the view. From viewCol 10, curCol
    // 2 this gives viewCol 9, curCol 3: the cursor stays on form column 12 and both halves are
    // visible.
    if (two && e.curCol == 2 && e.viewCol > 0) {
        e.viewCol -= 1;
        e.curCol = 3;
        redrawView(p);
    } else if (two && e.curCol == 1 && e.viewCol > 1) {
        e.viewCol -= 2;
        e.curCol = 3;
        redrawView(p);
    } else if (e.curCol == 1 && e.viewCol > 0) {
        e.viewCol -= 1;
        e.curCol = 2;
        redrawView(p);
    }

    const int cells = two ? 2 : 1;
    // Erases right to left, so a filler goes before its character.
    for (int i = 0; i < cells && e.curCol > 1 && e.formCol() > 1; ++i) {
        e.curCol -= 1;
        const int col = e.formCol();
        const FieldKind kind = d.kind(r, col);
        uint16_t t = BlankChar;
        // The kind is left alone here and for a TabStop, so the field or stop can be used again.
        if (p.formMode == FormMode::FillIn && isField(kind)) {
            t = UnderscoreChar;
            d.style(r, col) = LineStyle;
        } else if (p.formMode == FormMode::FillIn && kind == FieldKind::TabStop) {
            d.style(r, col) = NormalStyle;
        } else {
            d.style(r, col) = NormalStyle;
            d.kind(r, col) = FieldKind::Blank;
        }
        const int fg = t == UnderscoreChar ? 3 : 2;
        writeStored(p, t, d.style(r, col), fg, 0);
        // writeStored moved the screen cursor right; it belongs on the erased cell.
        s.moveCursor(e.curRow, e.curCol);
    }
}

void deleteChar(Program& p) {
    FormDocument& d = p.doc;
    const int r = p.editor.formRow(), k = p.editor.formCol();
    // Runs left to right, the reverse of openGap, so each cell is read before it is overwritten.
    for (int j = k; j < d.width; ++j) moveCell(d, r, j, j + 1);
    blankCell(d, r, d.width);
    drawViewRow(p, p.editor.curRow);
    d.modified = true;
}

// While filling in, insert mode can be switched off but not on, and no tone sounds.
void toggleInsert(Program& p) {
    EditorState& e = p.editor;
    if (e.insertMode) {
        insertOff(p);
    } else if (master(p)) {
        e.insertMode = true;
        p.screen.setCursorShape(BlockStart, BlockStop);
    }
}

void centreRow(Program& p) {
    FormDocument& d = p.doc;
    EditorState& e = p.editor;
    if (!master(p)) return (void)refuse(p);
    d.modified = true;
    insertOff(p);
    const int r = e.formRow();
    // The stored length may be out of date, and the right end of the text is taken from it.
    d.recomputeRowLength(r);
    const int last = d.rowLength[r];
    if (last == 0) return;
    int first = 1;
    while (d.ch(r, first) == BlankChar) ++first;
    const int n = last - first + 1;
    if (n == d.width) return;
    // At width 80, 10 cells start in column 36 with 35 blanks on each side; 11 cells start in 35,
    // the odd blank falling on the right.
    const int target = (d.width - n) / 2 + 1;
    if (target == first) return;
    if (first < target) {
        const int shift = target - first;
        // Starts at the right end because old and new places may overlap. Moving 30..39 to 36..45
        // blanks column 39 first and refills it later from 33.
        for (int j = last + shift; j >= target; --j) {
            moveCell(d, r, j, j - shift);
            blankCell(d, r, j - shift);
        }
    } else {
        const int shift = first - target;
        // The mirror case: moving left starts at the left end.
        for (int j = target; j <= last - shift; ++j) {
            moveCell(d, r, j, j + shift);
            blankCell(d, r, j + shift);
        }
    }
    drawViewRow(p, e.curRow);
}

void eraseToEnd(Program& p, int lastRow) {
    FormDocument& d = p.doc;
    EditorState& e = p.editor;
    const bool fillIn = p.formMode == FormMode::FillIn;
    d.modified = true;
    for (int row = e.formRow(); row <= lastRow; ++row) {
        // The cursor's row is erased from the cursor on, later rows from column 1.
        const int from = row == e.formRow() ? e.formCol() : 1;
        for (int col = from; col <= d.width; ++col) {
            const FieldKind kind = d.kind(row, col);
            if (fillIn && kind == FieldKind::MasterText) continue;
            if (fillIn && isField(kind)) {
                d.ch(row, col) = UnderscoreChar;
                d.style(row, col) = LineStyle;
            } else if (fillIn && kind == FieldKind::TabStop) {
                d.ch(row, col) = BlankChar;
                d.style(row, col) = NormalStyle;
            } else {
                blankCell(d, row, col);
            }
        }
    }
    // A single row is redrawn by itself; otherwise the whole view is, and the cursor is then
    // placed and shown again.
    if (lastRow == e.formRow()) {
        drawViewRow(p, e.curRow);
    } else {
        redrawView(p);
        p.screen.moveCursor(e.curRow, e.curCol);
        p.screen.setCursorVisible(true);
    }
}

void pickUp(Program& p) {
    EditorState& e = p.editor;
    // Copies character and style but not the kind, and changes nothing in the form.
    e.currentChar.ch = p.doc.ch(e.formRow(), e.formCol());
    e.currentChar.style = p.doc.style(e.formRow(), e.formCol());
    p.screen.pickupTone();
}

}  // namespace kestra
