// Delete a Form on the main menu page: confirmation, refusal of program
// files, the redraw of the list, and a failing deletion.
#include "screens/files/delete_form.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "screens/files/file_browser.h"
#include "screens/files/files_ui.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

using test::RunEnd;

constexpr uint8_t Attr(int fg, int bg) {
    return attributeFor(fg, bg);
}

// Tests first write files and call listFiles, because deleteForm works on the list and highlight
// held in the browser. The path is set by hand to C:\FORMS, and page 0 is made the work page, so
// every check reads its cells from page 0.
struct DeleteFixture : ::testing::Test {
    test::TestProgram tp;
    FilesUi p = tp.files();
    void SetUp() override {
        p.ui.paths.currentPath = "C:\\FORMS";
        p.ui.paths.separator = "\\";
        p.ui.workPage = 0;
        p.ui.screen.setPages(0, 0);
    }
    void writeForms(int n) {
        // The number is padded to three digits, so alphabetical order equals numeric order: F002
        // is the second entry and stands on row 15 of the first column.
        for (int i = 1; i <= n; ++i) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "F%03d.FMS", i);
            tp.writeFile(buf, "x");
        }
    }
    // Queues the keys and runs deleteForm until it returns or wants a key the script no longer
    // has. In the second case `waiting` is true, which lets a test inspect the screen in the
    // middle of the dialog.
    RunEnd deleteWith(const std::string& script) {
        tp.keys(script);
        return tp.run([&] { runScreens(p.ui.screen, deleteForm(p)); });
    }
    // `column` is a list column from 1 to 5, not a screen column: column 2 starts at screen column
    // 18.
    std::string cell(int row, int column) { return tp.text(row, screenColumnOf(column), 12, 0); }
};

TEST_F(DeleteFixture, ConfirmationRowNamesTheFile) {
    tp.writeFile("FORM1.FMS", "x");
    listFiles(p.fileList(), ListingKind::Initial);
    // Stop while the question waits for its answer.
    EXPECT_TRUE(deleteWith("Enter").waiting);
    EXPECT_EQ(tp.attr(14, 2, 0), Attr(7, 1));  // the highlight stays on the name
    // The name cell fills columns 10 to 21, so the colour checks at 10 and 18 hit its first letter
    // and its dot. The preset answer N stands at column 47, where the cursor waits.
    EXPECT_EQ(tp.text(25, 1, 47, 0), "Delete   FORM1   .FMS    Are You Sure?  (Y/N) N");
    EXPECT_EQ(tp.attr(25, 1, 0), Attr(2, 0));
    EXPECT_EQ(tp.attr(25, 10, 0), Attr(11, 0));
    EXPECT_EQ(tp.attr(25, 18, 0), Attr(11, 0));
    EXPECT_EQ(tp.attr(25, 30, 0), Attr(2, 0));
    EXPECT_EQ(tp.attr(25, 47, 0), Attr(10, 0));
    EXPECT_EQ(tp.text(25, 48, 33, 0), std::string(33, ' '));
    EXPECT_EQ(p.ui.screen.cursorRow(), 25);
    EXPECT_EQ(p.ui.screen.cursorColumn(), 47);
    EXPECT_TRUE(p.ui.screen.cursorVisible());
    EXPECT_EQ(tp.attr(14, 2, 0), Attr(7, 1));  // the highlight stays while it asks
}

TEST_F(DeleteFixture, DeletingTheOnlyFormLeavesNoFilesAndLaterRefusals) {
    tp.writeFile("ONLY.FMS", "x");
    listFiles(p.fileList(), ListingKind::Initial);
    // The list is read again after the deletion. The directory is then empty, which gives
    // findResult 2 and the single error tone checked below.
    EXPECT_FALSE(deleteWith("Enter y").waiting);
    EXPECT_FALSE(tp.fileExists("ONLY.FMS"));
    EXPECT_EQ(tp.text(17, 19, 39, 0), "No Kestra Files Found in this Directory");
    EXPECT_EQ(tp.text(14, 1, 14, 0), std::string(14, ' '));
    EXPECT_EQ(p.browser.findResult, 2);
    EXPECT_EQ(tp.text(25, 1, 12, 0), " Alt-H  HELP");  // the Alt-key bar is back
    EXPECT_EQ(tp.takeTones(), "error");
    // A second try is refused at once: nothing to choose from.
    EXPECT_FALSE(deleteWith("").waiting);
    EXPECT_EQ(tp.takeTones(), "error");
}

