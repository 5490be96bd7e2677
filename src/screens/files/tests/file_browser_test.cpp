// The file list: cell form of names, sorted insertion, paging arithmetic,
// and the list on page 0 driven through the headless program.
#include "screens/files/file_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "screens/files/files_ui.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

using test::RunEnd;

// ---- pure helpers ----

TEST(FileEntry, NamesBecomeTwelveCharacterCells) {
    struct Case {
        const char* name;
        const char* cell;  // nullptr: not listed
    };
    // A base of one to eight characters is padded to eight, and an extension of one to three
    // characters to three, with the dot always ninth. Names that lack either part, or exceed these
    // lengths, give no cell.
    const Case cases[] = {
        {"FORM1.FMS", "FORM1   .FMS"},
        {"A.B", "A       .B  "},
        {"ABCDEFGH.FM_", "ABCDEFGH.FM_"},
        {"X.FM", "X       .FM "},
        {"README", nullptr},
        {"A.", nullptr},
        {".FMS", nullptr},
        {"TOOLONGNAME.FMS", nullptr},
        {"A.LONG", nullptr},
    };
    for (const Case& c : cases) {
        auto cell = fileEntryFor(c.name);
        if (c.cell == nullptr) {
            EXPECT_FALSE(cell.has_value()) << c.name;
        } else {
            // Stops the test before the dereference below, which is undefined for an empty
            // optional.
            ASSERT_TRUE(cell.has_value()) << c.name;
            EXPECT_EQ(*cell, c.cell) << c.name;
        }
    }
}

// Builds a list the way a directory scan would: each cell is appended behind the last entry, then
// insertSorted moves it into place among those already sorted. Entries count from 1. Each name
// must be one fileEntryFor accepts, since its result is dereferenced unchecked.
FileBrowser browserOf(const std::vector<std::string>& names) {
    FileBrowser b;
    for (const std::string& n : names) {
        b.entries[++b.count] = *fileEntryFor(n);
        insertSorted(b);
    }
    return b;
}

// Skips entry 0, which is not part of the list, and copies entries 1 to count.
std::vector<std::string> entriesOf(const FileBrowser& b) {
    return {b.entries.begin() + 1, b.entries.begin() + 1 + b.count};
}

TEST(InsertSorted, KeepsCellsInCodeOrderWithShortBasesFirst) {
    FileBrowser b =
        browserOf({"ZETA.FMS", "AB.FM_", "ABC.FMS", "A.FMS", "AB.FMS", "M.FM_", "AB.FMS"});
    // Whole padded cells are compared by character code. A space sorts before a letter, so AB
    // precedes ABC, and S sorts before the underscore, so .FMS precedes .FM_. Equal names are both
    // kept.
    EXPECT_EQ(entriesOf(b), (std::vector<std::string>{
                                "A       .FMS", "AB      .FMS", "AB      .FMS", "AB      .FM_",
                                "ABC     .FMS", "M       .FM_", "ZETA    .FMS"}));
}

TEST(InsertSorted, ReverseAndShuffledInputOf101NamesComesOutSorted) {
    std::vector<std::string> names;
    for (int i = 0; i < 101; ++i) {
        char buf[16];
        // 101 is prime, so multiplying by 37 modulo 101 yields each number from 0 to 100 exactly
        // once, in scattered order: 0, 37, 74, 10 and so on.
        std::snprintf(buf, sizeof buf, "F%03d.FMS", (i * 37) % 101);
        names.push_back(buf);
    }
    FileBrowser b = browserOf(names);
    ASSERT_EQ(b.count, 101);
    std::vector<std::string> got = entriesOf(b);
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    EXPECT_EQ(got.front(), "F000    .FMS");
    EXPECT_EQ(got.back(), "F100    .FMS");
}

