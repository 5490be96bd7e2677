// The command bar after the editor: saving (with ".BAK", ".FMS" and the
// ".FM@" export, byte for byte on disk), the overwrite question, the
// save-changes question on quitting, tab mode and the name field's rules.
#include "screens/session/command_bar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "models/form/form_file.h"
#include "screens/session/tests/form_session.h"

namespace kestra {
namespace {

using test::FormSession;

constexpr const char* NewMaster = "Down Enter Enter ";  // 80 columns
constexpr const char* EditMaster = "Down Down Enter Enter ";
constexpr const char* FillIn = "Enter Enter ";

constexpr uint16_t cell(char c, int high) {
    return static_cast<uint16_t>(uint8_t(c) | high << 8);
}

// Row 25 from column 12 (the last cell of the title) to 80.
const std::string Bar =
    "    S - Save \xDE  Q - Quit \xDE  P - Print \xDE  T - Tabs \xDE   ESC - Cancel   ";

struct Saver : FormSession {
    // A form listed last, so that the directory is never empty (an empty
    // one sounds the error tone at the first listing).
    Saver() { tp.writeFile("ZZ.FM_", master()); }
    // "AB" master text and a field of two in row 1.
    std::string master() const {
        return formFile({{cell('A', 52), cell('B', 52), cell('_', 103), cell('_', 103)}});
    }
    void writeMaster(const std::string& name) { tp.writeFile(name, master()); }
    bool inMenu() const { return p.screen.visiblePage() == 0; }
    bool showsBar() const { return tp.text(25, 13, 68) == Bar.substr(1); }
};

struct CommandBar : ::testing::Test, Saver {};

TEST_F(CommandBar, BarLayout) {
    session(std::string(NewMaster) + "Escape");
    EXPECT_EQ(tp.text(25, 12, 69), Bar);
    EXPECT_EQ(tp.attr(25, 13), 0x02);
    EXPECT_EQ(tp.attr(25, 16), 0x6B);  // S
    EXPECT_EQ(tp.attr(25, 18), 0x60);
    EXPECT_EQ(tp.attr(25, 66), 0x6B);  // ESC
    EXPECT_EQ(tp.attr(25, 62), 0x60);
    EXPECT_FALSE(p.screen.cursorVisible());
    // Only Esc, P, Q, S and T count; others sound the error tone (p opens
    // the print options, which Esc leaves).
    Saver t;
    t.session(std::string(NewMaster) + "Escape x 1 Enter p Escape");
    EXPECT_EQ(t.tp.takeTones(), "error error error");
    EXPECT_TRUE(t.showsBar());
}

TEST_F(CommandBar, NewMasterSavedThenSavedAgainKeepsTheBackup) {
    const std::string first = formFile({{cell('A', 52), cell('_', 103)}});
    session(std::string(NewMaster) + "\"A_\" Escape s \"form1\" Enter");
    EXPECT_EQ(dataOf(tp.readFile("FORM1.FM_")), dataOf(first));
    EXPECT_EQ(tp.readFile("FORM1.FM_")[0], '\xFD');
    EXPECT_FALSE(tp.fileExists("FORM1.BAK"));
    EXPECT_EQ(doc.title, "FORM1   .FM_");
    EXPECT_EQ(p.formMode, FormMode::EditMaster);
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(tp.takeTones(), "");
    EXPECT_TRUE(showsBar());
    EXPECT_EQ(tp.text(25, 1, 12), "FORM1   .FM_");  // the status line again

    // Back to editing, one more letter, S and Enter: no question.
    Saver t;
    t.session(std::string(NewMaster) +
              "\"A_\" Escape s \"form1\" Enter Escape \"B\" Escape s Enter");
    EXPECT_EQ(dataOf(t.tp.readFile("FORM1.BAK")), dataOf(first));
    EXPECT_EQ(dataOf(t.tp.readFile("FORM1.FM_")),
              dataOf(formFile({{cell('A', 52), cell('_', 103), cell('B', 52)}})));
    EXPECT_EQ(t.tp.takeTones(), "");
}

TEST_F(CommandBar, OverwriteQuestionRefusedOrConfirmed) {
    const std::string old = master();
    const std::string mine = formFile({{cell('Z', 52)}});
    writeMaster("FORM2.FM_");
    session(std::string(NewMaster) + "\"Z\" Escape s \"FORM2\" Enter");
    EXPECT_EQ(tp.text(25, 27, 54), "   FORM2   .FM_  Already Exists.  Overwrite  (Y/N) N  ");
    EXPECT_EQ(tp.attr(25, 30), 0x04);
    EXPECT_EQ(tp.attr(25, 61), 0x03);
    EXPECT_EQ(tp.attr(25, 78), 0x02);
    EXPECT_EQ(p.screen.cursorColumn(), 78);
    EXPECT_EQ(tp.takeTones(), "error");

    Saver refused;
    refused.writeMaster("FORM2.FM_");
    refused.session(std::string(NewMaster) + "\"Z\" Escape s \"FORM2\" Enter Enter");
    EXPECT_EQ(refused.tp.readFile("FORM2.FM_"), old);
    EXPECT_FALSE(refused.tp.fileExists("FORM2.BAK"));
    EXPECT_TRUE(refused.doc.modified());
    EXPECT_EQ(refused.tp.text(25, 1, 14), "New Form      ");
    EXPECT_EQ(refused.tp.attr(25, 1), 0x0C);
    EXPECT_TRUE(refused.showsBar());

    Saver confirmed;
    confirmed.writeMaster("FORM2.FM_");
    confirmed.session(std::string(NewMaster) + "\"Z\" Escape s \"FORM2\" Enter y");
    EXPECT_EQ(confirmed.tp.readFile("FORM2.BAK"), old);
    EXPECT_EQ(dataOf(confirmed.tp.readFile("FORM2.FM_")), dataOf(mine));
    EXPECT_EQ(confirmed.doc.title, "FORM2   .FM_");
}

TEST_F(CommandBar, RetypedNameIsAskedAboutAndConfirmedWithABackup) {
    writeMaster("FORM1.FM_");
    session(std::string(EditMaster) + "Escape s BSpace \"1\" Enter");
    EXPECT_EQ(tp.text(25, 30, 25), "FORM1   .FM_  Already Exi");
    Saver t;
    t.writeMaster("FORM1.FM_");
    t.session(std::string(EditMaster) + "Escape s BSpace \"1\" Enter y");
    EXPECT_EQ(t.tp.readFile("FORM1.BAK"), master());
    EXPECT_TRUE(t.showsBar());
}

TEST_F(CommandBar, FormattedNExportsTextWithoutQuestionOrBackup) {
    writeMaster("FORM1.FM_");
    tp.writeFile("FORM1.FM@", std::string(300, 'x'));
    // FORM1.FM@ is listed first: Down goes to FORM1.FM_.
    session("Down Down Enter Down Enter Escape s Tab Tab n Enter");
    std::string expected = "AB__\r\n";
    for (int row = 2; row <= 63; ++row) expected += "\r\n";
    EXPECT_EQ(tp.readFile("FORM1.FM@"), expected);
    EXPECT_EQ(tp.readFile("FORM1.FM_"), master());
    EXPECT_FALSE(tp.fileExists("FORM1.BAK"));
    EXPECT_EQ(doc.title, "FORM1   .FM@");
    EXPECT_EQ(tp.takeTones(), "");
    // The next save dialog is a binary save under the editor's extension.
    Saver t;
    t.writeMaster("FORM1.FM_");
    t.session("Down Down Enter Enter Escape s Tab Tab n Enter s");
    EXPECT_EQ(t.doc.extension, ".FM_");
    EXPECT_EQ(t.tp.text(25, 80, 1), "Y");
}

TEST_F(CommandBar, FilledFormSavesAsFmsWithoutBackup) {
    writeMaster("FORM1.FM_");
    // Space over master text moves on; X and Y fill the field in the
    // current style (Normal).
    const std::string fill = std::string(FillIn) + "Space Space \"XY\" Escape s Enter";
    session(fill);
    ASSERT_TRUE(tp.fileExists("FORM1.FMS"));
    EXPECT_EQ(dataOf(tp.readFile("FORM1.FMS")),
              dataOf(formFile({{cell('A', 52), cell('B', 52), cell('X', 102), cell('Y', 102)}})));
    EXPECT_EQ(tp.readFile("FORM1.FM_"), master());
    EXPECT_FALSE(tp.fileExists("FORM1.BAK"));
    // Saved again under its own name: overwritten, still no backup.
    Saver t;
    t.writeMaster("FORM1.FM_");
    t.session(fill + " Escape Left \"Q\" Escape s Enter");
    EXPECT_EQ(t.tp.readFile("FORM1.FMS").substr(5 + 2 + 2 + 6, 2), std::string("Q\x66"));
    EXPECT_FALSE(t.tp.fileExists("FORM1.BAK"));
    EXPECT_EQ(t.tp.takeTones(), "");
}

TEST_F(CommandBar, AFailedWriteKeepsTheFormOpenAndModified) {
    struct Case {
        int code;
        const char* save;  // keys from the command bar
        const char* message;
    } cases[] = {
        {ErrorCodes::DiskFull, "s Enter", "DISK FULL  -  Drive  C"},
        {ErrorCodes::PermissionDenied, "s Enter", "DISK WRITE PROTECTED  -  Drive  C"},
        {ErrorCodes::PermissionDenied, "s Tab Tab n Enter", "DISK WRITE PROTECTED  -  Drive  C"},
    };
    for (const Case& c : cases) {
        Saver t;
        t.writeMaster("FORM1.FM_");
        t.tp.dos().injectFault(FaultPlan{DosOp::Write, 0, c.code});
        t.session(std::string(EditMaster) + "\"Q\" Escape " + c.save);
        const std::string message = c.message;
        EXPECT_EQ(t.tp.text(25, 23, static_cast<int>(message.size())), message) << c.save;
        EXPECT_EQ(t.tp.takeTones(), "error") << c.save;
        EXPECT_TRUE(t.doc.modified()) << c.save;
        EXPECT_EQ(t.tp.readFile("FORM1.FM_"), t.master()) << c.save;
        EXPECT_FALSE(t.tp.fileExists("FORM1.BAK")) << c.save;
        EXPECT_FALSE(t.tp.fileExists("FORM1.FM@")) << c.save;
        // A failed export gives the form its own extension back.
        EXPECT_EQ(t.doc.title, "FORM1   .FM_") << c.save;

        // After the key the bar is back and the form still open.
        Saver after;
        after.writeMaster("FORM1.FM_");
        after.tp.dos().injectFault(FaultPlan{DosOp::Write, 0, c.code});
        after.session(std::string(EditMaster) + "\"Q\" Escape " + c.save + " x");
        EXPECT_TRUE(after.showsBar()) << c.save;
        EXPECT_FALSE(after.inMenu()) << c.save;
    }
}

TEST_F(CommandBar, QuitQuestion) {
    // Unchanged: straight back to the menu, the list highlight taken down.
    writeMaster("FORM1.FM_");
    session(std::string(EditMaster) + "Escape q");
    EXPECT_TRUE(inMenu());
    EXPECT_EQ(tp.attr(14, 2, 0), 0x03);
    EXPECT_EQ(tp.text(25, 1, 5, 0), " Alt-");

    struct Case {
        const char* keys;
        bool menu;
        bool saved;
    } cases[] = {
        {"", false, false},
        {"n", true, false},
        {"Escape", false, false},
        {"Enter", false, false},  // refused with the error tone
        {"y \"F\" Enter", false, true},
        {"y \"F\" Enter q", true, true},
    };
    for (const Case& c : cases) {
        Saver t;
        t.session(std::string(NewMaster) + "\"A\" Escape q " + c.keys);
        EXPECT_EQ(t.inMenu(), c.menu) << c.keys;
        EXPECT_EQ(t.tp.fileExists("F.FM_"), c.saved) << c.keys;
        if (std::string(c.keys).empty() || std::string(c.keys) == "Enter") {
            EXPECT_EQ(t.tp.text(25, 1, 62),
                      "Enter Y to Save Changes.  N to Discard." + std::string(23, ' '))
                << c.keys;
            EXPECT_EQ(t.tp.attr(25, 7), 0x09);
        }
        if (std::string(c.keys) == "Escape") {
            EXPECT_TRUE(t.showsBar());
            EXPECT_EQ(t.tp.text(25, 1, 14), "New Form      ");
        }
        if (std::string(c.keys) == "Enter") {
            EXPECT_EQ(t.tp.takeTones(), "error");
        }
    }
}

TEST_F(CommandBar, QuittingAfterASaveListsTheDirectoryAgain) {
    session(std::string(NewMaster) + "\"A\" Escape s \"NEW\" Enter q");
    ASSERT_TRUE(inMenu());
    EXPECT_EQ(tp.text(14, 2, 12, 0), "NEW     .FM_");
    EXPECT_EQ(tp.text(15, 2, 12, 0), "ZZ      .FM_");
    // Without a save the list stays as it was.
    Saver t;
    t.session(std::string(NewMaster) + "\"A\" Escape q n");
    EXPECT_EQ(t.tp.text(14, 2, 12, 0), "ZZ      .FM_");
}

TEST_F(CommandBar, EscapeInTheSaveDialogGoesBackToEditing) {
    session(std::string(NewMaster) + "\"A\" Escape s \"X\" Escape \"B\"");
    EXPECT_EQ(doc.ch(1, 2), 'B');
    EXPECT_EQ(p.screen.visiblePage(), ScreenPage::Editor);
    EXPECT_FALSE(tp.fileExists("X.FM_"));
}

TEST_F(CommandBar, NameFieldTakesOnlyDosNameCharacters) {
    for (const char* key : {"\"\\\\\"", "\"/\"", "\":\"", "\"*\"", "\"?\"", "\"\\\"\"", "\"<\"",
                            "\">\"", "\"|\"", "\".\"", "Space", "\"+\"", "\"=\""}) {
        Saver t;
        t.session(std::string(NewMaster) + "Escape s " + key);
        EXPECT_EQ(t.tp.takeTones(), "error") << key;
        EXPECT_EQ(t.tp.text(25, 7, 8), std::string(8, ' ')) << key;
        EXPECT_EQ(t.p.screen.cursorColumn(), 7) << key;
    }
    Saver t;
    t.session(std::string(NewMaster) + "Escape s \"abc-_9xyz\"");
    EXPECT_EQ(t.tp.text(25, 7, 8), "ABC-_9XY");
    EXPECT_EQ(t.tp.takeTones(), "error");  // the ninth character
    EXPECT_TRUE(fileNameCharacter('~'));
    EXPECT_FALSE(fileNameCharacter(0x80));
}

TEST_F(CommandBar, AcceptingWithoutANameIsRefused) {
    session(std::string(NewMaster) + "\"A\" Escape s Enter Tab Tab Enter");
    EXPECT_EQ(tp.takeTones(), "error error");
    EXPECT_EQ(p.screen.cursorColumn(), 7);
    EXPECT_TRUE(doc.modified());
    EXPECT_FALSE(tp.fileExists(".FM_"));
}

TEST_F(CommandBar, TabModeSetsStopsThatReachTheFile) {
    session(std::string(NewMaster) + "Escape t \"x\"");
    EXPECT_NE(tp.row(25).find("SET TABS"), std::string::npos);
    Saver t;
    t.session(std::string(NewMaster) + "Escape t \"x\" Escape");
    EXPECT_TRUE(t.showsBar());
    EXPECT_EQ(t.tp.text(25, 1, 14), "New Form      ");
    EXPECT_EQ(t.tp.attr(25, 1), 0x05);
    EXPECT_EQ(t.doc.style(1, 1), NormalStyle);  // highlight taken off
    Saver saved;
    saved.session(std::string(NewMaster) + "Escape t \"x\" Escape s \"T\" Enter");
    EXPECT_EQ(dataOf(saved.tp.readFile("T.FM_")), dataOf(formFile({{cell(' ', 152)}})));
}

// The whole program from start-up: design, save, quit, fill in, save the
// filled copy and export it, through the main menu's own dispatch.
TEST(FormFromStartUp, DesignFillInExport) {
    test::TestProgram t;
    t.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
    t.keys(
        "Space Down Enter Enter \"A_\" Escape s \"W\" Enter q "  // design and save
        "Up Enter Enter Right \"Z\" Escape s Enter "             // fill in, save
        "s Tab Tab n Enter q");                                  // export, quit
    ASSERT_TRUE(t.runProgram().waiting);
    EXPECT_EQ(FormSession::dataOf(t.readFile("W.FM_")),
              FormSession::dataOf(FormSession::formFile({{cell('A', 52), cell('_', 103)}})));
    EXPECT_EQ(FormSession::dataOf(t.readFile("W.FMS")),
              FormSession::dataOf(FormSession::formFile({{cell('A', 52), cell('Z', 102)}})));
    std::string exported = "AZ\r\n";
    for (int row = 2; row <= 63; ++row) exported += "\r\n";
    EXPECT_EQ(t.readFile("W.FM@"), exported);
    EXPECT_FALSE(t.fileExists("W.BAK"));
    EXPECT_EQ(t.screen().visiblePage(), 0);
    EXPECT_EQ(t.text(25, 1, 5, 0), " Alt-");
    EXPECT_EQ(t.takeTones(), "error");  // only the first listing of the empty directory
}

// The sample forms of the demo folder are made by its key scripts: running
// them again gives the committed files byte for byte.
TEST(SampleForms, KeyScriptsRemakeTheDemoForms) {
    namespace fs = std::filesystem;
    const char* source = std::getenv("KESTRA_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "KESTRA_SOURCE_DIR is not set";
    const fs::path demo = fs::path(source) / "data" / "samples";
    auto slurp = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        EXPECT_TRUE(in.good()) << file;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const fs::path work = fs::temp_directory_path() / ("kestra-demo-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    std::ofstream(work / "KS.INI", std::ios::binary) << "PLAIN   .PRT\r\n\x1A";
    for (const char* script : {"invoice", "invoice-filled", "timesheet", "order", "delivery"}) {
        const std::string out =
            test::replay(work, slurp(demo / "scripts" / (std::string(script) + ".keys")));
        EXPECT_NE(out.find("Select Printer"), std::string::npos) << script << " ends elsewhere";
    }
    for (const char* form :
         {"INVOICE.FM_", "INVOICE.FMS", "TIMESHT.FM_", "ORDER.FM_", "DELIVERY.FM_"})
        EXPECT_TRUE(slurp(work / form) == slurp(demo / form)) << form << " differs";
    fs::remove_all(work);
}

}  // namespace
}  // namespace kestra
