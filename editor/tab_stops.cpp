// The tab-setting screen and the tab-stop navigation of filling in.
#include "editor/tab_stops.h"

#include "editor/editor.h"
#include "editor/view.h"
#include "screen/prompts.h"
#include "shell/program.h"

namespace kestra {

namespace {

// Added to a tab stop's style code while the tab-setting screen is up:
// background colour 6 (7 over a bold style's background 1).
constexpr uint16_t Highlight = 96;

bool isStop(FieldKind k) {
    return k == FieldKind::TabStop || k == FieldKind::FieldTabStop;
}

// Clears a highlighted tab stop; true when the cell was one.
bool clearHighlightedStop(FormDocument& d, int row, int col) {
    if (d.style(row, col) < Highlight) return false;
    if (d.kind(row, col) == FieldKind::TabStop) {
        d.kind(row, col) = FieldKind::Blank;
    } else if (d.kind(row, col) == FieldKind::FieldTabStop) {
        d.kind(row, col) = FieldKind::FieldPosition;
    } else {
        return false;
    }
    d.style(row, col) -= Highlight;
    return true;
}

void goToStop(Program& p, int row, int col) {
    EditorState& e = p.editor;
    const int width = p.doc.width;
    const int oldRow = e.viewRow, oldCol = e.viewCol;
    if (col > e.viewCol + 80) e.viewCol = width - 80;
    if (col <= e.viewCol) e.viewCol = 0;
    if (row > e.viewRow + 23) e.viewRow = row < FormRows ? row - 22 : row - 23;
    if (row <= e.viewRow) e.viewRow = row - 1;
    if (e.viewRow != oldRow || e.viewCol != oldCol) {
        e.quietRedraw = true;
        redrawView(p);
    }
    e.curRow = row - e.viewRow;
    e.curCol = col - e.viewCol;
    showPosition(p);
}

}  // namespace

void addTabHighlight(Program& p) {
    FormDocument& d = p.doc;
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= d.width; ++col)
            if (isStop(d.kind(row, col))) d.style(row, col) += Highlight;
}

void removeTabHighlight(Program& p) {
    FormDocument& d = p.doc;
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= d.width; ++col)
            if (d.style(row, col) >= Highlight) d.style(row, col) -= Highlight;
}

void tabSettingScreen(Program& p) {
    EditorState& e = p.editor;
    const CurrentStyle saved = e.style;
    showPrompt(p, PromptId::SetTabs);
    showPosition(p);
    addTabHighlight(p);
    redrawView(p);
    e.tabSettingMode = true;
    editorLoop(p);
    e.tabSettingMode = false;
    removeTabHighlight(p);
    redrawView(p);
    e.style = saved;
    p.screen.setColours(e.style.fg, e.style.bg);
}

void toggleTabStop(Program& p) {
    Screen& s = p.screen;
    EditorState& e = p.editor;
    FormDocument& d = p.doc;
    const int r = e.formRow(), k = e.formCol();
    if (!clearHighlightedStop(d, r, k) && !e.key.isPlain(32)) {
        d.kind(r, k) =
            d.kind(r, k) == FieldKind::FieldPosition ? FieldKind::FieldTabStop : FieldKind::TabStop;
        d.style(r, k) += Highlight;
    }
    const uint16_t style = d.style(r, k);
    const auto ch = static_cast<uint8_t>(d.ch(r, k));
    s.putCell(ScreenPage::Shadow, e.curRow, e.curCol, ch, static_cast<uint8_t>(style));
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    s.moveCursor(e.curRow, e.curCol);
    s.setColours(style % 16, (style / 16) % 8);
    s.writeText(std::string(1, static_cast<char>(ch)));
    d.modified = true;
    // As after typing: the last column of the form keeps the cursor, and it
    // never runs onto the status area.
    if (k == d.width)
        s.moveCursor(e.curRow, ScreenCols);
    else if (s.cursorRow() > 23)
        s.moveCursor(23, ScreenCols);
}

void clearAllTabStops(Program& p) {
    FormDocument& d = p.doc;
    p.screen.setCursorVisible(false);
    bool cleared = false;
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= d.rowLength[row]; ++col)
            cleared |= clearHighlightedStop(d, row, col);
    // Clearing stops is a change like any other: quitting must offer to
    // save it.
    if (cleared) d.modified = true;
    redrawView(p);
    p.screen.moveCursor(p.editor.curRow, p.editor.curCol);
    p.screen.setCursorVisible(true);
}

void nextTabStop(Program& p, TabKey key) {
    const FormDocument& d = p.doc;
    const EditorState& e = p.editor;
    int row = e.formRow();
    int col = e.formCol() + 1;
    if (key == TabKey::Enter) {
        // The search starts in column 1 two rows down, so Enter skips the
        // row right below the cursor, unless that row is the last but one.
        row += 1;
        if (row < FormRows) row += 1;
        col = 1;
    } else if (e.formCol() == d.width) {
        row += 1;
        col = 1;
    }
    for (; row <= FormRows; ++row, col = 1)
        for (; col <= d.width; ++col)
            if (isStop(d.kind(row, col))) return goToStop(p, row, col);
}

void previousTabStop(Program& p) {
    const FormDocument& d = p.doc;
    const EditorState& e = p.editor;
    int row = e.formRow();
    int col = e.formCol() - 1;
    if (e.formCol() == 1) {
        row -= 1;
        col = d.width;
    }
    for (; row >= 1; --row, col = d.width)
        for (; col >= 1; --col)
            if (isStop(d.kind(row, col))) return goToStop(p, row, col);
}

}  // namespace kestra