TEST(InsertSorted, FixedFirstPrinterEntryStaysFirst) {
    // Whatever order the directory yields, "PLAIN" stays in front and the
    // definitions after it are sorted.
    for (const auto& found : {std::vector<std::string>{"ZETA", "LASER", "ACME", "QUME"},
                              std::vector<std::string>{"ACME", "QUME", "ZETA", "LASER"}}) {
        FileBrowser b;
        b.entries[1] = PlainPrinterFile;
        b.count = 1;
        for (const std::string& n : found) {
            b.entries[++b.count] = *fileEntryFor(n + ".PRT");
            // The 2 is the first position that may be sorted. Without it ACME would move ahead of
            // PLAIN, as A sorts before P.
            insertSorted(b, 2);
        }
        EXPECT_EQ(entriesOf(b),
                  (std::vector<std::string>{"PLAIN   .PRT", "ACME    .PRT", "LASER   .PRT",
                                            "QUME    .PRT", "ZETA    .PRT"}));
    }
}

// The padding is removed from base and extension separately, so "A       .B  " becomes the usable
// file name A.B, while cellText keeps the padded form for display.
TEST(ChosenFile, SplitsTheCell) {
    ChosenFile f = chosenFromCell("FORM1   .FMS");
    EXPECT_EQ(f.cellText, "FORM1   .FMS");
    EXPECT_EQ(f.fileName, "FORM1.FMS");
    EXPECT_EQ(f.baseName, "FORM1");
    ChosenFile shortExt = chosenFromCell("A       .B  ");
    EXPECT_EQ(shortExt.fileName, "A.B");
    EXPECT_EQ(shortExt.baseName, "A");
}

TEST(Paging, EntriesColumnsAndPositions) {
    struct Case {
        int count, page, entries, columns;
    };
    // A page takes 50 entries in columns of ten. With 61 files page 2 has 61 - 50 = 11 entries,
    // and the eleventh needs a second column. A page past the end, such as page 2 of 50 files, has
    // no entries and no columns.
    const Case cases[] = {{0, 1, 0, 0},   {1, 1, 1, 1},   {10, 1, 10, 1}, {11, 1, 11, 2},
                          {50, 1, 50, 5}, {50, 2, 0, 0},  {51, 1, 50, 5}, {51, 2, 1, 1},
                          {61, 2, 11, 2}, {100, 2, 50, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(entriesOnPage(c.page, c.count), c.entries) << c.count << "/" << c.page;
        EXPECT_EQ(columnsFor(entriesOnPage(c.page, c.count)), c.columns)
            << c.count << "/" << c.page;
    }
    EXPECT_EQ(firstEntryOfPage(1), 1);
    EXPECT_EQ(firstEntryOfPage(2), 51);
    // Columns stand 16 apart: 12 characters of name and 4 of space.
    const int columns[] = {2, 18, 34, 50, 66};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(screenColumnOf(i), columns[i - 1]);
    // Column by column: entry 11 heads the second column, entry 50 ends the page.
    EXPECT_EQ(rowOfEntry(1, 1), 14);
    EXPECT_EQ(rowOfEntry(1, 10), 23);
    // Entry 11 is ten places after the first: one full column and no rows, hence row 14 of column
    // 2.
    EXPECT_EQ(rowOfEntry(1, 11), 14);
    EXPECT_EQ(columnIndexOfEntry(1, 11), 2);
    EXPECT_EQ(columnIndexOfEntry(1, 50), 5);
    EXPECT_EQ(rowOfEntry(2, 51), 14);
    EXPECT_EQ(columnIndexOfEntry(2, 51), 1);
    EXPECT_EQ(columnIndexOfEntry(2, 100), 5);
}

// ---- the list on page 0 ----

constexpr uint8_t Attr(int fg, int bg) {
    return attributeFor(fg, bg);
}

// A program on the main menu page, its forms directory C:\FORMS.
struct ListFixture : ::testing::Test {
    test::TestProgram tp;
    FilesUi p = tp.files();
    void SetUp() override {
        p.ui.paths.currentPath = "C:\\FORMS";
        p.ui.paths.separator = "\\";
        p.ui.paths.startupPath = "C:\\FORMS";
        p.ui.paths.startupSeparator = "\\";
        p.ui.workPage = 0;
        p.ui.screen.setPages(0, 0);
    }
    void writeForms(int n) {
        for (int i = 1; i <= n; ++i) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "F%03d.FMS", i);
            tp.writeFile(buf, "x");
        }
    }
    // Highlight position after running chooseFile over `script`.
    std::pair<int, int> highlightAfter(const std::string& script, bool highlightShown = false) {
        tp.keys(script);
        EXPECT_TRUE(tp.run([&] {
                          runScreens(p.ui.screen, chooseFile(p, {highlightShown, true}));
                      }).waiting);
        return {p.browser.highlightRow, p.browser.highlightColumn};
    }
    std::string cell(int row, int column) { return tp.text(row, screenColumnOf(column), 12, 0); }
};

