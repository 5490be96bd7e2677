// The file list on the lower half of the main menu screen (video page 0,
// rows 12 to 24): the forms (or all files) of the current directory, or the
// printer definitions of the start-up directory while a printer is chosen.
//
// Layout: entries stand in five columns of ten, rows 14 to 23, at screen
// columns 2, 18, 34, 50 and 66 (16 * index - 14). Page 1 shows entries 1 to
// 50, page 2 entries 51 to `count`. Row 12 holds the path, the paging hint and
// the count; row 24 the all-files warning.
#pragma once

#include <optional>
#include <string>

#include "screen/screen.h"
#include "screen/task.h"
#include "screens/files/files_ui.h"

namespace kestra {

// What a listing is for; it decides the page shown and whether the list area
// is cleared first.
enum class ListingKind {
    Initial,        // first display of the main menu: page 1, area not cleared
    Fresh,          // Alt-F, a new path, printer selection, back to forms: page 1, area cleared
    PageUp,         // PgUp: no directory read, back to page 1 from page 2
    PageDown,       // PgDn: no directory read, on to page 2 from page 1
    AfterDeletion,  // after a form was deleted: same page, stale last cell blanked
};

// The result of choosing from the list.
struct ChosenFile {
    std::string cellText;  // the 12 characters of the cell ("FORM1   .FMS")
    std::string fileName;  // without blanks ("FORM1.FMS")
    std::string baseName;  // fileName without its last four characters ("FORM1")
};

// Reads the directory of the browser's mode and draws the list (on work page
// 0). On the editor's page (workPage not 0) it only shows currentPath on row
// 25 from column 33. Paging (PageUp, PageDown) does not read the
// directory.
void listFiles(FileList list, ListingKind kind = ListingKind::Fresh);

// Draws the page of the list that `kind` calls for (see listFiles). Paging
// switches pages only when the list holds more than 50 entries.
void showFilePage(Screen& s, FileBrowser& b, ListingKind kind);
// The paging kind of a PgUp or PgDn key.
inline ListingKind pagingFor(const KeyCode& key) {
    return key.isExtended(Scan::PgUp) ? ListingKind::PageUp : ListingKind::PageDown;
}

// Switches Forms and AllFiles and redraws the mode word of the Alt-key bar
// (row 25, columns 46 to 48). Does not list again.
void toggleAllFiles(Screen& s, FileBrowser& b);

// Fills rows 13 to 23 with blanks, blue on black.
void clearListArea(Screen& s);

// How chooseFile starts and ends.
struct ChooseOptions {
    // The highlight already stands where it was (a notice has just refused
    // the previous choice); otherwise it is put on the first cell (on the
    // active definition's cell for the printer list) and drawn.
    bool highlightShown = false;
    // Enter leaves the highlight on the chosen name (a form being opened or
    // deleted); otherwise it is taken down.
    bool keepHighlightOnEnter = true;
};

// The highlight key loop over the list. Returns the chosen cell on Enter;
// on Esc and Alt-C returns nothing. Alt-F lists again, Alt-C runs the path
// field, Alt-H shows the help viewer: hence the whole FilesUi.
Task<std::optional<ChosenFile>> chooseFile(FilesUi f, ChooseOptions options = {});

// The highlight on the cell at (highlightRow, highlightColumn): a blank at
// column c - 1, then the cell text in 13 columns, light grey on blue.
// Removing it writes the blank and the cell text in 14 columns, cyan on black.
void drawHighlight(Screen& s, const FileBrowser& b);
void removeHighlight(Screen& s, const FileBrowser& b);

// Row 25 of the main menu page: " Alt-   HELP    Alt-   Change Path    Alt-
// All Files ..." with the key letters in blue ("KS Files" while all files
// are listed).
void drawAltBar(Screen& s, const FileBrowser& b);
// The Alt key a click on column `col` of the Alt-key bar (row 25) stands
// for: Alt-H, Alt-C, Alt-F or Alt-P, by the part of the bar clicked.
std::optional<KeyCode> altBarKey(int col);

// Pure helpers, exposed for tests.

// The 12-character list cell of a directory name ("A.B" -> "A       .B  "),
// or nothing for a name without an extension (such names are not listed).
std::optional<std::string> fileEntryFor(const std::string& name);

// Moves the name at position `count` into its sorted place among positions
// firstSorted to count - 1, which are sorted. The printer list passes 2 so
// that its fixed first entry "PLAIN   .PRT" stays in front.
void insertSorted(FileBrowser& b, int firstSorted = 1);

// The ChosenFile of a 12-character cell.
ChosenFile chosenFromCell(const std::string& cellText);

// Paging arithmetic.
int firstEntryOfPage(int page);          // 1 or 51
int entriesOnPage(int page, int count);  // 0..50
int columnsFor(int entries);             // entries / 10 rounded up
int screenColumnOf(int columnIndex);     // 2, 18, 34, 50, 66
// Screen row and column index of entry `n` on `page`.
int rowOfEntry(int page, int n);
int columnIndexOfEntry(int page, int n);

}  // namespace kestra
