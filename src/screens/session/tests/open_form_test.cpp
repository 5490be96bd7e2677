// Creating and opening forms from the main menu: the width dialog of a new
// master, the checks of a chosen file, the master question, loading a form
// or a text file, and the way back to the file list after every refusal.
#include <gtest/gtest.h>

#include <string>

#include "screens/session/tests/form_session.h"

namespace kestra {
namespace {

using test::FormSession;

constexpr const char* NewMaster = "Down Enter ";  // the width dialog follows
constexpr const char* EditMaster = "Down Down Enter Enter ";
constexpr const char* FillIn = "Enter Enter ";

// Cell words: character in the low byte, style plus kind offset in the high.
constexpr uint16_t cell(char c, int high) {
    return static_cast<uint16_t>(uint8_t(c) | high << 8);
}

struct Opener : FormSession {
    // FORM1.FM_: "AB" as master text, then a three-position field.
    void writeMaster(const std::string& name = "FORM1.FM_") {
        tp.writeFile(name, formFile({{cell('A', 52), cell('B', 52), cell(' ', 2), cell('_', 103),
                                      cell('_', 103), cell('_', 103)}},
                                    110));
    }
    bool editing() const { return p.screen.visiblePage() == ScreenPage::Editor; }
    // The file list waits for a choice on the main-menu page.
    bool backInTheList() const {
        return p.formMode == FormMode::ChoosingFile && p.screen.visiblePage() == 0;
    }
};

struct OpenForm : ::testing::Test, Opener {};

TEST_F(OpenForm, NewMasterTakesTheChosenWidthAndStartsEmpty) {
    writeMaster();
    session(std::string("Down Enter Down"));
    // The dialog stands on the menu page without a frame; Down already
    // changed the width.
    EXPECT_EQ(tp.text(3, 63, 7, 0), "Columns");
    EXPECT_EQ(tp.text(5, 64, 5, 0), " 80  ");
    EXPECT_EQ(tp.attr(6, 64, 0), 0x17);
    EXPECT_EQ(doc.width, 110);

    Opener second;
    second.session(std::string(NewMaster) + "Down Down Down Down Enter \"Hi\"");
    EXPECT_TRUE(second.editing());
    EXPECT_EQ(second.doc.width, 136);
    EXPECT_EQ(second.doc.widthChoice, 4);
    EXPECT_EQ(second.p.formMode, FormMode::NewMaster);
    EXPECT_EQ(second.doc.title, "New Form      ");
    EXPECT_EQ(second.doc.baseName, "");
    EXPECT_EQ(second.doc.ch(1, 1), 'H');
    EXPECT_EQ(second.doc.ch(1, 3), ' ');
    EXPECT_TRUE(second.doc.modified());
}

TEST_F(OpenForm, EscapeInTheWidthDialogReturnsToTheMenuAndTheNextStartsOn80) {
    session(std::string(NewMaster) + "Down Down Escape Enter");
    EXPECT_EQ(p.screen.visiblePage(), 0);
    EXPECT_EQ(doc.widthChoice, 1);
    EXPECT_EQ(tp.attr(5, 64, 0), 0x17);
    EXPECT_EQ(tp.attr(7, 64, 0), 0x09);
}

TEST_F(OpenForm, FillingInAMasterAsksNothingAndTitlesItFms) {
    writeMaster();
    session(FillIn);
    ASSERT_TRUE(editing());
    EXPECT_EQ(p.formMode, FormMode::FillIn);
    EXPECT_EQ(doc.title, "FORM1   .FMS");
    EXPECT_EQ(doc.extension, ".FMS");
    EXPECT_EQ(doc.lastFileName, "FORM1.FM_");
    EXPECT_EQ(doc.width, 110);
    EXPECT_EQ(doc.kind(1, 1), FieldKind::MasterText);
    EXPECT_EQ(doc.kind(1, 4), FieldKind::FieldPosition);
    EXPECT_EQ(tp.ch(1, 2), 'B');  // the work area shows the loaded form
    EXPECT_EQ(tp.takeTones(), "");
}

TEST_F(OpenForm, EditingAFilledFormAsksFirst) {
    writeMaster("FORM1.FMS");
    session(EditMaster);
    EXPECT_EQ(row25(0),
              "FORM1   .FMS  Is Not a Master Form.   Continue  (Y/N)  N" + std::string(24, ' '));
    EXPECT_EQ(tp.attr(25, 1, 0), 0x09);
    EXPECT_EQ(tp.attr(25, 15, 0), 0x02);
    EXPECT_EQ(tp.attr(25, 56, 0), 0x0A);
    EXPECT_EQ(p.screen.cursorColumn(), 56);
    EXPECT_EQ(p.formMode, FormMode::ChoosingFile);
    EXPECT_EQ(tp.takeTones(), "error");

    // N, Enter and Esc lead back to the list; Y opens it as a master.
    for (const char* answer : {"n", "Enter", "Escape"}) {
        Opener t;
        t.writeMaster("FORM1.FMS");
        t.session(std::string(EditMaster) + answer);
        EXPECT_TRUE(t.backInTheList()) << answer;
        EXPECT_EQ(t.tp.text(25, 1, 5, 0), " Alt-") << answer;
        // The highlight still stands on the file.
        EXPECT_EQ(t.tp.attr(14, 2, 0), 0x17) << answer;
    }
    Opener yes;
    yes.writeMaster("FORM1.FMS");
    yes.session(std::string(EditMaster) + "y");
    ASSERT_TRUE(yes.editing());
    EXPECT_EQ(yes.p.formMode, FormMode::EditMaster);
    EXPECT_EQ(yes.doc.title, "FORM1   .FM_");
}

TEST_F(OpenForm, ATextFileIsImportedAfterTheQuestion) {
    tp.writeFile("INTRO.TXT", "Name ____\r\nDate\r\n");
    session("M-f " + std::string(EditMaster) + "y");
    ASSERT_TRUE(editing());
    EXPECT_EQ(doc.title, "INTRO   .FM_");
    EXPECT_EQ(doc.ch(1, 1), 'N');
    EXPECT_EQ(doc.kind(1, 1), FieldKind::MasterText);
    EXPECT_EQ(doc.kind(1, 6), FieldKind::FieldPosition);
    EXPECT_EQ(doc.ch(2, 4), 'e');
    // The next listing shows the forms only again.
    EXPECT_TRUE(p.browser.forceForms);
}

TEST_F(OpenForm, ALinuxTextFileIsImported) {
    tp.writeFile("CAFE.TXT", "Caf\xc3\xa9 \xc2\xbd\n\xe2\x94\x80\xe2\x94\x80 ____\n");
    session("M-f " + std::string(EditMaster) + "y");
    ASSERT_TRUE(editing());
    EXPECT_EQ(tp.text(1, 1, 6, 1), "Caf\x82 \xab");
    EXPECT_EQ(tp.text(2, 1, 7, 1), "\xc4\xc4 ____");
    EXPECT_EQ(doc.kind(2, 4), FieldKind::FieldPosition);
}

TEST_F(OpenForm, RefusedFilesLeadBackToTheList) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;  // row 25 of the menu page from column 1
    } cases[] = {
        {"CODE.EXE", "MZ", "Cannot Load a  .EXE  File        Any Key to Continue"},
        {"EMPTY.TXT", "", "File  is  0  Length         Any Key to Continue"},
        {"BIG.TXT", std::string(17393, 'x'), "File Too Big         Any Key to Continue"},
        {"JOTTINGS.TXT", std::string(137, 'x') + "\r\n",
         "Not an Ascii File  or  Lines Longer than 136 Characters     Any Key to Continue"},
        {"EURO.TXT", "Caf\xc3\xa9\nTea\n\xe2\x82\xac 3\n",
         "EURO.TXT  -  Line 3: U+20AC is no DOS character              Any Key to Continue"},
    };
    // Each file is listed first among all files (before KS.INI).
    for (const Case& c : cases) {
        Opener t;
        t.tp.writeFile(c.name, c.bytes);
        t.writeMaster("ZZ.FM_");  // a form to list, listed after the file
        // All files, Fill in a Form, the file.
        t.session("M-f " + std::string(FillIn));
        EXPECT_EQ(t.tp.text(25, 1, static_cast<int>(c.message.size()), 0), c.message) << c.name;
        EXPECT_FALSE(t.editing()) << c.name;
        EXPECT_EQ(t.tp.takeTones(), "error") << c.name;

        Opener after;
        after.tp.writeFile(c.name, c.bytes);
        after.session("M-f " + std::string(FillIn) + "x");
        EXPECT_TRUE(after.backInTheList()) << c.name;
        EXPECT_EQ(after.tp.text(25, 1, 5, 0), " Alt-") << c.name;
        EXPECT_EQ(after.tp.attr(14, 2, 0), 0x17) << c.name;
    }
}