TEST_F(ListFixture, FormsAreListedColumnByColumnWithPathAndCount) {
    tp.writeFile("B.FM_", "x");
    tp.writeFile("A.FMS", "x");
    tp.writeFile("NOTE.TXT", "x");
    // The numbers are not padded, so the order is C1, C10, C2 to C9. After A and B this makes C7
    // the tenth entry and C8 the first of the second column.
    for (int i = 1; i <= 10; ++i) tp.writeFile("C" + std::to_string(i) + ".FMS", "x");
    listFiles(p.fileList(), ListingKind::Initial);
    EXPECT_EQ(p.browser.findResult, 0);
    EXPECT_EQ(p.browser.count, 12);
    EXPECT_EQ(p.browser.columnsUsed, 2);
    EXPECT_EQ(tp.text(12, 1, 36, 0), "C:\\FORMS" + std::string(28, ' '));
    EXPECT_EQ(tp.attr(12, 1, 0), Attr(3, 0));
    EXPECT_EQ(tp.text(12, 50, 14, 0), std::string(14, ' '));
    EXPECT_EQ(tp.text(12, 68, 11, 0), "  12  Files");
    EXPECT_EQ(tp.attr(12, 70, 0), Attr(3, 0));
    EXPECT_EQ(cell(14, 1), "A       .FMS");
    EXPECT_EQ(cell(15, 1), "B       .FM_");
    EXPECT_EQ(cell(16, 1), "C1      .FMS");
    EXPECT_EQ(cell(17, 1), "C10     .FMS");  // "C10" sorts before "C2"
    EXPECT_EQ(cell(14, 2), "C8      .FMS");
    EXPECT_EQ(cell(15, 2), "C9      .FMS");
    // A zero character means the cell was never written. The first listing leaves unused cells
    // untouched, whereas a relisting overwrites old names with spaces.
    EXPECT_EQ(cell(16, 2), std::string(12, '\0'));  // nothing drawn past the last entry
    EXPECT_EQ(tp.attr(14, 2, 0), Attr(3, 0));
    EXPECT_EQ(tp.text(24, 1, 80, 0), std::string(80, ' '));
    EXPECT_EQ(tp.attr(24, 40, 0), Attr(9, 0));
    EXPECT_EQ(tp.takeTones(), "");
}

TEST_F(ListFixture, FiftyOneFormsPageTwoHoldsOneNameAndRightWraps) {
    writeForms(51);
    listFiles(p.fileList(), ListingKind::Initial);
    EXPECT_EQ(p.browser.count, 51);
    EXPECT_EQ(tp.text(12, 50, 14, 0), "PgDn  For More");
    EXPECT_EQ(cell(23, 5), "F050    .FMS");

    // PgDn inside the highlight loop shows page 2 and keeps the highlight's row.
    EXPECT_EQ(highlightAfter("Down Right Right PgDn"), std::make_pair(15, 1));
    EXPECT_EQ(p.browser.page, 2);
    EXPECT_EQ(p.browser.columnsUsed, 1);
    EXPECT_EQ(tp.text(12, 50, 14, 0), "PgUp  For More");
    EXPECT_EQ(cell(14, 1), "F051    .FMS");
    EXPECT_EQ(tp.text(14, 18, 12, 0), std::string(12, ' '));  // the page 1 names are gone
    EXPECT_EQ(tp.attr(14, 18, 0), Attr(1, 0));
    EXPECT_EQ(tp.attr(15, 2, 0), Attr(7, 1));  // highlight drawn again at the same cell

    // On page 2 with one used column, Right wraps to the next row.
    p.browser.highlightRow = 14;
    drawHighlight(p.ui.screen, p.browser);
    // The highlight stays where it stands.
    EXPECT_EQ(highlightAfter("Right", true), std::make_pair(15, 1));
    EXPECT_EQ(highlightAfter("PgUp", true), std::make_pair(15, 1));
    EXPECT_EQ(p.browser.page, 1);
    EXPECT_EQ(p.browser.columnsUsed, 5);
    EXPECT_EQ(cell(23, 5), "F050    .FMS");
}

