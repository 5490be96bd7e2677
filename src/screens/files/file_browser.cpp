// The file list of the main menu screen: directory search, sorting, paging,
// drawing and the highlight key loop. Everything is drawn on the active page,
// which is page 0 whenever the list is shown.
#include "screens/files/file_browser.h"

#include <algorithm>
#include <string>

#include "platform/dos/dos.h"
#include "screens/dialogs/help_viewer.h"
#include "screens/files/paths.h"

namespace kestra {

namespace {

constexpr int ListTop = 14;     // first row of the entries
constexpr int ListBottom = 23;  // last row of the entries
constexpr int PerColumn = 10;
constexpr int CellWidth = 16;  // a list column on the screen, its blanks included
constexpr int PerPage = 50;
const std::string BlankCell(12, ' ');

using namespace Colour;

std::string rightAligned(int value, size_t width) {
    std::string s = std::to_string(value);
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

bool listsForms(const FileBrowser& b) {
    return b.mode != BrowserMode::Printers;
}

// The path line and the count, row 12 (Forms and AllFiles only).
void drawPathLine(Screen& s, const PathState& paths) {
    s.writeAt(12, 1, printField(paths.currentPath, 36), Cyan, Black);
}

void drawCount(Screen& s, const FileBrowser& b) {
    s.writeAt(12, 68, b.overflow ? ">" : " ", b.overflow ? LightRed : Cyan, Black);
    s.writeAt(12, 69, rightAligned(b.count, 3) + "  Files", b.overflow ? LightRed : Cyan, Black);
}

// Row 24: the all-files warning, or a blank row.
void drawWarningRow(Screen& s, const FileBrowser& b) {
    if (b.mode == BrowserMode::AllFiles) {
        s.writeAt(24, 1, std::string(80, ' '), Black, Cyan);
        s.writeAt(24, 23, "All Files Showing   -   Be Careful", Black, Cyan);
    } else {
        s.writeAt(24, 1, std::string(80, ' '), LightBlue, Black);
    }
}

// The paging hint of row 12, columns 50 to 63. Not drawn while a printer is
// chosen: the printer panel owns that part of row 12 then.
void drawPagingHint(Screen& s, const FileBrowser& b) {
    if (!listsForms(b)) return;
    std::string hint;
    if (b.count > PerPage) hint = std::string(b.page == 1 ? "PgDn" : "PgUp") + "  For More";
    s.writeAt(12, 50, printField(hint, 14), Cyan, Black);
}

// Draws the current page: row 24, the hint, then the entries column by
// column. `oneFurther` also draws the cell just past the last entry (blanked
// after a deletion) when it lies on this page.
void drawPage(Screen& s, FileBrowser& b, bool clearFirst, bool oneFurther) {
    if (clearFirst) clearListArea(s);
    b.columnsUsed = columnsFor(entriesOnPage(b.page, b.count));
    b.highlightColumn = std::clamp(b.highlightColumn, 1, std::max(1, b.columnsUsed));
    b.highlightRow = std::clamp(b.highlightRow, ListTop, ListBottom);
    drawWarningRow(s, b);
    drawPagingHint(s, b);
    const int first = firstEntryOfPage(b.page);
    int last = first + entriesOnPage(b.page, b.count) - 1;
    if (oneFurther && b.count + 1 <= FileBrowser::MaxTaken && b.count + 1 - first < PerPage) {
        b.entries[b.count + 1] = BlankCell;
        last = b.count + 1;
    }
    for (int n = first; n <= last; ++n) {
        s.writeAt(rowOfEntry(b.page, n), screenColumnOf(columnIndexOfEntry(b.page, n)),
                  printField(b.entries[n], 12), Cyan, Black);
    }
}

// The messages of a search that found nothing or failed.
void showNoFiles(Screen& s, const FileBrowser& b) {
    const bool forms = b.mode == BrowserMode::Forms;
    s.errorTone();
    clearListArea(s);
    s.writeAt(24, 1, std::string(80, ' '), Red, Black);
    s.writeAt(12, 50, std::string(29, ' '), Red, Black);
    s.writeAt(17, forms ? 19 : 25,
              std::string("No") + (forms ? " Kestra" : "") + " Files Found in this Directory", Red,
              Black);
    s.writeAt(19, 29, "New Forms May be Opened", Cyan, Black);
}

void showSearchFailure(Screen& s, const FileBrowser& b, int code) {
    s.errorTone();
    if (listsForms(b)) {
        // The names of an earlier listing must not stay on screen under a
        // path they do not belong to.
        clearListArea(s);
        s.writeAt(12, 50, std::string(29, ' '), Red, Black);
    }
    s.writeAt(17, 30, "Unknown Error - " + std::to_string(code) + " ", Red, Black);
}

// Takes in the names of the search, sorted, until none is left or the 101st
// has been taken in.
void takeNames(const DosFileSystem& dos, FileBrowser& b, FindState& state, std::string name) {
    bool firstTaken = false;
    while (true) {
        const std::optional<std::string> entry = fileEntryFor(name);
        // The printer list already holds the plain printer in front.
        const bool plainAgain = b.mode == BrowserMode::Printers && entry == PlainPrinterFile;
        if (entry && !plainAgain) {
            b.entries[++b.count] = entry.value();
            if (firstTaken) insertSorted(b, b.mode == BrowserMode::Printers ? 2 : 1);
            firstTaken = true;
            if (b.count >= FileBrowser::MaxTaken) break;
        }
        int code = 0;
        try {
            code = dos.findNext(state, name);
        } catch (const DosError& e) {
            code = e.code;
        }
        if (code != 0) break;
    }
}

bool blankCell(const std::string& cell) {
    return std::all_of(cell.begin(), cell.end(), [](char ch) { return ch == ' ' || ch == '\0'; });
}

}  // namespace

// ---- pure helpers ----

std::optional<std::string> fileEntryFor(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    const std::string base = name.substr(0, dot);
    const std::string ext = name.substr(dot + 1);
    if (ext.empty() || ext.size() > 3 || base.size() > 8 || base.find('.') != std::string::npos)
        return std::nullopt;
    return printField(base, 8) + "." + printField(ext, 3);
}

void insertSorted(FileBrowser& b, int firstSorted) {
    if (b.count <= firstSorted) return;
    const std::string name = b.entries[b.count];
    int low = firstSorted, high = b.count - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (b.entries[middle] < name) {
            low = middle + 1;
        } else if (b.entries[middle] > name) {
            high = middle - 1;
        } else {
            high = middle - 1;
            break;
        }
    }
    for (int n = b.count - 1; n >= high + 1; --n) b.entries[n + 1] = b.entries[n];
    b.entries[high + 1] = name;
}

ChosenFile chosenFromCell(const std::string& cellText) {
    ChosenFile f;
    f.cellText = cellText;
    for (char ch : cellText)
        if (ch != ' ' && ch != '\0') f.fileName += ch;
    // The base name is what stands before the dot, so that a short extension
    // ("A.B") does not cut into it.
    const size_t dot = f.fileName.rfind('.');
    f.baseName = dot == std::string::npos ? f.fileName : f.fileName.substr(0, dot);
    return f;
}

int firstEntryOfPage(int page) {
    return page == 2 ? PerPage + 1 : 1;
}

int entriesOnPage(int page, int count) {
    if (page == 2) return std::clamp(count - PerPage, 0, PerPage);
    return std::clamp(count, 0, PerPage);
}

int columnsFor(int entries) {
    return (std::max(entries, 0) + PerColumn - 1) / PerColumn;
}

int screenColumnOf(int columnIndex) {
    return 16 * columnIndex - 14;
}

int rowOfEntry(int page, int n) {
    return ListTop + (n - firstEntryOfPage(page)) % PerColumn;
}

int columnIndexOfEntry(int page, int n) {
    return (n - firstEntryOfPage(page)) / PerColumn + 1;
}

// ---- drawing and listing ----

void clearListArea(Screen& s) {
    s.setColours(Blue, Black);
    s.clearRows(13, 23);
}

void showFilePage(Screen& s, FileBrowser& b, ListingKind kind) {
    switch (kind) {
        case ListingKind::PageUp:
        case ListingKind::PageDown: {
            if (b.count <= PerPage) return;
            if (kind == ListingKind::PageDown && b.page == 1) {
                b.page = 2;
            } else if (kind == ListingKind::PageUp && b.page == 2) {
                b.page = 1;
            } else {
                return;
            }
            drawPage(s, b, true, false);
            return;
        }
        case ListingKind::Initial:
            b.page = 1;
            drawPage(s, b, false, false);
            return;
        case ListingKind::Fresh:
            b.page = 1;
            drawPage(s, b, true, false);
            return;
        case ListingKind::AfterDeletion:
            if (b.page == 2 && b.count <= PerPage) {
                b.page = 1;
                drawPage(s, b, true, false);
            } else {
                drawPage(s, b, false, true);
            }
            return;
    }
}

namespace {

// Empties the list for a new search and returns its pattern: the printer
// definitions of the start-up directory behind the plain printer, or the
// forms (or all files) of the current path, whose line is drawn.
std::string startListing(Screen& s, FileBrowser& b, const PathState& paths) {
    b.count = 0;
    b.overflow = false;
    b.findResult = 0;
    s.setCursorVisible(false);
    if (b.mode == BrowserMode::Printers) {
        std::string pattern = paths.startupFile("*.PRT");
        b.entries[1] = PlainPrinterFile;
        b.count = 1;
        return pattern;
    }
    if (b.forceForms) {
        b.forceForms = false;
        b.mode = BrowserMode::Forms;
    }
    std::string pattern = paths.file(b.mode == BrowserMode::AllFiles ? "*.*" : "*.FM?");
    drawPathLine(s, paths);
    return pattern;
}

// Runs the search and takes in the names it finds. A form listing that
// finds nothing or fails shows why and is left empty: then false, and there
// is no page to show.
bool searchNames(Screen& s, const DosFileSystem& dos, FileBrowser& b, const std::string& pattern) {
    FindState state;
    std::string name;
    int code = 0;
    try {
        code = dos.findFirst(pattern, state, name);
    } catch (const DosError& e) {
        code = e.code;
    }
    if (code == 0) {
        takeNames(dos, b, state, name);
        return true;
    }
    b.findResult = code;
    const bool noFile = code == ErrorCodes::NoFileFirst || code == ErrorCodes::NoMoreFiles;
    if (listsForms(b)) {
        if (noFile) {
            showNoFiles(s, b);
        } else {
            showSearchFailure(s, b, code);
        }
        b.count = 0;
        b.columnsUsed = 0;
        return false;
    }
    if (!noFile) showSearchFailure(s, b, code);
    return true;
}

}  // namespace

void listFiles(FileList list, ListingKind kind) {
    Screen& s = list.screen;
    FileBrowser& b = list.browser;
    const PathState& paths = list.paths;
    if (kind == ListingKind::PageUp || kind == ListingKind::PageDown) {
        showFilePage(s, b, kind);
        return;
    }
    if (list.workPage != 0) {
        // As the path field shows it: a longer start-up directory by its
        // last 36 characters, the end where the field's cursor stands.
        s.writeAt(25, 33, printField(pathFieldText(paths.currentPath), 36), LightBlue, Black);
        return;
    }
    const std::string pattern = startListing(s, b, paths);
    // A fresh listing starts from an empty area, so that a message of the
    // search below stays visible.
    if (kind == ListingKind::Fresh) clearListArea(s);
    if (!searchNames(s, list.dos, b, pattern)) return;

    if (b.count > FileBrowser::MaxListed) {
        b.count = FileBrowser::MaxListed;
        b.overflow = true;
    }
    showFilePage(s, b, kind == ListingKind::Fresh ? ListingKind::Initial : kind);
    if (listsForms(b)) drawCount(s, b);
}

void toggleAllFiles(Screen& s, FileBrowser& b) {
    if (b.mode == BrowserMode::Printers) return;
    b.mode = b.mode == BrowserMode::Forms ? BrowserMode::AllFiles : BrowserMode::Forms;
    s.writeAt(25, 46, b.mode == BrowserMode::AllFiles ? " KS" : "All", Black, Brown);
}

// ---- choosing ----

namespace {

// The list cell at a row and list column of the current page: the entry
// shown there, blanks where the page shows none.
std::string cellAt(const FileBrowser& b, int row, int column) {
    const int n = firstEntryOfPage(b.page) + (column - 1) * PerColumn + (row - ListTop);
    if (n < 1 || n > b.count) return BlankCell;
    return printField(b.entries[n], 12);
}

// The list cell the highlight stands on.
std::string highlightedCell(const FileBrowser& b) {
    return cellAt(b, b.highlightRow, b.highlightColumn);
}

}  // namespace

void drawHighlight(Screen& s, const FileBrowser& b) {
    const int c = screenColumnOf(b.highlightColumn);
    s.writeAt(b.highlightRow, c - 1, " " + printField(highlightedCell(b), 13), LightGrey, Blue);
}

void removeHighlight(Screen& s, const FileBrowser& b) {
    const int c = screenColumnOf(b.highlightColumn);
    s.writeAt(b.highlightRow, c - 1, " " + printField(highlightedCell(b), 14), Cyan, Black);
}

namespace {

// The highlight as a new choice starts: on the first cell (the printer list
// keeps it on the active definition's cell), inside the list.
void placeHighlight(Screen& s, FileBrowser& b, bool printers) {
    if (!printers) {
        b.highlightRow = ListTop;
        b.highlightColumn = 1;
    }
    b.highlightRow = std::clamp(b.highlightRow, ListTop, ListBottom);
    b.highlightColumn = std::clamp(b.highlightColumn, 1, std::max(1, b.columnsUsed));
    drawHighlight(s, b);
}

// A click on a file moves the highlight there and is Enter; a click on an
// empty cell or outside the list is nothing.
std::optional<KeyCode> clickOnList(Screen& s, FileBrowser& b, const MouseEvent& m) {
    const int column = (m.col - 1) / CellWidth + 1;
    if (m.row < ListTop || m.row > ListBottom || column > b.columnsUsed) return std::nullopt;
    if (blankCell(cellAt(b, m.row, column))) return std::nullopt;
    removeHighlight(s, b);
    b.highlightRow = m.row;
    b.highlightColumn = column;
    drawHighlight(s, b);
    return KeyCode::plainKey(Ascii::Enter);
}

// The key an input stands for in the list: a key as it is; the wheel pages;
// a click on the Alt-key bar is its Alt key, a click on a file Enter.
// Nothing for a release or a click that hits neither.
std::optional<KeyCode> listKeyOf(Screen& s, FileBrowser& b, const Screen::Input& input) {
    if (!input.isMouse) return input.key;
    const MouseEvent& m = input.mouse;
    if (input.wheel())
        return KeyCode::extendedKey(m.kind == MouseEvent::Kind::WheelUp ? Scan::PgUp : Scan::PgDn);
    if (!input.pressed()) return std::nullopt;
    if (m.row == 25) return altBarKey(m.col);
    return clickOnList(s, b, m);
}

int rowAbove(int row) {
    return row == ListTop ? ListBottom : row - 1;
}

int rowBelow(int row) {
    return row == ListBottom ? ListTop : row + 1;
}

// The arrows move the highlight, wrapping round: Up and Down within the
// column; Left and Right along the row, on to the row before or after.
void moveHighlight(Screen& s, FileBrowser& b, uint8_t scan) {
    removeHighlight(s, b);
    if (scan == Scan::Up) {
        b.highlightRow = rowAbove(b.highlightRow);
    } else if (scan == Scan::Down) {
        b.highlightRow = rowBelow(b.highlightRow);
    } else if (scan == Scan::Left) {
        if (b.highlightColumn > 1) {
            --b.highlightColumn;
        } else {
            b.highlightColumn = std::max(1, b.columnsUsed);
            b.highlightRow = rowAbove(b.highlightRow);
        }
    } else if (b.highlightColumn < b.columnsUsed) {
        ++b.highlightColumn;
    } else {
        b.highlightColumn = 1;
        b.highlightRow = rowBelow(b.highlightRow);
    }
    drawHighlight(s, b);
}

// Whether the choice waits for the next key or has ended without a file.
enum class AfterCommand { Wait, Leave };

// The list's extended keys: the arrows, paging, and (not in the printer
// list) Alt-F, Alt-C and Alt-H. Alt-C ends the choice once the path field
// has run.
Task<AfterCommand> runListCommand(FilesUi f, KeyCode key, bool printers) {
    Screen& s = f.ui.screen;
    FileBrowser& b = f.browser;
    switch (key.code) {
        case Scan::Up:
        case Scan::Down:
        case Scan::Left:
        case Scan::Right:
            moveHighlight(s, b, key.code);
            break;
        case Scan::PgUp:
        case Scan::PgDn: {
            const int pageBefore = b.page;
            showFilePage(s, b, pagingFor(key));
            if (b.page != pageBefore) drawHighlight(s, b);
            break;
        }
        case Scan::AltF:
            // The printer list has no second mode.
            if (printers) break;
            toggleAllFiles(s, b);
            listFiles(f.fileList(), ListingKind::Fresh);
            drawHighlight(s, b);
            break;
        case Scan::AltC:
            // The path belongs to the forms; while a printer is chosen it
            // is the start-up directory and stays so.
            if (printers) break;
            removeHighlight(s, b);
            changePathDialog(s, f.ui.paths);
            co_await editPath(f, PathPlace::MainMenu);
            drawAltBar(s, b);
            co_return AfterCommand::Leave;
        case Scan::AltH:
            if (printers) break;
            co_await showHelp(f.ui, HelpTopics::FileList);
            break;
        default:
            break;
    }
    co_return AfterCommand::Wait;
}

}  // namespace

Task<std::optional<ChosenFile>> chooseFile(FilesUi f, ChooseOptions options) {
    Screen& s = f.ui.screen;
    FileBrowser& b = f.browser;
    const bool printers = b.mode == BrowserMode::Printers;
    if (!options.highlightShown) placeHighlight(s, b, printers);
    s.setCursorVisible(false);

    while (true) {
        const Screen::Input input = co_await s.nextInput();
        const std::optional<KeyCode> key = listKeyOf(s, b, input);
        if (!key) continue;
        if (key->isPlain(Ascii::Enter)) {
            const std::string cell = highlightedCell(b);
            if (blankCell(cell)) {
                s.errorTone();
                continue;
            }
            if (!options.keepHighlightOnEnter) removeHighlight(s, b);
            co_return chosenFromCell(cell);
        }
        if (key->isPlain(Ascii::Esc)) {
            removeHighlight(s, b);
            co_return std::nullopt;
        }
        if (!key->extended()) continue;
        const AfterCommand after = co_await runListCommand(f, *key, printers);
        if (after == AfterCommand::Leave) co_return std::nullopt;
    }
}

std::optional<KeyCode> altBarKey(int col) {
    // The bar's four parts, each up to its separator (columns 15, 37, 57).
    if (col < 1 || col > ScreenCols) return std::nullopt;
    if (col < 15) return KeyCode::extendedKey(Scan::AltH);
    if (col > 15 && col < 37) return KeyCode::extendedKey(Scan::AltC);
    if (col > 37 && col < 57) return KeyCode::extendedKey(Scan::AltF);
    if (col > 57) return KeyCode::extendedKey(Scan::AltP);
    return std::nullopt;  // a separator
}

void drawAltBar(Screen& s, const FileBrowser& b) {
    const bool allFilesShown = b.mode == BrowserMode::AllFiles;
    std::string modeWord = allFilesShown ? " KS" : "All";
    s.writeAt(25, 1,
              " Alt-   HELP    Alt-   Change Path    Alt-   " + modeWord +
                  " Files    Alt-   Select Printer ",
              Black, Brown);
    const uint8_t bar = attributeFor(Black, Brown);
    const uint8_t key = attributeFor(Blue, Brown);
    constexpr uint8_t Separator = 221;  // left half block
    for (int c : {15, 37, 57}) s.putCell(s.activePage(), 25, c, Separator, bar);
    s.putCell(s.activePage(), 25, 6, 'H', key);
    s.putCell(s.activePage(), 25, 21, 'C', key);
    s.putCell(s.activePage(), 25, 43, 'F', key);
    s.putCell(s.activePage(), 25, 63, 'P', key);
}

}  // namespace kestra
