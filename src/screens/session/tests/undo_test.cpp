// Undo and redo through the whole program: what one step is, the cursor and
// the view after an undo, the modified flag against the saved state, and
// the tone when there is nothing to undo or redo.
#include <gtest/gtest.h>

#include <string>

#include "screens/session/tests/form_session.h"

namespace kestra {
namespace {

using test::FormSession;

std::string formText(const FormDocument& d, int row, int from, int len) {
    std::string s;
    for (int c = from; c < from + len; ++c) s += static_cast<char>(d.ch(row, c));
    return s;
}

constexpr const char* NewMaster = "Down Enter Enter ";  // an 80-column master
constexpr const char* Undo = " M-BSpace";
constexpr const char* Redo = " M-S-BSpace";

// Each script ends right after its undo; the row shows what is left.
TEST(Undo, WhatOneStepIs) {
    struct Case {
        const char* name;
        const char* keys;  // from the editor of a new master
        std::string row1;  // columns 1 to 8 after one undo
        std::string row2;
    } cases[] = {
        {"a typed run", "\"ABC\"", "        ", "        "},
        {"a run ends at a move", "\"AB\" Down \"CD\"", "AB      ", "        "},
        {"a run ends at another row", "\"AB\" Enter \"CD\"", "AB      ", "        "},
        {"a run ends at a style change", "\"AB\" M-i \"CD\"", "AB      ", "        "},
        {"a Backspace run", "\"ABCD\" BSpace BSpace BSpace", "ABCD    ", "        "},
        {"a Del run", "\"ABCD\" Home Left Left Left Left DC DC", "ABCD    ", "        "},
        {"Ctrl+E", "\"ABCD\" Left Left C-e", "ABCD    ", "        "},
        {"Ctrl+A", "\"AB\" Enter \"CD\" Up C-a", "AB      ", "CD      "},
        {"Ctrl+C", "\"AB\" C-c", "AB      ", "        "},
        {"a step after an undo", "\"AB\" M-BSpace \"CD\"", "        ", "        "},
        {"a use of DRAW LINES", "\"AB\" Enter C-F5 Right Right Down Escape", "AB      ",
         "        "},
        {"a grid", "\"AB\" Enter C-F4 Right Right Down End", "AB      ", "        "},
        {"DUPLICATE", "\"AB\" Enter C-F6 Right Right Escape", "AB      ", "        "},
        // Each Insert of COPY is a step: the second copy goes, the first stays.
        {"a COPY Insert", "\"AB\" Home C-F2 Right End Down IC Right Right Right IC End", "AB      ",
         "AB      "},
        {"a MOVE Insert", "\"AB\" Home C-F1 Right End Down IC Escape", "AB      ", "        "},
        {"ERASE", "\"AB\" Home C-F3 Right End", "AB      ", "        "},
        {"FILL AREA", "\"AB\" Home Down C-F7 Right Right End", "AB      ", "        "},
        {"Shift+Insert", "\"AB\" S-IC", "AB      ", "        "},
        {"Shift+Delete", "\"AB\" Enter \"CD\" Up S-DC", "AB      ", "CD      "},
        {"Ctrl+Shift+F9", "\"AB\" Home C-S-F9", "AB      ", "        "},
        {"Ctrl+Shift+F10", "\"AB\" Home C-S-F10", "AB      ", "        "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormSession t;
        t.session(std::string(NewMaster) + c.keys + Undo);
        EXPECT_EQ(formText(t.doc, 1, 1, 8), c.row1);
        EXPECT_EQ(formText(t.doc, 2, 1, 8), c.row2);
        EXPECT_EQ(t.tp.takeTones(), "error");  // only the empty file list's
    }
}

TEST(Undo, RedoMakesTheStepAgainUntilANewChange) {
    FormSession t;
    t.session(std::string(NewMaster) + "\"AB\" Down \"CD\"" + Undo + Undo + Redo);
    EXPECT_EQ(formText(t.doc, 1, 1, 2), "AB");
    EXPECT_EQ(formText(t.doc, 2, 3, 2), "  ");
    t.tp.takeTones();

    FormSession y;  // Ctrl+Y redoes too, where Alt+Shift+Backspace cannot be sent
    y.session(std::string(NewMaster) + "\"AB\"" + Undo + " C-y");
    EXPECT_EQ(formText(y.doc, 1, 1, 2), "AB");

    FormSession n;  // a new change drops what could have been redone
    n.session(std::string(NewMaster) + "\"AB\"" + Undo + " \"X\"" + Redo);
    EXPECT_EQ(formText(n.doc, 1, 1, 2), "X ");
    EXPECT_EQ(n.tp.takeTones(), "error error");
}

TEST(Undo, NothingToUndoOrRedoSoundsTheErrorTone) {
    FormSession t;
    t.session(std::string(NewMaster) + "Right" + Undo + Redo);
    EXPECT_EQ(t.tp.takeTones(), "error error error");
    EXPECT_EQ(t.p.editor.curCol, 2);  // nothing moved
}

// The cursor goes where the change began, and the view follows it.
TEST(Undo, TheViewShowsWhereTheStepBegan) {
    FormSession t;
    // A 132-column master; the view to its right edge (columns 53 to 132),
    // the cursor to column 120 of row 30, "XY", then the view back to the
    // left edge and up.
    std::string keys = "Down Enter Down Down Enter C-Right ";
    for (int i = 0; i < 29; ++i) keys += "Down ";
    for (int i = 0; i < 67; ++i) keys += "Right ";
    keys += "\"XY\" C-Left PgUp";
    t.session(keys + Undo);
    EXPECT_EQ(t.doc.ch(30, 120), ' ');
    EXPECT_EQ(t.p.editor.formRow(), 30);
    EXPECT_EQ(t.p.editor.formCol(), 120);
    EXPECT_GT(t.p.editor.viewCol, 0);
    EXPECT_EQ(t.tp.text(25, 70, 11, 1), "\xDB  30  120 ");
}

TEST(Undo, WidthChangesAndTabStopsAreSteps) {
    FormSession w;
    w.session(std::string(NewMaster) + "C-F8 Down Enter" + Undo);
    EXPECT_EQ(w.doc.width, 80);
    EXPECT_EQ(w.tp.text(25, 25, 4, 1), "  80");

    FormSession t;
    // Two stops set on the tab-setting screen, then one undone in the editor.
    t.session(std::string(NewMaster) + "\"A__\" Escape t Left Left \"x\" \"x\" Escape Escape" +
              Undo);
    EXPECT_EQ(t.doc.kind(1, 2), FieldKind::FieldTabStop);
    EXPECT_EQ(t.doc.kind(1, 3), FieldKind::FieldPosition);
    EXPECT_EQ(t.doc.style(1, 2), LineStyle);  // no highlight outside the tab screen
    EXPECT_EQ(t.doc.style(1, 3), LineStyle);

    FormSession r;  // redo, and both undone
    r.session(std::string(NewMaster) + "\"A__\" Escape t Left Left \"x\" \"x\" Escape Escape" +
              Undo + Redo);
    EXPECT_EQ(r.doc.kind(1, 3), FieldKind::FieldTabStop);
    EXPECT_EQ(r.doc.style(1, 3), LineStyle);
    FormSession b;
    b.session(std::string(NewMaster) + "\"A__\" Escape t Left Left \"x\" \"x\" Escape Escape" +
              Undo + Undo + Redo);
    EXPECT_EQ(b.doc.kind(1, 2), FieldKind::FieldTabStop);
    EXPECT_EQ(b.doc.style(1, 2), LineStyle);
    EXPECT_EQ(b.doc.kind(1, 3), FieldKind::FieldPosition);
    EXPECT_EQ(b.doc.style(1, 3), LineStyle);
}

// Undoing back to the state last saved or opened: the form is unmodified,
// so quitting asks no question; saving keeps the history.
TEST(Undo, BackToTheSavedStateTheFormIsUnmodified) {
    FormSession t;
    t.session(std::string(NewMaster) + "\"AB\" Escape s \"ONE\" Enter Escape \"C\"" + Undo);
    EXPECT_FALSE(t.doc.modified());
    EXPECT_EQ(formText(t.doc, 1, 1, 3), "AB ");

    FormSession q;
    q.session(std::string(NewMaster) + "\"AB\" Escape s \"ONE\" Enter Escape \"C\"" + Undo +
              " Escape q");
    EXPECT_EQ(q.p.screen.visiblePage(), ScreenPage::Shell);  // no save question
    EXPECT_TRUE(q.tp.fileExists("ONE.FM_"));

    FormSession h;  // the history goes back past the save
    h.session(std::string(NewMaster) + "\"AB\" Escape s \"ONE\" Enter Escape \"C\"" + Undo + Undo);
    EXPECT_EQ(formText(h.doc, 1, 1, 2), "  ");
    EXPECT_TRUE(h.doc.modified());
}

}  // namespace
}  // namespace kestra