TEST_F(ListFixture, FiftyFormsFillOnePageAndPagingDoesNothing) {
    writeForms(50);
    listFiles(p.fileList(), ListingKind::Initial);
    EXPECT_EQ(tp.text(12, 50, 14, 0), std::string(14, ' '));
    // All 50 entries fit on page 1, so there is no page to turn to and the request leaves page and
    // cells as they are.
    showFilePage(p.ui.screen, p.browser, ListingKind::PageDown);
    EXPECT_EQ(p.browser.page, 1);
    EXPECT_EQ(cell(23, 5), "F050    .FMS");
}

TEST_F(ListFixture, MoreThanHundredFormsKeepTheSmallestHundredAndMarkTheOverflow) {
    // One name more than the list can hold. F101 sorts last and is the one dropped, which leaves
    // F100 as entry 100 and sets the overflow mark.
    writeForms(101);
    listFiles(p.fileList(), ListingKind::Initial);
    EXPECT_EQ(p.browser.count, 100);
    EXPECT_TRUE(p.browser.overflow);
    EXPECT_EQ(tp.text(12, 68, 11, 0), ">100  Files");
    EXPECT_EQ(tp.attr(12, 68, 0), Attr(12, 0));
    EXPECT_EQ(tp.attr(12, 75, 0), Attr(12, 0));
    EXPECT_EQ(p.browser.entries[100], "F100    .FMS");
    // A smaller listing afterwards drops the marker.
    std::filesystem::remove(tp.startDir() / "F101.FMS");
    listFiles(p.fileList(), ListingKind::Fresh);
    EXPECT_FALSE(p.browser.overflow);
    EXPECT_EQ(tp.text(12, 68, 11, 0), " 100  Files");
    EXPECT_EQ(tp.attr(12, 68, 0), Attr(3, 0));
}

TEST_F(ListFixture, AllFilesModeWarnsAndSkipsNamesWithoutExtension) {
    tp.writeFile("A.B", "x");
    tp.writeFile("README", "x");
    tp.writeFile("F.FMS", "x");
    // The key bar names the mode the next toggle would bring, so KS stands there while all files
    // are shown and All while only forms are. The list itself is checked only after listFiles has
    // read the directory again.
    toggleAllFiles(p.ui.screen, p.browser);
    EXPECT_EQ(tp.text(25, 46, 3, 0), " KS");
    EXPECT_EQ(tp.attr(25, 46, 0), Attr(0, 6));
    listFiles(p.fileList(), ListingKind::Fresh);
    EXPECT_EQ(p.browser.count, 2);
    EXPECT_EQ(cell(14, 1), "A       .B  ");
    EXPECT_EQ(cell(15, 1), "F       .FMS");
    EXPECT_EQ(tp.text(24, 23, 34, 0), "All Files Showing   -   Be Careful");
    EXPECT_EQ(tp.attr(24, 1, 0), Attr(0, 3));
    EXPECT_EQ(tp.attr(24, 80, 0), Attr(0, 3));
    toggleAllFiles(p.ui.screen, p.browser);
    EXPECT_EQ(tp.text(25, 46, 3, 0), "All");
    listFiles(p.fileList(), ListingKind::Fresh);
    EXPECT_EQ(p.browser.count, 1);
    EXPECT_EQ(cell(14, 1), "F       .FMS");
    // F.FMS was on row 15 while A.B was listed and has moved up to row 14; its former cell must
    // not keep the name.
    EXPECT_EQ(cell(15, 1), std::string(12, ' '));
    EXPECT_EQ(tp.attr(24, 1, 0), Attr(9, 0));
}