TEST_F(OpenForm, ADamagedFormIsNamedAndTheListComesBack) {
    std::string damaged = formFile({{cell('A', 52)}});
    damaged.resize(damaged.size() - 20);  // shorter than it says
    tp.writeFile("BAD.FM_", damaged);
    writeMaster("GOOD.FM_");
    session(EditMaster);
    EXPECT_EQ(p.screen.visiblePage(), 0);
    EXPECT_EQ(tp.text(25, 1, 41, 0), "BAD.FM_  -  Damaged Form File: Incomplete");
    EXPECT_EQ(tp.text(25, 62, 19, 0), "Any Key to Continue");
    EXPECT_EQ(tp.takeTones(), "error");

    // After a key the list is usable again: Down and Enter open GOOD.
    Opener t;
    t.tp.writeFile("BAD.FM_", damaged);
    t.writeMaster("GOOD.FM_");
    t.session(std::string(EditMaster) + "x Down Enter");
    ASSERT_TRUE(t.editing());
    EXPECT_EQ(t.doc.title, "GOOD    .FM_");
    EXPECT_EQ(t.doc.ch(1, 2), 'B');
}

TEST_F(OpenForm, EscapeInTheListReturnsToTheMenu) {
    writeMaster();
    session("Enter Escape");
    EXPECT_EQ(p.screen.visiblePage(), 0);
    EXPECT_NE(p.formMode, FormMode::ChoosingFile);
    EXPECT_EQ(tp.attr(14, 2, 0), 0x03);  // no highlight left
}

}  // namespace
}  // namespace kestra
