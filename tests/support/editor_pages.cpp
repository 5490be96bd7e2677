// The check of the editor pages.
#include "tests/support/editor_pages.h"

namespace kestra::test {

::testing::AssertionResult editorPagesShowForm(EditorView view) {
    const Screen& s = view.screen;
    // The two pages are compared in full first, so the form check below needs to read only the
    // editor page.
    for (int r = 1; r <= ScreenRows; ++r)
        for (int c = 1; c <= ScreenCols; ++c)
            if (!(s.getCell(ScreenPage::Editor, r, c) == s.getCell(ScreenPage::Shadow, r, c)))
                return ::testing::AssertionFailure() << "pages differ at " << r << "," << c;
    for (int r = 1; r <= ScreenWorkRows; ++r)
        for (int c = 1; c <= ScreenCols; ++c) {
            const Cell cell = s.getCell(ScreenPage::Editor, r, c);
            // The view position counts the rows and columns scrolled past: with viewRow 10, screen
            // row 5 shows form row 15, and with viewRow 0 screen and form rows agree.
            const int fr = view.editor.viewRow + r, fc = view.editor.viewCol + c;
            if (cell.ch != view.doc.ch(fr, fc) || cell.attr != view.doc.style(fr, fc))
                return ::testing::AssertionFailure()
                       << "screen " << r << "," << c << " does not show form " << fr << "," << fc;
        }
    return ::testing::AssertionSuccess();
}

}  // namespace kestra::test