TEST_F(ListFixture, ForceFormsListsFormsOnceAndLeavesAllFiles) {
    tp.writeFile("A.TXT", "x");
    tp.writeFile("F.FMS", "x");
    p.browser.mode = BrowserMode::AllFiles;
    // The flag outranks the all-files mode: the listing switches back to forms, drops A.TXT and
    // clears the flag, so a later listing is not forced again.
    p.browser.forceForms = true;
    listFiles(p.fileList(), ListingKind::Fresh);
    EXPECT_EQ(p.browser.mode, BrowserMode::Forms);
    EXPECT_FALSE(p.browser.forceForms);
    EXPECT_EQ(p.browser.count, 1);
}

TEST_F(ListFixture, NoFilesFoundShowsTheMessageOfTheMode) {
    struct Case {
        BrowserMode mode;
        int column;
        const char* text;
    };
    const Case cases[] = {
        {BrowserMode::Forms, 19, "No Kestra Files Found in this Directory"},
        {BrowserMode::AllFiles, 25, "No Files Found in this Directory"},
    };
    for (const Case& c : cases) {
        // An earlier listing's names and count must disappear.
        tp.writeFile("OLD.FMS", "x");
        p.browser.mode = BrowserMode::Forms;
        // This listing fills the screen and the count first. The file is then removed, and the
        // second listing has something to erase.
        listFiles(p.fileList(), ListingKind::Fresh);
        std::filesystem::remove(tp.startDir() / "OLD.FMS");
        tp.takeTones();
        p.browser.mode = c.mode;
        listFiles(p.fileList(), ListingKind::Fresh);
        EXPECT_EQ(p.browser.findResult, 2);
        EXPECT_EQ(p.browser.count, 0);
        EXPECT_EQ(tp.takeTones(), "error");
        EXPECT_EQ(tp.text(17, c.column, std::string(c.text).size(), 0), c.text);
        EXPECT_EQ(tp.attr(17, c.column, 0), Attr(4, 0));
        EXPECT_EQ(tp.text(19, 29, 23, 0), "New Forms May be Opened");
        EXPECT_EQ(tp.attr(19, 29, 0), Attr(3, 0));
        EXPECT_EQ(cell(14, 1), std::string(12, ' '));
        // Columns 50 to 78 cover both the paging hint and the file count, so neither may remain
        // from the earlier listing.
        EXPECT_EQ(tp.text(12, 50, 29, 0), std::string(29, ' '));
        EXPECT_EQ(tp.text(24, 1, 80, 0), std::string(80, ' '));
        EXPECT_EQ(tp.attr(24, 1, 0), Attr(4, 0));
    }
}

TEST_F(ListFixture, SearchFailureShowsUnknownErrorAndListsNothing) {
    tp.writeFile("OLD.FMS", "x");
    listFiles(p.fileList(), ListingKind::Initial);
    // A directory that does not exist is told apart from one without matches: the result is 76,
    // not 2, and the message carries the number. The count still drops to 0, so the old names
    // cannot be chosen.
    p.ui.paths.currentPath = "C:\\NOWHERE";
    listFiles(p.fileList(), ListingKind::Fresh);
    EXPECT_EQ(p.browser.findResult, 76);
    EXPECT_EQ(p.browser.count, 0);
    EXPECT_EQ(tp.text(17, 30, 19, 0), "Unknown Error - 76 ");
    EXPECT_EQ(tp.attr(17, 30, 0), Attr(4, 0));
    EXPECT_EQ(cell(14, 1), std::string(12, ' '));
    EXPECT_EQ(tp.takeTones(), "error");
}

