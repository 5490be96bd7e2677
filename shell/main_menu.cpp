// The main menu and the dispatch to the modes.
#include "shell/main_menu.h"

#include <string>

#include "files/delete_form.h"
#include "files/file_browser.h"
#include "files/help_viewer.h"
#include "files/paths.h"
#include "form/open_form.h"
#include "print/printer_select.h"
#include "screen/prompts.h"
#include "shell/error_handler.h"
#include "shell/program.h"

namespace kestra {

namespace {

// The dispatch step, entered after every mode.
void dispatchMenuChoice(Program& p) {
    // Each pass resets what the previous mode may have changed (pages, form width, cancel flag)
    // before waiting for a key, so a mode can return from anywhere without tidying these up.
    Screen& s = p.screen;
    p.workPage = 0;
    s.setPages(0, 0);
    p.doc.width = 80;
    p.flags.cancelRequested = 0;
    // Returns only on Enter; by then p.menuChoice holds the item to run.
    menuKeyLoop(p);
    p.editor.style.fg = 2;
    p.editor.style.bg = 0;
    // The modes that need a listed form refuse while the last listing found
    // none or failed.
    auto refused = [&] {
        // The key loop can list files again, so the flag is read after Enter, not on entry to this
        // function.
        if (p.flags.lastFindResult == 0) return false;
        s.errorTone();
        return true;
    };
    switch (p.menuChoice) {
        case 1:
            // A refusal returns past the bar redraw below, as no mode has run; runMainMenu's loop
            // then waits for the next key.
            if (refused()) return;
            fillInForm(p);
            break;
        case 2:
            newMasterForm(p);
            break;
        case 3:
            if (refused()) return;
            editMasterForm(p);
            break;
        case 4:
            if (refused()) return;
            deleteForm(p);
            return;  // Delete redraws the Alt-key bar itself
        case 5:
            // The first half of the final screen: light grey, cleared, ended.
            showFatalError(p, 0, 0);
        default:
            return;
    }
    // Back from a form mode, which used row 25.
    drawAltBar(p);
}

}  // namespace

// Items are numbered from 1: item 1 takes MenuTexts[0] and sits on row 4, item 5 on row 8.
void drawMenuItem(Program& p, int n, bool selected) {
    Screen& s = p.screen;
    if (selected)
        s.setColours(7, 1);
    else
        s.setColours(9, 0);
    s.moveCursor(n + 3, 28);
    s.writeText(printField(MenuTexts[n - 1], 18));
}

void drawMainMenu(Program& p) {
    Screen& s = p.screen;
    p.workPage = 0;
    showPrompt(p, PromptId::GreySeparator);
    s.setCursorVisible(false);
    s.writeAt(1, 30, " KESTRA ", 14, 6);
    for (int n = 1; n <= 5; ++n) drawMenuItem(p, n, n == p.menuChoice);
}

// Row 25 is written whole, then single cells are put over its gaps at fixed columns. Both mode
// words are three characters long (\" KS\" has a leading blank), which keeps the text at 80
// columns and the P at column 63 in its gap. The word names the listing Alt-F would switch to, not
// the one shown.
void drawAltBar(Program& p) {
    Screen& s = p.screen;
    const bool allFilesShown = p.browser.mode == BrowserMode::AllFiles;
    std::string modeWord = allFilesShown ? " KS" : "All";
    s.writeAt(25, 1,
              " Alt-   HELP    Alt-   Change Path    Alt-   " + modeWord +
                  " Files    Alt-   Select Printer ",
              0, 6);
    const uint8_t bar = attributeFor(0, 6);
    const uint8_t key = attributeFor(1, 6);
    for (int c : {15, 37, 57}) s.putCell(s.activePage(), 25, c, 221, bar);
    s.putCell(s.activePage(), 25, 6, 'H', key);
    s.putCell(s.activePage(), 25, 21, 'C', key);
    s.putCell(s.activePage(), 25, 43, 'F', key);
    s.putCell(s.activePage(), 25, 63, 'P', key);
}

// Handles listing, path, printer and help keys in place and leaves p.menuChoice within 1 to 5; Up
// on item 1 and Down on item 5 do nothing, with no wrap-around.
void menuKeyLoop(Program& p) {
    Screen& s = p.screen;
    for (;;) {
        KeyCode k = s.waitKey();
        if (k.isPlain(Ascii::Enter)) return;
        if (!k.extended()) continue;
        switch (k.code) {
            case Scan::AltH:
                showHelp(p, HelpTopics::MainMenu);
                break;
            case Scan::PgUp:
            case Scan::PgDn:
                showFilePage(p, ListingKind::Paging);
                break;
            case Scan::AltF:
                // The mode is switched before listing, so the fresh list is made under the new
                // one.
                toggleAllFiles(p);
                listFiles(p, ListingKind::Fresh);
                break;
            case Scan::AltC:
                changePathDialog(p);
                editPath(p, PathPlace::MainMenu);
                drawAltBar(p);
                break;
            case Scan::AltP:
                selectPrinter(p);
                break;
            case Scan::Up:
                if (p.menuChoice > 1) {
                    // The old item is redrawn plain before the number changes: from 3, item 3
                    // loses its highlight, then item 2 gains it.
                    drawMenuItem(p, p.menuChoice, false);
                    --p.menuChoice;
                    drawMenuItem(p, p.menuChoice, true);
                }
                break;
            case Scan::Down:
                if (p.menuChoice < 5) {
                    drawMenuItem(p, p.menuChoice, false);
                    ++p.menuChoice;
                    drawMenuItem(p, p.menuChoice, true);
                }
                break;
            default:
                break;
        }
    }
}

// The menu is drawn once, outside the loop. The loop has no exit of its own; choice 5 ends the
// program from inside the dispatch.
void runMainMenu(Program& p) {
    drawMainMenu(p);
    drawAltBar(p);
    listFiles(p, ListingKind::Initial);
    for (;;) dispatchMenuChoice(p);
}

}  // namespace kestra
