// The file list: cell form of names, sorted insertion, paging arithmetic,
// and the list on page 0 driven through the headless program.
#include "files/file_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "shell/program.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

// ---- pure helpers ----

TEST(FileEntry, NamesBecomeTwelveCharacterCells) {
    struct Case {
        const char* name;
        const char* cell;  // nullptr: not listed
    };
    // The refused names cover a missing dot, an empty extension, an empty base, a base over 8
    // characters and an extension over 3.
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
            // ASSERT stops the test here, as the next line must not dereference an empty result.
            ASSERT_TRUE(cell.has_value()) << c.name;
            EXPECT_EQ(*cell, c.cell) << c.name;
        }
    }
}

// Builds a list the way insertSorted expects it: the new cell goes in the last position with count
// already raised, then is moved into place. The names must be ones fileEntryFor accepts, at most
// 101 of them, because positions start at 1 and the array ends at 101.
FileBrowser browserOf(const std::vector<std::string>& names) {
    FileBrowser b;
    for (const std::string& n : names) {
        b.entries[++b.count] = *fileEntryFor(n);
        insertSorted(b);
    }
    return b;
}

// Skips position 0, which the list does not use.
std::vector<std::string> entriesOf(const FileBrowser& b) {
    return {b.entries.begin() + 1, b.entries.begin() + 1 + b.count};
}

TEST(InsertSorted, KeepsCellsInCodeOrderWithShortBasesFirst) {
    FileBrowser b =
        browserOf({"ZETA.FMS", "AB.FM_", "ABC.FMS", "A.FMS", "AB.FMS", "M.FM_", "AB.FMS"});
    // A blank sorts before a letter, so "AB" comes before "ABC"; '_' (95) sorts after 'S' (83), so
    // .FMS comes before .FM_. The repeated AB.FMS is kept twice.
    EXPECT_EQ(entriesOf(b), (std::vector<std::string>{
                                "A       .FMS", "AB      .FMS", "AB      .FMS", "AB      .FM_",
                                "ABC     .FMS", "M       .FM_", "ZETA    .FMS"}));
}

TEST(InsertSorted, ReverseAndShuffledInputOf101NamesComesOutSorted) {
    std::vector<std::string> names;
    for (int i = 0; i < 101; ++i) {
        char buf[16];
        // 101 is prime, so i * 37 modulo 101 gives each number from 0 to 100 exactly once in mixed
        // order: 0, 37, 74, 10 and so on. The 101 names fill the list to MaxTaken.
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

TEST(InsertSorted, FixedFirstPrinterEntryTakesPartInTheComparisons) {
    // "PLAIN" stands first; the first name found is appended after it without
    // comparison, later names are placed by the binary search over all.
    FileBrowser b;
    // The first two cells are set directly, without insertSorted, to get a start that is out of
    // order.
    b.entries[1] = PlainPrinterFile;
    b.entries[2] = "EPSON   .PRT";
    b.count = 2;
    b.entries[++b.count] = "ACME    .PRT";
    insertSorted(b);
    b.entries[++b.count] = "ZETA    .PRT";
    insertSorted(b);
    // EPSON stays behind PLAIN: an insertion places only the new cell and does not sort the others
    // again.
    EXPECT_EQ(entriesOf(b), (std::vector<std::string>{"ACME    .PRT", "PLAIN   .PRT",
                                                      "EPSON   .PRT", "ZETA    .PRT"}));
}

TEST(ChosenFile, SplitsTheCell) {
    ChosenFile f = chosenFromCell("FORM1   .FMS");
    EXPECT_EQ(f.cellText, "FORM1   .FMS");
    EXPECT_EQ(f.fileName, "FORM1.FMS");
    EXPECT_EQ(f.baseName, "FORM1");
    // The blanks that fill the cell must be gone from both names, since fileName is used to build
    // the path on disk.
    ChosenFile shortExt = chosenFromCell("A       .B  ");
    EXPECT_EQ(shortExt.fileName, "A.B");
    EXPECT_EQ(shortExt.baseName, "A");
}

TEST(Paging, EntriesColumnsAndPositions) {
    struct Case {
        int count, page, entries, columns;
    };
    // Page 1 stops at 50 entries and page 2 takes the rest. With 61 names, page 2 has 61 - 50 = 11
    // entries, which need 2 columns of 10; with exactly 50 it is empty.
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
    // The columns stand 16 apart: 2 + 16 * (i - 1).
    const int columns[] = {2, 18, 34, 50, 66};
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(screenColumnOf(i), columns[i - 1]);
    // Column by column: entry 11 heads the second column, entry 50 ends the page.
    EXPECT_EQ(rowOfEntry(1, 1), 14);
    EXPECT_EQ(rowOfEntry(1, 10), 23);
    EXPECT_EQ(rowOfEntry(1, 11), 14);
    EXPECT_EQ(columnIndexOfEntry(1, 11), 2);
    EXPECT_EQ(columnIndexOfEntry(1, 50), 5);
    // Positions count from the first entry of the page, so entry 51 stands where entry 1 does on
    // page 1, and entry 100, the 50th of its page, falls in column 5.
    EXPECT_EQ(rowOfEntry(2, 51), 14);
    EXPECT_EQ(columnIndexOfEntry(2, 51), 1);
    EXPECT_EQ(columnIndexOfEntry(2, 100), 5);
}

}  // namespace
}  // namespace kestra
