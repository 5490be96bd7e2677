// A headless program with a form in the editor: the test sets up the
// document and mode, runs a key script through the editor and checks the
// document, the editor state and pages 1 and 2.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "screens/editor/prompts.h"
#include "screens/editor/view.h"
#include "screens/session/editor_loop.h"
#include "tests/support/editor_pages.h"
#include "tests/support/program_object.h"

namespace kestra::test {

// The help file the build generated (empty when it is missing).
inline std::string shippedHelpFile() {
    const char* dir = std::getenv("KESTRA_BINARY_DIR");
    const std::filesystem::path build =
        dir && *dir ? std::filesystem::path(dir) : std::filesystem::current_path().parent_path();
    std::ifstream in(build / "help" / "KSHELP.HLP", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EditorTest : public ::testing::Test {
  protected:
    TestProgram tp;
    Program& p = tp.program();
    FormDocument& doc = p.doc;
    EditorState& ed = p.editor;

    // A blank form of `width` columns in `mode`, drawn on the editor pages.
    void newForm(int width = 80, FormMode mode = FormMode::NewMaster) {
        doc.reset();
        doc.setWidth(FormDocument::widthChoiceFor(width));
        p.formMode = mode;
        doc.extension = formFileExtension(mode);
        p.workPage = ScreenPage::Editor;
        p.screen.setPages(ScreenPage::Editor, ScreenPage::Editor);
    }

    // Puts text into row `row` from column `col` with a style and kind.
    void put(int row, int col, const std::string& text, uint16_t style = NormalStyle,
             FieldKind kind = FieldKind::MasterText) {
        for (size_t i = 0; i < text.size(); ++i) {
            doc.ch(row, col + static_cast<int>(i)) = static_cast<uint8_t>(text[i]);
            doc.style(row, col + static_cast<int>(i)) = style;
            doc.kind(row, col + static_cast<int>(i)) = kind;
        }
        doc.recomputeRowLengths();
    }
    // A field of underscores (style 3, FieldPosition).
    void field(int row, int col, int len) {
        put(row, col, std::string(static_cast<size_t>(len), '_'), LineStyle,
            FieldKind::FieldPosition);
    }

    // Runs the editor from its entry with the keys of `script`.
    void edit(const std::string& script) {
        redrawView(p.view());
        tp.keys(script);
        RunEnd end = tp.run([&] { runScreens(p.screen, enterEditor(p.editing(), p.formOpen)); });
        ASSERT_TRUE(end.waiting || end.exitCode == -1);
    }
    // Runs the editor loop on the current state (cursor and view as set by
    // the test), as the command bar's return to editing does.
    void resume(const std::string& script) {
        placeAndDraw();
        tp.keys(script);
        RunEnd end = tp.run([&] { runScreens(p.screen, editorLoop(p.editing())); });
        ASSERT_TRUE(end.waiting || end.exitCode == -1);
    }
    void placeAndDraw() {
        redrawView(p.view());
        showPrompt(p.view(), PromptId::StatusBar);
    }
    void at(int viewRow, int viewCol, int curRow, int curCol) {
        ed.viewRow = viewRow;
        ed.viewCol = viewCol;
        ed.curRow = curRow;
        ed.curCol = curCol;
    }

    // The status line text for a form position: " rrr  ccc ".
    static std::string formPosition(int row, int col) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %3d  %3d ", row, col);
        return buf;
    }

    std::string formText(int row, int col, int len) const {
        std::string out;
        for (int c = col; c < col + len; ++c) out += static_cast<char>(doc.ch(row, c));
        return out;
    }

    // Rows 1..25 of pages 1 and 2 hold the same cells, and the work area
    // shows the form through the view.
    ::testing::AssertionResult pagesShowForm() const { return editorPagesShowForm(p.view()); }
};

}  // namespace kestra::test
