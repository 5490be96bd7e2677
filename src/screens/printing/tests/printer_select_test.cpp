// The printer panel and the printer selection screen, on a headless program.
#include "screens/printing/printer_select.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "models/print/printer_definition.h"
#include "screens/printing/printer_setup.h"
#include "screens/printing/printing_ui.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

using test::TestProgram;

constexpr uint8_t HighlightAttr = 0x17;  // light grey on blue

// Screen fields are padded with blanks to their full width; trimming lets a test compare them with
// the bare text.
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The panel's list column, rows 14 to 23, trailing blanks removed.
std::vector<std::string> panelRows(TestProgram& t) {
    std::vector<std::string> rows;
    // The rows come back in order, so index 0 is row 14 and index 9 is row 23.
    for (int r = 14; r <= 23; ++r) rows.push_back(rtrim(t.text(r, 59, 21, 0)));
    return rows;
}

std::vector<std::string> padTo10(std::vector<std::string> rows) {
    // Fills up with empty strings, so a comparison also demands that the rows below a short list
    // are blank: {"Normal"} becomes "Normal" and nine empty rows.
    rows.resize(10);
    return rows;
}

std::string shipped(const std::string& name) {
    const char* source = std::getenv("KESTRA_SOURCE_DIR");
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
    // return. The test goes on after a failure, hence the "." below in place of a null pointer.
    EXPECT_NE(source, nullptr) << "KESTRA_SOURCE_DIR is not set";
    std::ifstream in(std::filesystem::path(source ? source : ".") / "data" / "printers" / name,
                     std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A definition with the given items set (1-based), the rest empty but item 3.
std::string definition(const std::string& name, std::vector<std::pair<int, std::string>> items) {
    // One entry per item, so an item's number is also its line number in the file; unset items
    // still take up an empty line.
    std::vector<std::string> all(DefinitionItems);
    all[0] = name;
    all[2] = "CR";
    // Item numbers must lie between 1 and DefinitionItems, as they are used as an index unchecked.
    // Items 1 and 3 can be overridden here too.
    for (auto& [n, text] : items) all[n - 1] = text;
    std::string file;
    for (const auto& item : all) file += item + "\r\n";
    return file;
}

PrinterProfile profileOf(const std::string& file) {
    // The parser takes bytes, so the string is converted through its iterators.
    return parsePrinterDefinition({file.begin(), file.end()});
}

TEST(PrinterPanel, ShowsNameAndSupportedStyles) {
    struct PanelCase {
        const char* what;
        PrinterProfile profile;
        std::vector<std::string> rows;
    };
    // The bold code is written as two literals because E is a hex digit and would otherwise be
    // read as part of the \x1B escape. The pitch row hangs on item 11: item 12 alone gives just
    // "Normal", items 11 and 13 give "10/15 CPI".
    const PanelCase cases[] = {
        {"PLAIN", plainPrinterProfile(), {"Normal Print"}},
        {"bold, underline, 10 and 12 cpi",
         profileOf(definition("B", {{16,
                                     "\x1B"
                                     "E"},
                                    {30, "\x1B-1"},
                                    {11, "\x1BP"},
                                    {12, "\x1BM"}})),
         {"Normal", "Bold", "Underline", "10/12 CPI"}},
        {"12 cpi without 10 cpi: no pitch row",
         profileOf(definition("P", {{12, "\x1BM"}})),
         {"Normal"}},
        {"everything",
         profileOf(definition("ALL", {{16, "b"},
                                      {14, "i"},
                                      {30, "u"},
                                      {28, "c"},
                                      {26, "s"},
                                      {25, "S"},
                                      {20, "w"},
                                      {22, "h"},
                                      {11, "1"},
                                      {12, "2"},
                                      {13, "5"}})),
         {"Normal", "Bold", "Italics", "Underline", "Condensed", "Subscript", "Superscript",
          "Double Width", "Double Height", "10/12/15 CPI"}},
        {"10 and 15 cpi",
         profileOf(definition("P", {{11, "1"}, {13, "5"}})),
         {"Normal", "10/15 CPI"}},
    };
    for (const auto& c : cases) {
        // A fresh program for each case, so the only earlier drawing on the page is the full panel
        // below.
        TestProgram t;
        // A full panel first: every row the new one does not use must be blanked.
        t.printing().printerProfile = cases[3].profile;
        // cases[3] is "everything", whose ten entries fill rows 14 to 23; PLAIN drawn over it must
        // then blank nine of them. Keep that case at index 3 when adding others.
        drawPrinterPanel(t.ui().screen, t.printing().printerProfile);
        t.printing().printerProfile = c.profile;
        drawPrinterPanel(t.ui().screen, t.printing().printerProfile);
        EXPECT_EQ(panelRows(t), padTo10(c.rows)) << c.what;
        EXPECT_EQ(t.text(12, 41, 18, 0), "Current Printer:  ") << c.what;
        EXPECT_EQ(rtrim(t.text(12, 59, 21, 0)), c.profile.name) << c.what;
    }
}

TEST(PrinterPanel, LayoutAndColours) {
    TestProgram t;
    // 36 characters; the first 21 end exactly after "LONGER".
    t.printing().printerProfile.name = "A PRINTER NAME LONGER THAN THE FIELD";
    drawPrinterPanel(t.ui().screen, t.printing().printerProfile);
    EXPECT_EQ(t.text(12, 59, 21, 0), "A PRINTER NAME LONGER");  // cut to the field
    EXPECT_EQ(t.ch(12, 80, 0), 0);                              // column 80 untouched
    EXPECT_EQ(t.attr(12, 41, 0), 0x02);
    EXPECT_EQ(t.attr(12, 59, 0), 0x09);
    // The field runs from column 59 to 59 + 21 - 1 = 79.
    EXPECT_EQ(t.attr(12, 79, 0), 0x09);
    EXPECT_EQ(t.text(14, 48, 9, 0), "Supports:");
    EXPECT_EQ(t.attr(14, 48, 0), 0x02);
    EXPECT_EQ(t.attr(14, 59, 0), 0x03);
    // The last cell of the list area: rows without a style are blanked in the list's colour and
    // not left as they were.
    EXPECT_EQ(t.attr(23, 79, 0), 0x03);
    // 64 characters from column 16 end at column 79.
    EXPECT_EQ(t.text(25, 16, 64, 0),
              "    Use Cursor Keys to Select Printer    \xDD   ESC When Finished  ");
    EXPECT_EQ(t.attr(25, 16, 0), 0x60);
    EXPECT_EQ(t.attr(25, 79, 0), 0x60);
}

// A program started in C:\FORMS with the given definition files there.
struct SelectionFixture {
    TestProgram t;
    using Files = std::vector<std::pair<std::string, std::string>>;
    // The settings file is written but not loaded here; a test that needs another active printer
    // sets settings.printerFile and loads the definition itself.
    explicit SelectionFixture(const Files& files) {
        t.initPaths();
        for (const auto& [name, bytes] : files) t.writeFile(name, bytes);
        t.writeFile("KS.INI", "PLAIN   .PRT\r\n");  // no 0x1A: shows whether it was rewritten
    }
    // Returns a new PrintingUi each time, but its members refer to the one program, so what is set
    // through one call is seen by the next.
    PrintingUi p() { return t.printing(); }
    // Starts the selection from its beginning with the given keys. The result is waiting when the
    // screen still wants a key after the script, and not waiting when the selection has ended.
    test::RunEnd select(const std::string& keys) {
        t.keys(keys);
        return t.run(
            [&] { runScreens(p().files.ui.screen, selectPrinter(p().files, p().printerProfile)); });
    }
};

TEST(SelectPrinter, ListsDefinitionsWithTheActiveOneHighlighted) {
    // The text file here and the form below lie in the same directory as the definition and must
    // both stay out of the list.
    SelectionFixture f({{"EPSONFX.PRT", shipped("EPSONFX.PRT")}, {"NOTES.TXT", "x"}});
    f.t.writeFile("FORM1.FMS", "");
    // The settings hold the name with its base padded to eight characters, while the file on disk
    // is EPSONFX.PRT.
    f.p().files.ui.settings.printerFile = "EPSONFX .PRT";
    // Setting the name alone would leave the panel on PLAIN, since it is drawn from the loaded
    // profile.
    loadPrinterDefinition(f.p().files.ui.dos, f.p().files.ui.paths, f.p().files.ui.settings,
                          f.p().printerProfile);

    EXPECT_TRUE(f.select("").waiting);
    // PLAIN first, then the definitions only; no path or count on row 12.
    EXPECT_EQ(f.t.text(14, 2, 12, 0), "PLAIN   .PRT");
    EXPECT_EQ(f.t.text(15, 2, 12, 0), "EPSONFX .PRT");
    EXPECT_EQ(rtrim(f.t.text(16, 2, 12, 0)), "");
    EXPECT_EQ(rtrim(f.t.text(12, 1, 40, 0)), "");
    // The highlight starts on the entry the settings name, here the second row, and not on the top
    // of the list.
    EXPECT_EQ(f.t.attr(15, 2, 0), HighlightAttr);
    EXPECT_NE(f.t.attr(14, 2, 0), HighlightAttr);
    EXPECT_EQ(rtrim(f.t.text(12, 59, 21, 0)), "Epson FX (ESC/P)");
}

TEST(SelectPrinter, PickingAnotherPrinterRewritesSettingsThenLoads) {
    SelectionFixture f({{"EPSONLQ.PRT", shipped("EPSONLQ.PRT")}});
    f.p().printerProfile.unidirectional = true;  // chosen in the print dialog earlier
    // Down moves from PLAIN on row 14 to the definition on row 15. A pick does not end the screen,
    // so it is waiting for the next key.
    EXPECT_TRUE(f.select("Down Enter").waiting);

    // The final 0x1A proves a new write, as the fixture's file has none.
    EXPECT_EQ(f.t.readFile("KS.INI"), "EPSONLQ .PRT\r\n\x1A");
    EXPECT_EQ(f.p().files.ui.settings.printerFile, "EPSONLQ .PRT");
    EXPECT_EQ(f.p().printerProfile.name, "Epson LQ (ESC/P2)");
    EXPECT_EQ(f.p().printerProfile.pitch15, "\x1Bg");
    EXPECT_TRUE(f.p().printerProfile.unidirectional);
    // Unlike the direction, the pitch choice is not carried over: it starts at Off with each
    // definition loaded.
    EXPECT_EQ(f.p().printerProfile.pitchLabel, " Off");
    // The panel shows the new printer, the highlight is back on its entry.
    EXPECT_EQ(rtrim(f.t.text(12, 59, 21, 0)), "Epson LQ (ESC/P2)");
    // Index 9 is row 23: this printer uses the whole list, with the pitch row last.
    EXPECT_EQ(panelRows(f.t)[9], "10/12/15 CPI");
    EXPECT_EQ(f.t.attr(15, 2, 0), HighlightAttr);
}

TEST(SelectPrinter, PickingTheActivePrinterWritesNothing) {
    SelectionFixture f({{"EPSONFX.PRT", shipped("EPSONFX.PRT")}});
    EXPECT_TRUE(f.select("Enter").waiting);
    // Still without 0x1A, so the file was not even rewritten with the same name.
    EXPECT_EQ(f.t.readFile("KS.INI"), "PLAIN   .PRT\r\n");
    EXPECT_TRUE(f.p().printerProfile.isPlain());
}

TEST(SelectPrinter, EscapeRestoresTheFormsList) {
    SelectionFixture f({{"EPSONFX.PRT", shipped("EPSONFX.PRT")}});
    std::filesystem::create_directories(f.t.hostPath("JOBS"));
    // File names are relative to C:\FORMS, so this form lands in C:\JOBS, beside the start-up
    // directory.
    f.t.writeFile("../JOBS/FORM1.FMS", "");
    f.p().files.ui.paths.currentPath = "C:\\JOBS";
    f.p().files.ui.paths.separator = "\\";
    // Differs from both the Printers mode and the Forms mode a new program has, so finding it
    // again afterwards shows that it was restored and not just reset.
    f.p().files.browser.mode = BrowserMode::AllFiles;

    // A printer is picked before Esc, so the restoring is tested after the list has been through a
    // full choice.
    EXPECT_FALSE(f.select("Down Enter Escape").waiting);
    EXPECT_EQ(f.t.readFile("KS.INI"), "EPSONFX .PRT\r\n\x1A");
    EXPECT_EQ(f.p().files.ui.paths.currentPath, "C:\\JOBS");
    EXPECT_EQ(f.p().files.ui.paths.separator, "\\");
    EXPECT_EQ(f.p().files.browser.mode, BrowserMode::AllFiles);
    EXPECT_EQ(rtrim(f.t.text(12, 1, 36, 0)), "C:\\JOBS");
    // The list has been read again from C:\JOBS; the definition in the start-up directory does not
    // appear.
    EXPECT_EQ(f.t.text(14, 2, 12, 0), "FORM1   .FMS");
    EXPECT_EQ(rtrim(f.t.text(15, 2, 12, 0)), "");
    EXPECT_EQ(rtrim(f.t.text(14, 41, 40, 0)), "");  // the panel is gone
    EXPECT_EQ(f.t.text(25, 1, 6, 0), " Alt-H");     // the Alt-key bar is back
}

TEST(SelectPrinter, WriteProtectedDiskAsksAgainOrGivesUp) {
    // The notice on row 24; any key writes again (the fault was a single one).
    {
        SelectionFixture f({{"EPSONFX.PRT", shipped("EPSONFX.PRT")}});
        // Makes creating the settings file fail once, as on a write-protected disk.
        f.t.dos().injectFault({DosOp::Create, 0, ErrorCodes::PermissionDenied});
        EXPECT_TRUE(f.select("Down Enter").waiting);
        EXPECT_EQ(f.t.text(24, 11, 22, 0), " DISK WRITE PROTECTED ");
        EXPECT_EQ(f.t.readFile("KS.INI"), "PLAIN   .PRT\r\n");
        EXPECT_TRUE(f.p().printerProfile.isPlain());  // not loaded before it is stored
    }
    {
        SelectionFixture f({{"EPSONFX.PRT", shipped("EPSONFX.PRT")}});
        f.t.dos().injectFault({DosOp::Create, 0, ErrorCodes::PermissionDenied});
        // Space answers the notice; the second write meets no fault, and only then is the
        // definition loaded.
        EXPECT_TRUE(f.select("Down Enter Space").waiting);
        EXPECT_EQ(f.t.readFile("KS.INI"), "EPSONFX .PRT\r\n\x1A");
        EXPECT_EQ(f.p().printerProfile.name, "Epson FX (ESC/P)");
    }
    // Esc abandons the choice and ends the selection.
    {
        SelectionFixture f({{"EPSONFX.PRT", shipped("EPSONFX.PRT")}});
        f.t.dos().injectFault({DosOp::Create, 0, ErrorCodes::PermissionDenied});
        // One Esc is enough: it answers the notice and closes the screen as well.
        EXPECT_FALSE(f.select("Down Enter Escape").waiting);
        EXPECT_EQ(f.t.readFile("KS.INI"), "PLAIN   .PRT\r\n");
        // The name in memory must go back too, or it would disagree with the file and the loaded
        // profile.
        EXPECT_EQ(f.p().files.ui.settings.printerFile, "PLAIN   .PRT");
        EXPECT_TRUE(f.p().printerProfile.isPlain());
        EXPECT_EQ(f.p().files.browser.mode, BrowserMode::Forms);
    }
}

TEST(SelectPrinter, DamagedDefinitionIsReportedAndTheActiveOneStays) {
    SelectionFixture f(SelectionFixture::Files{{"BAD.PRT", "BROKEN\r\n\x1B@\r\n"}});
    EXPECT_TRUE(f.select("Down Enter").waiting);
    // This notice takes row 24 below the list, unlike the full-page one at program start, and
    // sounds "error" where that one sounds "alert".
    EXPECT_EQ(f.t.text(24, 11, 30, 0), "File  BAD     .PRT  Is Damaged");
    EXPECT_EQ(f.t.attr(24, 11, 0), 0x04);
    EXPECT_EQ(f.t.text(24, 51, 19, 0), "Any Key to Continue");
    EXPECT_EQ(f.t.takeTones(), "error");
}

TEST(SelectPrinter, AfterADamagedPickTheSettingsNameTheActivePrinterAgain) {
    SelectionFixture f(SelectionFixture::Files{{"BAD.PRT", "BROKEN\r\n\x1B@\r\n"}});
    // Space dismisses the notice and the selection carries on, so it is waiting again.
    EXPECT_TRUE(f.select("Down Enter Space").waiting);
    EXPECT_EQ(f.p().files.ui.settings.printerFile, "PLAIN   .PRT");
    // The new name is stored before its definition is loaded, so the damaged one had already
    // reached the file. The 0x1A shows that PLAIN was written back over it.
    EXPECT_EQ(f.t.readFile("KS.INI"), "PLAIN   .PRT\r\n\x1A");
    EXPECT_TRUE(f.p().printerProfile.isPlain());
    EXPECT_EQ(rtrim(f.t.text(24, 1, 80, 0)), "");
    EXPECT_EQ(rtrim(f.t.text(12, 59, 21, 0)), "PLAIN");
    EXPECT_EQ(f.t.attr(15, 2, 0), HighlightAttr);  // still on the entry picked
}

TEST(DamagedDefinitionNotice, FallsBackToPlain) {
    TestProgram t;
    PrintingUi p = t.printing();
    p.files.ui.settings.printerFile = "BAD     .PRT";
    // Item 11 gives the old profile a 10 CPI code; finding pitch10 empty at the end shows that the
    // whole profile was replaced and not only its name.
    p.printerProfile = profileOf(definition("BAD", {{11, "x"}}));
    p.printerProfile.unidirectional = true;
    t.keys("Space");
    // Not waiting after a single Space: the notice takes one key and returns.
    EXPECT_FALSE(t.run([&] {
                      runScreens(p.files.ui.screen,
                                 showDamagedDefinitionNotice(p.files.ui.screen, p.files.ui.settings,
                                                             p.printerProfile));
                  }).waiting);
    EXPECT_EQ(t.takeTones(), "alert");
    EXPECT_EQ(t.text(10, 26, 30, 0), "File  BAD     .PRT  Is Damaged");
    EXPECT_EQ(t.attr(10, 26, 0), 0x04);
    EXPECT_EQ(t.text(12, 27, 27, 0), "Defaulting to PLAIN PRINTER");
    EXPECT_EQ(t.text(24, 31, 19, 0), "Any Key to Continue");
    EXPECT_EQ(t.attr(24, 31, 0), 0x08);
    EXPECT_EQ(t.unreadKeys(), 0u);
    EXPECT_EQ(p.files.ui.settings.printerFile, "PLAIN   .PRT");
    EXPECT_EQ(p.printerProfile.name, "PLAIN");
    EXPECT_TRUE(p.printerProfile.isPlain());
    EXPECT_TRUE(p.printerProfile.pitch10.empty());
    // The direction is the one thing kept from the old profile, through installPrinterProfile.
    EXPECT_TRUE(p.printerProfile.unidirectional);
}

TEST(LoadPrinterDefinition, ReadsFromTheStartupDirectory) {
    TestProgram t;
    t.initPaths();
    PrintingUi p = t.printing();
    t.writeFile("HPPCL5.PRT", shipped("HPPCL5.PRT"));
    p.files.ui.settings.printerFile = "HPPCL5  .PRT";
    // Points the forms path away from C:\FORMS, where the definition was written, so the load
    // succeeds only if it uses the start-up directory.
    p.files.ui.paths.currentPath = "C:\\";  // the forms path plays no part
    p.files.ui.paths.separator = "";
    loadPrinterDefinition(p.files.ui.dos, p.files.ui.paths, p.files.ui.settings, p.printerProfile);
    EXPECT_EQ(p.printerProfile.name, "HP LaserJet (PCL 5)");

    // A well-formed 8.3 name with no file behind it, so the failure comes from the missing file
    // and not from the name.
    p.files.ui.settings.printerFile = "GONE    .PRT";
    try {
        loadPrinterDefinition(p.files.ui.dos, p.files.ui.paths, p.files.ui.settings,
                              p.printerProfile);
        // Reached only when the load did not throw.
        ADD_FAILURE() << "a missing file was accepted";
    } catch (const DosError& e) {
        EXPECT_EQ(e.code, ErrorCodes::FileNotFound);
    }
    // Reading comes before installing, so the failed load has not touched the profile.
    EXPECT_EQ(p.printerProfile.name, "HP LaserJet (PCL 5)");  // unchanged

    // The test writes no file of this name: PLAIN is built in and loads without one.
    p.files.ui.settings.printerFile = "PLAIN   .PRT";
    loadPrinterDefinition(p.files.ui.dos, p.files.ui.paths, p.files.ui.settings, p.printerProfile);
    EXPECT_TRUE(p.printerProfile.isPlain());
    EXPECT_EQ(p.printerProfile.name, "PLAIN");
}

}  // namespace
}  // namespace kestra