TEST_F(ListFixture, PrintersModeListsPlainFirstAndNeedsNoFiles) {
    p.browser.mode = BrowserMode::Printers;
    tp.writeFile("F.FMS", "x");
    // PLAIN is listed although no such file exists on disk. The list therefore has an entry even
    // with no printer files, and neither the message nor the tone for an empty directory appears.
    listFiles(p.fileList(), ListingKind::Fresh);
    EXPECT_EQ(p.browser.count, 1);
    EXPECT_EQ(cell(14, 1), "PLAIN   .PRT");
    EXPECT_EQ(cell(15, 1), std::string(12, ' '));
    EXPECT_EQ(tp.takeTones(), "");
    EXPECT_EQ(tp.text(17, 19, 40, 0), std::string(40, ' '));
    EXPECT_EQ(tp.text(12, 1, 80, 0), std::string(80, '\0'));  // row 12 belongs to the panel

    tp.writeFile("LASER.PRT", "x");
    tp.writeFile("ZETA.PRT", "x");
    tp.writeFile("ACME.PRT", "x");
    tp.writeFile("PLAIN.PRT", "x");  // listed once, in front
    listFiles(p.fileList(), ListingKind::Fresh);
    // Four .PRT files give four entries: the PLAIN.PRT on disk does not add a second one beside
    // the fixed first entry.
    EXPECT_EQ(p.browser.count, 4);
    EXPECT_EQ(cell(14, 1), "PLAIN   .PRT");
    EXPECT_EQ(cell(15, 1), "ACME    .PRT");
    EXPECT_EQ(cell(16, 1), "LASER   .PRT");
    EXPECT_EQ(cell(17, 1), "ZETA    .PRT");
    EXPECT_EQ(cell(18, 1), std::string(12, ' '));
}

TEST_F(ListFixture, HighlightMovesAndWraps) {
    writeForms(23);  // three columns: 10, 10 and 3 names
    listFiles(p.fileList(), ListingKind::Initial);
    struct Case {
        const char* keys;
        int row, column;
    };
    // Up and Down wrap within a column, while Left and Right run on into the neighbouring row.
    // From row 14, column 1, Left goes to row 23, column 3, and three Rights pass columns 2 and 3
    // to reach row 15. Row 23 of column 3 holds no name, so empty cells can be reached too. Other
    // keys change nothing.
    const Case cases[] = {
        {"Up", 23, 1},
        {"Down", 15, 1},
        {"Up Up Down", 23, 1},
        {"Left", 23, 3},
        {"Right", 14, 2},
        {"Right Right Right", 15, 1},
        {"Up Right Right Right", 14, 1},  // from row 23 wraps to row 14
        {"Down Left", 14, 3},
        {"x 1 F1", 14, 1},
        {"Right Right Left Left", 14, 1},
    };
    // Each script starts again from row 14, column 1, whatever cell the one before it ended on.
    for (const Case& c : cases) {
        EXPECT_EQ(highlightAfter(c.keys), std::make_pair(c.row, c.column)) << c.keys;
    }
}

TEST_F(ListFixture, HighlightColoursAndChoice) {
    writeForms(12);
    listFiles(p.fileList(), ListingKind::Initial);
    std::optional<ChosenFile> chosen;
    tp.keys("Right Enter");
    // The second option decides whether the chosen cell stays highlighted on return; here it does
    // not. Right leads from entry 1 to the top of column 2, which is entry 11.
    tp.run([&] { chosen = runScreens(p.ui.screen, chooseFile(p, {false, false})); });
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->cellText, "F011    .FMS");
    EXPECT_EQ(chosen->fileName, "F011.FMS");
    EXPECT_EQ(chosen->baseName, "F011");
    // The first cell got its colours back when the highlight moved, and the
    // chosen one when it was returned.
    for (int c = 1; c <= 15; ++c) EXPECT_EQ(tp.attr(14, c, 0), Attr(3, 0)) << c;
    for (int c = 17; c <= 31; ++c) EXPECT_EQ(tp.attr(14, c, 0), Attr(3, 0)) << c;

    // Opening or deleting a form keeps the highlight on the chosen cell.
    tp.keys("Enter");
    tp.run([&] { chosen = runScreens(p.ui.screen, chooseFile(p, {false, true})); });
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->fileName, "F001.FMS");
    // The bar is 14 columns wide, the name with one blank on each side; column 15 keeps the list
    // colour.
    for (int c = 1; c <= 14; ++c) EXPECT_EQ(tp.attr(14, c, 0), Attr(7, 1)) << c;
    EXPECT_EQ(tp.attr(14, 15, 0), Attr(3, 0));
    EXPECT_EQ(tp.text(14, 1, 14, 0), " F001    .FMS ");
}

