// Start-up through the whole program: the settings file, the notices of a
// missing settings file and printer definition, the About screen, the main
// menu and Exit.
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "shell/about.h"
#include "shell/program.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

using test::TestProgram;

// The settings file as the program itself writes it: the name padded to 8.3 width, CR, LF and the
// end mark, 15 bytes in all.
const std::string PlainIni = std::string("PLAIN   .PRT\r\n\x1A", 15);

TEST(Startup, PathsOfTheRootAndOfASubdirectory) {
    TestProgram root("C:\\");
    // Called directly, without running the program, so only the paths are set up.
    initPaths(root.dos(), root.program().paths);
    EXPECT_EQ(root.program().paths.currentPath, "C:\\");
    // The root already ends in a backslash, so the separator is empty; otherwise joining would
    // give "C:\\\\FORM1.FMS". The subdirectory below needs the backslash.
    EXPECT_EQ(root.program().paths.separator, "");
    EXPECT_EQ(root.program().paths.file("FORM1.FMS"), "C:\\FORM1.FMS");

    TestProgram sub("C:\\FORMS");
    initPaths(sub.dos(), sub.program().paths);
    EXPECT_EQ(sub.program().paths.currentPath, "C:\\FORMS");
    EXPECT_EQ(sub.program().paths.separator, "\\");
    EXPECT_EQ(sub.program().paths.file("FORM1.FMS"), "C:\\FORMS\\FORM1.FMS");
    EXPECT_EQ(sub.program().paths.startupPath, "C:\\FORMS");
}

TEST(Startup, MissingSettingsFileShowsItsNotice) {
    TestProgram t;
    // With no keys given, the program stops at its first wait, which is the notice.
    EXPECT_TRUE(t.runProgram().waiting);
    EXPECT_EQ(t.text(10, 29, 23), "File  KS.INI  Not Found");
    EXPECT_EQ(t.attr(10, 29), 0x04);
    EXPECT_EQ(t.text(12, 27, 27), "Defaulting to PLAIN PRINTER");
    EXPECT_EQ(t.text(24, 31, 19), "Any Key to Continue");
    EXPECT_EQ(t.attr(24, 31), 0x08);
    EXPECT_EQ(t.takeTones(), "alert");
    EXPECT_FALSE(t.fileExists("KS.INI")) << "written only after the key";
}

TEST(Startup, AfterTheNoticeTheSettingsNameThePlainPrinter) {
    TestProgram t;
    t.keys("Space");
    EXPECT_TRUE(t.runProgram().waiting);
    EXPECT_EQ(t.readFile("KS.INI"), PlainIni);
    EXPECT_EQ(t.screen().visiblePage(), 1);
    EXPECT_EQ(t.text(21, 35, 11), "Version 1.0");
    EXPECT_EQ(t.text(25, 48, 25), "Any Other Key to Continue");
    // Codes 201 and 188 are the upper left and lower right corners of a double-line frame, so the
    // panel spans rows 1 to 19 and columns 11 to 70.
    EXPECT_EQ(t.ch(1, 11), 201);
    EXPECT_EQ(t.ch(19, 70), 188);
    EXPECT_EQ(t.program().printerProfile.name, "PLAIN");
}

TEST(Startup, MissingPrinterDefinitionFallsBackToPlain) {
    TestProgram t;
    t.writeFile("KS.INI", "LASER   .PRT\r\n\x1A");
    EXPECT_TRUE(t.runProgram().waiting);
    // The notice shows the name with its padding, as the settings file holds it.
    EXPECT_EQ(t.text(10, 26, 29), "File  LASER   .PRT  Not Found");
    EXPECT_EQ(t.text(12, 27, 27), "Defaulting to PLAIN PRINTER");

    // A second program gets the same files and one key: the first stopped at the notice, and the
    // settings change only after it is answered.
    TestProgram again;
    again.writeFile("KS.INI", "LASER   .PRT\r\n\x1A");
    again.keys("Enter");
    again.runProgram();
    EXPECT_EQ(again.readFile("KS.INI"), PlainIni);
    EXPECT_EQ(again.text(21, 35, 11), "Version 1.0");
}