TEST_F(DeleteFixture, AnswersOtherThanYesKeepTheFileAndRemoveTheHighlight) {
    // Enter alone accepts the preset N. Down moves from row 14 to row 15, so the file at stake is
    // F002; the colours are checked at columns 1 and 14, the blanks on either side of the name.
    for (const char* answer : {"n", "Enter", "Escape"}) {
        writeForms(3);
        listFiles(p.fileList(), ListingKind::Initial);
        EXPECT_FALSE(deleteWith(std::string("Down Enter ") + answer).waiting) << answer;
        EXPECT_TRUE(tp.fileExists("F002.FMS")) << answer;
        EXPECT_EQ(tp.attr(15, 1, 0), Attr(3, 0)) << answer;
        EXPECT_EQ(tp.attr(15, 14, 0), Attr(3, 0)) << answer;
        EXPECT_EQ(cell(15, 1), "F002    .FMS") << answer;
        EXPECT_EQ(tp.text(25, 1, 12, 0), " Alt-H  HELP") << answer;
    }
}

// The question's Y (column 42) and N (column 44) answer when clicked; a
// click anywhere else is nothing, without a tone.
TEST_F(DeleteFixture, AClickOnTheQuestionsLetterAnswersIt) {
    const struct {
        const char* clicks;
        bool deleted;
    } cases[] = {
        {"Click:25,42", true},
        {"Click:25,44", false},
        {"Click:25,43 Click:3,42 WheelDown:25,42 Click:25,42", true},
    };
    // Both files are written again in each round, since a round may have deleted FORM1. FORM2
    // keeps the directory from becoming empty, which would sound a tone of its own. The zero
    // unread keys show that ignored clicks are consumed, not left in the queue.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicks);
        tp.writeFile("FORM1.FMS", "x");
        tp.writeFile("FORM2.FMS", "x");
        listFiles(p.fileList(), ListingKind::Initial);
        EXPECT_FALSE(deleteWith(std::string("Enter ") + c.clicks).waiting);
        EXPECT_EQ(tp.fileExists("FORM1.FMS"), !c.deleted);
        EXPECT_EQ(tp.takeTones(), "");
        EXPECT_EQ(tp.unreadKeys(), 0u);
    }
}

TEST_F(DeleteFixture, EscInTheListDeletesNothing) {
    writeForms(2);
    listFiles(p.fileList(), ListingKind::Initial);
    EXPECT_FALSE(deleteWith("Escape").waiting);
    EXPECT_TRUE(tp.fileExists("F001.FMS"));
    EXPECT_EQ(tp.attr(14, 2, 0), Attr(3, 0));
}

TEST_F(DeleteFixture, DeletedNameLeavesTheListAndTheLastCellIsBlanked) {
    // Twelve names fill rows 14 to 23 of column 1 and two rows of column 2. Without F002 the later
    // names move up one place, so F012 goes from row 15 to row 14 of column 2 and its old cell
    // must be blanked.
    writeForms(12);
    listFiles(p.fileList(), ListingKind::Initial);
    EXPECT_FALSE(deleteWith("Down Enter Y").waiting);
    EXPECT_FALSE(tp.fileExists("F002.FMS"));
    EXPECT_EQ(p.browser.count, 11);
    EXPECT_EQ(cell(15, 1), "F003    .FMS");
    EXPECT_EQ(cell(14, 2), "F012    .FMS");
    EXPECT_EQ(cell(15, 2), std::string(12, ' '));  // F012 stood here before
    EXPECT_EQ(tp.text(12, 69, 10, 0), " 11  Files");
}

TEST_F(DeleteFixture, ProgramFilesAreRefusedAndTheHighlightStaysOnThem) {
    tp.writeFile("COMMAND.COM", "x");
    tp.writeFile("A.FMS", "x");
    p.browser.mode = BrowserMode::AllFiles;
    listFiles(p.fileList(), ListingKind::Fresh);
    ASSERT_EQ(cell(15, 1), "COMMAND .COM");
    // Stop at the notice's key wait.
    EXPECT_TRUE(deleteWith("Down Enter").waiting);
    EXPECT_EQ(tp.text(25, 1, 35, 0), "Cannot Delete a  .COM  File        ");
    EXPECT_TRUE(tp.fileExists("COMMAND.COM"));

    // Again in one go: after the notice's key the list is active with the
    // highlight still on the name, so Enter picks it once more; Esc leaves.
    listFiles(p.fileList(), ListingKind::Fresh);
    // The refusal in the first run also sounded a tone. Reading the tones empties the record, so
    // the next check counts just the two refusals of the second run.
    tp.takeTones();
    EXPECT_FALSE(deleteWith("Down Enter x Enter x Escape").waiting);
    EXPECT_TRUE(tp.fileExists("COMMAND.COM"));
    EXPECT_EQ(tp.takeTones(), "error error");
    EXPECT_EQ(tp.attr(15, 2, 0), Attr(3, 0));
    EXPECT_EQ(tp.text(25, 1, 12, 0), " Alt-H  HELP");
}

