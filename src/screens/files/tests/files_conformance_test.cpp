// Screen details of the file list, the path field and Delete a Form that
// other tests leave open: the confirmation row for names with a short
// extension, and the path shown on the save line for a long start-up
// directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "screens/files/delete_form.h"
#include "screens/files/file_browser.h"
#include "screens/files/files_ui.h"
#include "screens/files/paths.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

using test::RunEnd;
using test::TestProgram;

// The confirmation row keeps its columns whatever the extension's length:
// the name in twelve columns from column 10, the question from column 22
// and the answer "N" at column 47.
TEST(DeleteConfirmation, QuestionKeepsItsColumnsForShortExtensions) {
    struct Case {
        const char* file;
        BrowserMode mode;
        const char* shown;  // columns 10 to 21
    };
    const Case cases[] = {
        {"FORM1.FMS", BrowserMode::Forms, "FORM1   .FMS"},
        {"AB.FM", BrowserMode::Forms, "AB      .FM "},
        {"A.B", BrowserMode::AllFiles, "A       .B  "},
    };
    for (const Case& c : cases) {
        TestProgram tp;
        FilesUi p = tp.files();
        p.ui.paths.currentPath = "C:\\FORMS";
        p.ui.paths.separator = "\\";
        p.ui.workPage = 0;
        p.ui.screen.setPages(0, 0);
        p.browser.mode = c.mode;
        tp.writeFile(c.file, "x");
        listFiles(p.fileList(), ListingKind::Initial);
        ASSERT_EQ(p.browser.findResult, 0) << c.file;
        tp.keys("Enter");
        ASSERT_TRUE(tp.run([&] { runScreens(p.ui.screen, deleteForm(p)); }).waiting) << c.file;
        EXPECT_EQ(tp.text(25, 1, 47, 0),
                  std::string("Delete   ") + c.shown + "    Are You Sure?  (Y/N) N")
            << c.file;
        EXPECT_EQ(tp.attr(25, 21, 0), attributeFor(11, 0)) << c.file;
        EXPECT_EQ(tp.attr(25, 22, 0), attributeFor(2, 0)) << c.file;
        EXPECT_EQ(tp.attr(25, 47, 0), attributeFor(10, 0)) << c.file;
        EXPECT_EQ(p.ui.screen.cursorColumn(), 47) << c.file;

        // Once more to the end: the file goes.
        tp.keys("Enter Y");
        EXPECT_FALSE(tp.run([&] { runScreens(p.ui.screen, deleteForm(p)); }).waiting) << c.file;
        EXPECT_FALSE(tp.fileExists(c.file)) << c.file;
    }
}

// On the save line, "?" and Enter brings back a start-up directory longer
// than the field; the listing that follows must show it as the field does,
// by its last 36 characters, with the cursor after the last one.
TEST(SaveLinePath, LongStartupDirectoryStaysShownByItsEnd) {
    const std::string dir = "C:\\VERYLONGDIRECTORYNAME1\\SECONDLEVELDIR\\THIRD";
    TestProgram tp(dir);
    FilesUi p = tp.files();
    tp.initPaths();
    ASSERT_EQ(p.ui.paths.startupPath, dir);
    std::filesystem::create_directories(tp.hostPath("DATA"));
    p.ui.paths.currentPath = "C:\\DATA";
    p.ui.paths.separator = "\\";
    p.ui.workPage = 1;
    p.ui.screen.setPages(1, 1);
    tp.keys("\"?\" Enter");
    ASSERT_TRUE(tp.run([&] { runScreens(p.ui.screen, editPath(p, PathPlace::SaveLine)); }).waiting);
    EXPECT_EQ(p.ui.paths.currentPath, dir);
    EXPECT_EQ(tp.text(25, 33, 36, 1), dir.substr(dir.size() - 36));
    EXPECT_EQ(p.ui.screen.cursorRow(), 25);
    EXPECT_EQ(p.ui.screen.cursorColumn(), 69);
}

}  // namespace
}  // namespace kestra
