// Drawing the view from the form and moving it.
#include "editor/view.h"

#include "screen/prompts.h"
#include "shell/program.h"

namespace kestra {

namespace {

// Rows 24 and 25 lie outside the view, so no drawing here touches them.
constexpr int ViewRows = 23;

// viewRow and viewCol count the form cells before the view, hence 0 at the top left: with viewRow
// 40, screen row 23 shows form row 63. Nothing is clipped here, so callers must keep the view
// inside the form.
void drawRowOn(Program& p, int page, int screenRow) {
    const FormDocument& d = p.doc;
    const EditorState& e = p.editor;
    const int row = e.viewRow + screenRow;
    for (int col = 1; col <= ScreenCols; ++col) {
        const int formCol = e.viewCol + col;
        p.screen.putCell(page, screenRow, col, static_cast<uint8_t>(d.ch(row, formCol)),
                         static_cast<uint8_t>(d.style(row, formCol)));
    }
}

// drawPage leaves the position out while PgUp or PgDn is the key, so it is written here, while the
// editor page is still the active one and before it is shown.
void pagingRedraw(Program& p) {
    Screen& s = p.screen;
    s.setPages(ScreenPage::Editor, ScreenPage::Shadow);
    drawPage(p, ScreenPage::Editor);
    showPositionHere(p);
    s.setPages(ScreenPage::Shadow, ScreenPage::Editor);
    drawPage(p, ScreenPage::Shadow);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
}

// Works in the opposite order to redrawView: the shadow page is rebuilt behind the editor page,
// then shown while the editor page follows.
void edgeRedraw(Program& p) {
    Screen& s = p.screen;
    s.setPages(ScreenPage::Shadow, ScreenPage::Editor);
    drawPage(p, ScreenPage::Shadow);
    s.setPages(ScreenPage::Editor, ScreenPage::Shadow);
    drawPage(p, ScreenPage::Editor);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
}

}  // namespace

void drawViewRow(Program& p, int screenRow) {
    drawRowOn(p, ScreenPage::Editor, screenRow);
    drawRowOn(p, ScreenPage::Shadow, screenRow);
}

void repaintRowStyles(Program& p, int screenRow) {
    const EditorState& e = p.editor;
    const int row = e.viewRow + screenRow;
    for (int page : {ScreenPage::Editor, ScreenPage::Shadow})
        for (int col = 1; col <= ScreenCols; ++col)
            p.screen.putAttribute(page, screenRow, col,
                                  static_cast<uint8_t>(p.doc.style(row, e.viewCol + col)));
}

// The two columns are passed separately and not checked against each other; they match when
// formColumn equals viewCol + screenColumn.
void repaintColumnStyles(Program& p, int formColumn, int screenColumn) {
    const EditorState& e = p.editor;
    for (int page : {ScreenPage::Editor, ScreenPage::Shadow})
        for (int r = 1; r <= ViewRows; ++r)
            p.screen.putAttribute(page, r, screenColumn,
                                  static_cast<uint8_t>(p.doc.style(e.viewRow + r, formColumn)));
}

void drawPage(Program& p, int page) {
    EditorState& e = p.editor;
    p.screen.setCursorVisible(false);
    for (int r = 1; r <= ViewRows; ++r) drawRowOn(p, page, r);
    const bool paging = e.key.isExtended(Scan::PgUp) || e.key.isExtended(Scan::PgDn);
    // The position goes to the active page, not to `page`, so callers set the pages before
    // drawing.
    if (!paging && !e.highlighting() && !e.quietRedraw && !e.jumpActive) showPositionHere(p);
}

void redrawView(Program& p) {
    Screen& s = p.screen;
    s.setPages(ScreenPage::Editor, ScreenPage::Shadow);
    drawPage(p, ScreenPage::Editor);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    drawPage(p, ScreenPage::Shadow);
    // Cleared only after the second drawPage, so that the flag silences both passes.
    p.editor.quietRedraw = false;
}

void scrollViewUp(Program& p) {
    p.screen.scrollWorkAreaUp();
    // Drawn after the scroll; drawn before it, the new row would be moved away with the others.
    drawViewRow(p, ViewRows);
}

void scrollViewDown(Program& p) {
    p.screen.scrollWorkAreaDown();
    drawViewRow(p, 1);
}

void pageDown(Program& p) {
    EditorState& e = p.editor;
    if (e.viewRow == 40) return;
    // 40 is the last position, as 40 + 23 = 63 rows. From 19 the view goes to 39; from 21 it would
    // reach 41 and is held at 40.
    e.viewRow = e.viewRow >= 21 ? 40 : e.viewRow + 20;
    pagingRedraw(p);
}

void pageUp(Program& p) {
    EditorState& e = p.editor;
    if (e.viewRow == 0) return;
    e.viewRow = e.viewRow < 20 ? 0 : e.viewRow - 20;
    pagingRedraw(p);
}

void viewToRightEdge(Program& p) {
    EditorState& e = p.editor;
    // For a form 132 columns wide the edge is 52, which puts form column 132 in screen column 80.
    // An 80-column form gives 0.
    const int edge = p.doc.width - ScreenCols;
    if (e.viewCol == edge) return;
    e.viewCol = edge;
    edgeRedraw(p);
}

void viewToLeftEdge(Program& p) {
    EditorState& e = p.editor;
    if (e.viewCol == 0) return;
    e.viewCol = 0;
    edgeRedraw(p);
}

}  // namespace kestra