TEST_F(ListFixture, EnterOnAnEmptyCellIsRefusedAndEscCancels) {
    writeForms(3);
    listFiles(p.fileList(), ListingKind::Initial);
    tp.takeTones();
    // Starts with a value, so that the check for an empty result proves Esc returned one and does
    // not pass merely because nothing was assigned.
    std::optional<ChosenFile> chosen{ChosenFile{}};
    // Up wraps from row 14 to row 23, which is empty with three names. Enter there sounds the tone
    // and keeps the loop running, so Escape is still read. The colours of the empty cell are
    // restored as well.
    tp.keys("Up Enter Escape");
    RunEnd end = tp.run([&] { chosen = runScreens(p.ui.screen, chooseFile(p)); });
    EXPECT_FALSE(end.waiting);
    EXPECT_FALSE(chosen.has_value());
    EXPECT_EQ(tp.takeTones(), "error");
    EXPECT_EQ(tp.attr(23, 1, 0), Attr(3, 0));
    EXPECT_EQ(tp.attr(23, 5, 0), Attr(3, 0));
}

TEST_F(ListFixture, AltFInsideTheLoopRelistsAndKeepsTheCell) {
    tp.writeFile("A.TXT", "x");
    tp.writeFile("B.FMS", "x");
    listFiles(p.fileList(), ListingKind::Initial);
    std::optional<ChosenFile> chosen;
    // Relisting puts A.TXT on row 14 and moves B.FMS down. The highlight belongs to the cell, not
    // to the name, so Enter now takes a different file from the one it stood on.
    tp.keys("M-f Enter");
    tp.run([&] { chosen = runScreens(p.ui.screen, chooseFile(p)); });
    EXPECT_EQ(p.browser.mode, BrowserMode::AllFiles);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->fileName, "A.TXT");
    EXPECT_EQ(tp.text(24, 23, 17, 0), "All Files Showing");
}

TEST_F(ListFixture, PrintersModeKeepsTheHighlightAndIgnoresTheFormKeys) {
    tp.writeFile("LASER.PRT", "x");
    p.browser.mode = BrowserMode::Printers;
    listFiles(p.fileList(), ListingKind::Fresh);
    // In printers mode chooseFile starts from the stored position. Row 15 is LASER; a start on row
    // 14 would return PLAIN instead.
    p.browser.highlightRow = 15;
    p.browser.highlightColumn = 1;
    std::optional<ChosenFile> chosen;
    // Alt-H, Alt-F and Alt-C must have no effect here, which the unchanged mode and the still
    // visible page 0 confirm.
    tp.keys("M-h M-f M-c Enter");
    tp.run([&] { chosen = runScreens(p.ui.screen, chooseFile(p)); });
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->cellText, "LASER   .PRT");
    EXPECT_EQ(p.browser.mode, BrowserMode::Printers);
    EXPECT_EQ(p.ui.screen.visiblePage(), 0);
}

TEST_F(ListFixture, OnTheEditorPageOnlyThePathIsShown) {
    tp.writeFile("A.FMS", "x");
    p.ui.workPage = 1;
    p.ui.screen.setPages(1, 1);
    // A marker value: A.FMS exists, so reading the directory would replace the 2 and raise the
    // count. That both stay put shows that nothing was read.
    p.browser.findResult = 2;
    listFiles(p.fileList(), ListingKind::Fresh);
    EXPECT_EQ(tp.text(25, 33, 36, 1), "C:\\FORMS" + std::string(28, ' '));
    EXPECT_EQ(tp.attr(25, 33, 1), Attr(9, 0));
    EXPECT_EQ(p.browser.findResult, 2);  // nothing was read
    EXPECT_EQ(p.browser.count, 0);
}

// ---- the whole program, headless through the replay path ----

// The rows of page 0 as kestra-replay prints them (rows[1] is screen row 1).
struct Replayed {
    std::string out;
    std::vector<std::string> rows;
};

