// Drawing the view from the form and moving it.
#include "screens/editor/view.h"

#include "screens/editor/painter.h"
#include "screens/editor/prompts.h"

namespace kestra {

namespace {

void pagingRedraw(EditorView ec) {
    Screen& s = ec.screen;
    s.setPages(ScreenPage::Editor, ScreenPage::Shadow);
    drawPage(ec, ScreenPage::Editor, PositionShown::Left);
    showPositionHere(ec);
    s.setPages(ScreenPage::Shadow, ScreenPage::Editor);
    drawPage(ec, ScreenPage::Shadow, PositionShown::Left);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
}

void edgeRedraw(EditorView ec) {
    Screen& s = ec.screen;
    s.setPages(ScreenPage::Shadow, ScreenPage::Editor);
    drawPage(ec, ScreenPage::Shadow);
    s.setPages(ScreenPage::Editor, ScreenPage::Shadow);
    drawPage(ec, ScreenPage::Editor);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
}

}  // namespace

void drawViewRow(EditorView ec, int screenRow) {
    paintCells(ec, viewRow(ec, screenRow));
}

void drawPage(EditorView ec, int page, PositionShown position) {
    EditorState& e = ec.editor;
    ec.screen.setCursorVisible(false);
    paintCellsOn(ec, page, viewRect(ec));
    if (position == PositionShown::Shown && !e.highlighting() && !e.quietRedraw && !e.jumpActive)
        showPositionHere(ec);
}

void redrawView(EditorView ec) {
    Screen& s = ec.screen;
    s.setPages(ScreenPage::Editor, ScreenPage::Shadow);
    drawPage(ec, ScreenPage::Editor);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    drawPage(ec, ScreenPage::Shadow);
    ec.editor.quietRedraw = false;
}

void scrollViewUp(EditorView ec) {
    ec.screen.scrollWorkAreaUp();
    drawViewRow(ec, ScreenWorkRows);
}

void scrollViewDown(EditorView ec) {
    ec.screen.scrollWorkAreaDown();
    drawViewRow(ec, 1);
}

void pageDown(EditorView ec) {
    EditorState& e = ec.editor;
    if (e.viewRow == LastViewRow) return;
    e.viewRow = e.viewRow >= 21 ? LastViewRow : e.viewRow + 20;
    pagingRedraw(ec);
}

void pageUp(EditorView ec) {
    EditorState& e = ec.editor;
    if (e.viewRow == 0) return;
    e.viewRow = e.viewRow < 20 ? 0 : e.viewRow - 20;
    pagingRedraw(ec);
}

void viewToRightEdge(EditorView ec) {
    EditorState& e = ec.editor;
    const int edge = ec.doc.width - ScreenCols;
    if (e.viewCol == edge) return;
    e.viewCol = edge;
    edgeRedraw(ec);
}

void viewToLeftEdge(EditorView ec) {
    EditorState& e = ec.editor;
    if (e.viewCol == 0) return;
    e.viewCol = 0;
    edgeRedraw(ec);
}

void clearWorkPages(EditorView ec) {
    Screen& s = ec.screen;
    s.setColours(Keep, Colour::Black);
    s.setCursorVisible(false);
    const int active = s.activePage();
    s.setPages(ScreenPage::Editor);
    s.clearRows(1, ScreenWorkRows);
    s.setPages(ScreenPage::Shadow);
    s.clearRows(1, ScreenWorkRows);
    s.setPages(active);
    s.setColours(ec.editor.style.fg, ec.editor.style.bg);
}

}  // namespace kestra