TEST_F(DeleteFixture, DeletingTheLastNameOfPageTwoShowsPageOne) {
    // A page holds 50 names, so F051 is alone on page 2. Deleting it leaves that page without
    // entries, and the display falls back to page 1, with no paging hint as 50 names fit on one
    // page.
    writeForms(51);
    listFiles(p.fileList(), ListingKind::Initial);
    EXPECT_FALSE(deleteWith("PgDn Enter Y").waiting);
    EXPECT_FALSE(tp.fileExists("F051.FMS"));
    EXPECT_EQ(p.browser.page, 1);
    EXPECT_EQ(cell(14, 1), "F001    .FMS");
    EXPECT_EQ(cell(23, 5), "F050    .FMS");
    EXPECT_EQ(tp.text(12, 50, 14, 0), std::string(14, ' '));
}

TEST_F(DeleteFixture, DeletingOnPageTwoKeepsPageTwo) {
    // Page 2 holds F051 to F053. Two names remain there after the deletion, so the page is kept
    // and the third cell is blanked.
    writeForms(53);
    listFiles(p.fileList(), ListingKind::Initial);
    EXPECT_FALSE(deleteWith("PgDn Enter Y").waiting);
    EXPECT_FALSE(tp.fileExists("F051.FMS"));
    EXPECT_EQ(p.browser.page, 2);
    EXPECT_EQ(cell(14, 1), "F052    .FMS");
    EXPECT_EQ(cell(15, 1), "F053    .FMS");
    EXPECT_EQ(cell(16, 1), std::string(12, ' '));
}

TEST_F(DeleteFixture, AFailingDeletionEndsOnTheFinalScreen) {
    tp.writeFile("A.FMS", "x");
    listFiles(p.fileList(), ListingKind::Initial);
    // The removal is made to fail with a permission error, which the final screen reports as
    // number 70 on row 1. The run ends there instead of waiting for a key, and the file is still
    // in place.
    tp.dos().injectFault(FaultPlan{DosOp::Remove, 0, ErrorCodes::PermissionDenied});
    RunEnd end = deleteWith("Enter Y");
    EXPECT_FALSE(end.waiting);
    EXPECT_TRUE(tp.fileExists("A.FMS"));
    EXPECT_NE(tp.row(1, 0).find("ERR=  70"), std::string::npos) << tp.row(1, 0);
}

// ---- the whole program, headless through the replay path ----

TEST(DeleteScenario, DeletingTheOnlyFormThenFillInIsRefused) {
    test::TestProgram dir("C:\\");
    dir.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
    // The length is given explicitly because the content has zero bytes; built from the literal
    // alone, the string would end at the first of them.
    dir.writeFile("ONLY.FMS", std::string("\xFD\0\0\0\0\x83\0", 7));
    const std::string out =
        test::replay(dir.root(), "Space Down Down Down Enter Enter y Up Up Up Enter",
                     {"--drive", "C=" + dir.root().string(), "--cd", "C:\\"});
    EXPECT_FALSE(dir.fileExists("ONLY.FMS"));
    std::istringstream lines(out);
    std::vector<std::string> rows;
    // The page header is rows[0], so rows[n] is screen row n. Columns count from 0 here:
    // substr(18, 39) starts at screen column 19.
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    ASSERT_GE(rows.size(), 26u) << out;
    ASSERT_EQ(rows[0], "== page 0 visible active") << out;
    EXPECT_EQ(rows[17].substr(18, 39), "No Kestra Files Found in this Directory") << out;
    EXPECT_EQ(rows[14].substr(0, 14), std::string(14, ' ')) << out;
    // One tone for the empty directory after the deletion, one for the
    // refused Fill in a Form.
    EXPECT_NE(out.find("== tones error error\n"), std::string::npos) << out;
    EXPECT_NE(out.find("== end waiting"), std::string::npos) << out;
}

}  // namespace
}  // namespace kestra