// Each call runs the program from its start, so page, mode and highlight do not carry over between
// calls; only the files in `dir` do. The output is split into lines, of which the first is the
// page header.
Replayed replayIn(test::TestProgram& dir, const std::string& script) {
    Replayed r;
    r.out = test::replay(dir.root(), "Space " + script,
                         {"--drive", "C=" + dir.root().string(), "--cd", "C:\\"});
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) r.rows.push_back(line);
    return r;
}

struct Scenario : ::testing::Test {
    test::TestProgram dir{"C:\\"};
    // KS.INI lies in the same directory as the forms, so it counts as one of the files in the
    // all-files listing.
    void SetUp() override { dir.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A"); }
    void writeForms(int n) {
        for (int i = 1; i <= n; ++i) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "F%03d.FM_", i);
            dir.writeFile(buf, "x");
        }
    }
};

TEST_F(Scenario, FiftyOneFormsPageFromTheMenuAndChooseOnPageTwo) {
    writeForms(51);
    Replayed r = replayIn(dir, "PgDn");
    // A header and 25 screen rows are expected. Stopping here keeps the row lookups below from
    // indexing past the end of the vector.
    ASSERT_GE(r.rows.size(), 26u) << r.out;
    EXPECT_EQ(r.rows[12].substr(49, 14), "PgUp  For More") << r.out;
    EXPECT_EQ(r.rows[12].substr(68, 10), " 51  Files") << r.out;
    EXPECT_EQ(r.rows[14].substr(1, 12), "F051    .FM_") << r.out;
    EXPECT_EQ(r.rows[14].substr(17, 12), std::string(12, ' ')) << r.out;

    // Delete a Form on page 2: Right on the one used column wraps to the next
    // row, which is empty, so Enter is refused.
    r = replayIn(dir, "PgDn Down Down Down Enter Right Enter");
    EXPECT_NE(r.out.find("== tones error\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("== end waiting"), std::string::npos) << r.out;
    EXPECT_TRUE(dir.fileExists("F051.FM_"));
}

TEST_F(Scenario, HundredAndOneFormsShowTheOverflowMarker) {
    writeForms(101);
    Replayed r = replayIn(dir, "");
    ASSERT_GE(r.rows.size(), 26u) << r.out;
    EXPECT_EQ(r.rows[12].substr(49, 14), "PgDn  For More") << r.out;
    EXPECT_EQ(r.rows[12].substr(67, 11), ">100  Files") << r.out;
    EXPECT_EQ(r.rows[23].substr(65, 12), "F050    .FM_") << r.out;
    // A new run turned to page 2, whose last cell is entry 100. F101 exists on disk but has no
    // place in the list.
    r = replayIn(dir, "PgDn");
    EXPECT_EQ(r.rows[23].substr(65, 12), "F100    .FM_") << r.out;
}

TEST_F(Scenario, AllFilesModeFromTheMenu) {
    writeForms(1);
    dir.writeFile("NOTES.TXT", "x");
    dir.writeFile("NOEXT", "x");
    Replayed r = replayIn(dir, "M-f");
    ASSERT_GE(r.rows.size(), 26u) << r.out;
    EXPECT_EQ(r.rows[24].substr(22, 34), "All Files Showing   -   Be Careful") << r.out;
    // Row 25 holds multi-byte characters: look for the mode word by its text.
    EXPECT_NE(r.rows[25].find("Alt-F   KS Files"), std::string::npos) << r.out;
    // F001.FM_, KS.INI, NOTES.TXT; the name without extension is left out.
    EXPECT_EQ(r.rows[12].substr(68, 10), "  3  Files") << r.out;
    EXPECT_EQ(r.rows[14].substr(1, 12), "F001    .FM_") << r.out;
    EXPECT_EQ(r.rows[15].substr(1, 12), "KS      .INI") << r.out;
    EXPECT_EQ(r.rows[16].substr(1, 12), "NOTES   .TXT") << r.out;
    // Two toggles return to forms only, so the count falls from 3 to 1 and the key bar offers all
    // files again.
    r = replayIn(dir, "M-f M-f");
    EXPECT_EQ(r.rows[12].substr(68, 10), "  1  Files") << r.out;
    EXPECT_NE(r.rows[25].find("Alt-F  All Files"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace kestra
