// The whole program headless for scenario tests of the drawing tools: it
// starts in an empty forms directory C:\FORMS (settings file and the built
// help file written there), passes the About screen and runs a key script
// from the main menu. The test then reads the form, the editor state and
// the screen.
#pragma once

#include <string>

#include "models/form/form_document.h"
#include "screens/editor/editor_view.h"
#include "tests/support/editor_pages.h"
#include "tests/support/program_object.h"

namespace kestra::test {

// Keys that take the cursor of a new form from (1, 1) to (row, col) with
// the editor's arrows, and `key` written `n` times.
std::string to(int row, int col);
std::string times(const std::string& key, int n);
// How many characters (cells) a UTF-8 text holds.
int glyphCount(const std::string& utf8);

struct ToolSession {
    TestProgram tp;
    // What the tools draw on and change: the screen, the form, the editor.
    EditorView view = tp.view();
    FormDocument& doc = view.doc;
    EditorState& ed = view.editor;

    // `script` from the main menu; the program must be left waiting.
    void session(const std::string& script);
    // A new master form of `width` columns (80, 110, 132 or 136), the
    // cursor at form row 1, column 1, then `script` in the editor.
    void design(const std::string& script, int width = 80);
    // Saves `form` as FORM.FM_ in the forms directory, then fills it in
    // (the first form of the list) and runs `script` in the editor.
    void fillIn(const FormDocument& form, const std::string& script);

    // The characters of form cells (row, col) to (row, col + len - 1) as
    // UTF-8 through code page 437, so box characters read as drawn.
    std::string cells(int row, int col, int len) const;
    // The same for one screen row of the visible page.
    std::string screenText(int row, int col, int len) const;
};

}  // namespace kestra::test
