// Drawing the view from the form and moving it.
#include "screens/editor/view.h"

#include "screens/editor/painter.h"
#include "screens/editor/prompts.h"

namespace kestra {

namespace {

// Page 1 is rebuilt while page 2 is on show, then the roles swap. Both draws leave the position
// out, so the call between them writes it just once, while page 1 is the active page.
void pagingRedraw(EditorView view) {
    Screen& s = view.screen;
    s.setPages(ScreenPage::Editor, ScreenPage::Shadow);
    drawPage(view, ScreenPage::Editor, PositionShown::Left);
    showPositionHere(view);
    s.setPages(ScreenPage::Shadow, ScreenPage::Editor);
    drawPage(view, ScreenPage::Shadow, PositionShown::Left);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
}

// The opposite order to pagingRedraw: page 2 is rebuilt first while page 1 stays visible, and then
// covers for page 1. Page 1 must be visible again at the end.
void edgeRedraw(EditorView view) {
    Screen& s = view.screen;
    s.setPages(ScreenPage::Shadow, ScreenPage::Editor);
    drawPage(view, ScreenPage::Shadow);
    s.setPages(ScreenPage::Editor, ScreenPage::Shadow);
    drawPage(view, ScreenPage::Editor);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
}

}  // namespace

void drawViewRow(EditorView view, int screenRow) {
    paintCells(view, viewRow(view, screenRow));
}

// Hides the cursor and does not turn it back on itself.
void drawPage(EditorView view, int page, PositionShown position) {
    EditorState& e = view.editor;
    view.screen.setCursorVisible(false);
    paintCellsOn(view, page, viewRect(view));
    if (position == PositionShown::Shown && !e.highlighting() && !e.quietRedraw && !e.jumpActive)
        showPositionHere(view);
}

void redrawView(EditorView view) {
    Screen& s = view.screen;
    s.setPages(ScreenPage::Editor, ScreenPage::Shadow);
    drawPage(view, ScreenPage::Editor);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    drawPage(view, ScreenPage::Shadow);
    // Cleared only after both draws, since each of them checks it before showing the position.
    view.editor.quietRedraw = false;
}

void scrollViewUp(EditorView view) {
    view.screen.scrollWorkAreaUp();
    // Relies on the new viewRow: going from 5 to 6, row 23 must show form row 29. With the old
    // value it would repeat row 28.
    drawViewRow(view, ScreenWorkRows);
}

void scrollViewDown(EditorView view) {
    view.screen.scrollWorkAreaDown();
    drawViewRow(view, 1);
}

void pageDown(EditorView view) {
    EditorState& e = view.editor;
    if (e.viewRow == LastViewRow) return;
    // From 21 on, a full step would pass the last origin, 40, so the view stops there: 15 goes to
    // 35, then to 40.
    e.viewRow = e.viewRow >= 21 ? LastViewRow : e.viewRow + 20;
    pagingRedraw(view);
}

void pageUp(EditorView view) {
    EditorState& e = view.editor;
    if (e.viewRow == 0) return;
    e.viewRow = e.viewRow < 20 ? 0 : e.viewRow - 20;
    pagingRedraw(view);
}

void viewToRightEdge(EditorView view) {
    EditorState& e = view.editor;
    // A form 132 wide gives 52, so columns 53 to 132 show; one 80 wide gives 0, and nothing moves.
    const int edge = view.doc.width - ScreenCols;
    if (e.viewCol == edge) return;
    e.viewCol = edge;
    edgeRedraw(view);
}

void viewToLeftEdge(EditorView view) {
    EditorState& e = view.editor;
    if (e.viewCol == 0) return;
    e.viewCol = 0;
    edgeRedraw(view);
}

void clearWorkPages(EditorView view) {
    Screen& s = view.screen;
    s.setColours(Keep, Colour::Black);
    s.setCursorVisible(false);
    // The active page is remembered because each clearing has to make its own page active.
    const int active = s.activePage();
    s.setPages(ScreenPage::Editor);
    s.clearRows(1, ScreenWorkRows);
    s.setPages(ScreenPage::Shadow);
    s.clearRows(1, ScreenWorkRows);
    s.setPages(active);
    s.setColours(view.editor.style.fg, view.editor.style.bg);
}

}  // namespace kestra