TEST(Startup, APrinterNameThatIsNoPlainFileNameCountsAsMissing) {
    TestProgram t;
    // The name has directory parts. Enter answers the notice, and the settings then name PLAIN,
    // just as when a definition is absent.
    t.writeFile("KS.INI", "..\\..\\X.PRT\r\n\x1A");
    t.keys("Enter");
    t.runProgram();
    EXPECT_EQ(t.readFile("KS.INI"), PlainIni);
}

TEST(Startup, ADamagedPrinterDefinitionIsReportedAndReplacedByPlain) {
    TestProgram t;
    t.writeFile("KS.INI", "SHORT   .PRT\r\n\x1A");
    // The definition breaks off after two lines. On disk its name has no padding, while the
    // settings file pads it to eight.
    t.writeFile("SHORT.PRT", "My Printer\r\n\x1B@\r\n");
    EXPECT_TRUE(t.runProgram().waiting);
    EXPECT_NE(t.row(10).find("SHORT   .PRT"), std::string::npos);
    EXPECT_NE(t.row(10).find("Damaged"), std::string::npos);

    TestProgram again;
    again.writeFile("KS.INI", "SHORT   .PRT\r\n\x1A");
    again.writeFile("SHORT.PRT", "My Printer\r\n\x1B@\r\n");
    again.keys("Enter");
    again.runProgram();
    EXPECT_EQ(again.readFile("KS.INI"), PlainIni);
    EXPECT_EQ(again.program().printerProfile.name, "PLAIN");
}

TEST(Startup, APlainSettingsFileGoesStraightToTheAboutScreen) {
    TestProgram t;
    t.writeFile("KS.INI", "PLAIN   .PRT\r\n");  // no end-of-file mark
    EXPECT_TRUE(t.runProgram().waiting);
    EXPECT_EQ(t.takeTones(), "");
    EXPECT_EQ(t.text(21, 35, 11), "Version 1.0");
    // Comparing with the 14 bytes written above also shows that no end mark was added.
    EXPECT_EQ(t.readFile("KS.INI"), "PLAIN   .PRT\r\n") << "not rewritten";
}

TEST(Startup, MonochromeDisplayIsRefusedWithoutTouchingFiles) {
    TestProgram t("C:\\FORMS", /*mono=*/true);
    test::RunEnd end = t.runProgram();
    // No keys were given, so the refusal has to end the program by itself, without waiting for
    // one.
    EXPECT_FALSE(end.waiting);
    EXPECT_NE(end.exitCode, 0);
    EXPECT_EQ(t.text(1, 1, 6), "Sorry ");
    EXPECT_EQ(t.text(2, 1, 40), "Will not operate with a Monochrome Card ");
    EXPECT_EQ(t.attr(1, 1), 0x07);
    EXPECT_EQ(t.takeTones(), "alert");
    EXPECT_FALSE(t.fileExists("KS.INI"));
}

TEST(About, LogoLiesInsideThePanelWithItsShadowBelowAndLeft) {
    std::vector<int> letters = decodeLogoList(LogoLetterList, true);
    std::vector<int> shadow = decodeLogoList(LogoShadowList, false);
    // The loops below would pass on an empty list, so the decoded size is checked first.
    ASSERT_GT(letters.size(), 100u);
    // Offsets count bytes in a text page, 160 to a row and two to a cell, with the character at
    // the even one. Offset 182 gives row 182 / 160 + 1 = 2 and column 22 / 2 + 1 = 12, the first
    // cell inside the frame.
    auto inside = [](int offset) {
        int row = offset / 160 + 1, col = (offset % 160) / 2 + 1;
        return offset % 2 == 0 && row >= 2 && row <= 18 && col >= 12 && col <= 69;
    };
    for (int o : letters) EXPECT_TRUE(inside(o)) << o;
    // Going back 160 bytes and on 2 is one row up and one column right. A shadow at 342 (row 3,
    // column 12) needs a letter at 184 (row 2, column 13), listed exactly once.
    for (int o : shadow) {
        EXPECT_TRUE(inside(o)) << o;
        EXPECT_EQ(std::count(letters.begin(), letters.end(), o), 0) << "shadow over a letter " << o;
        // Every shadow cell sits below and left of a letter cell.
        EXPECT_EQ(std::count(letters.begin(), letters.end(), o - 160 + 2), 1) << o;
    }
}

}  // namespace
}  // namespace kestra
