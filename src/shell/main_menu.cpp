// The main menu and the dispatch to the modes.
#include "shell/main_menu.h"

#include <iterator>
#include <string>
#include <utility>

#include "screens/dialogs/error_handler.h"
#include "screens/dialogs/help_viewer.h"
#include "screens/editor/prompts.h"
#include "screens/files/delete_form.h"
#include "screens/files/file_browser.h"
#include "screens/files/paths.h"
#include "screens/printing/printer_select.h"
#include "screens/session/open_form.h"

namespace kestra {

namespace {

// The count follows MenuTexts, but the values of MenuChoice don't. Item n is both MenuTexts[n - 1]
// and the enumerator with value n, so a new item must go in the same place in both, and needs a
// case in dispatchMenuChoice.
constexpr int MenuItemCount = static_cast<int>(std::size(MenuTexts));
// Where the items stand: item n on row n + 3, from column 28, 18 wide.
constexpr int MenuTopRow = 4;
constexpr int MenuColumn = 28;
constexpr int MenuItemWidth = 18;

// The dispatch step, entered after every mode.
Task<void> dispatchMenuChoice(Program& p) {
    Screen& s = p.screen;
    // The mode that ran before may have left another page in use, so the shell page is put back
    // before the key loop draws on it.
    p.workPage = ScreenPage::Shell;
    s.setPages(ScreenPage::Shell, ScreenPage::Shell);
    p.doc.width = FormWidths[0];
    co_await menuKeyLoop(p);
    // Set on every pass, after the choice and before the mode starts, so a colour picked in one
    // form doesn't carry over into the next.
    p.editor.style.fg = 2;
    p.editor.style.bg = 0;
    // The modes that need a listed form refuse while the last listing found
    // none or failed.
    auto refused = [&] {
        // A refusal sounds the tone and ends this dispatch before the mode starts. Row 25 is then
        // untouched, so skipping the redraw of the bar below is harmless, and runMainMenu comes
        // straight back to the key loop with the same item selected.
        if (p.browser.findResult == 0) return false;
        s.errorTone();
        return true;
    };
    switch (p.menuChoice) {
        case MenuChoice::FillIn:
            if (refused()) co_return;
            co_await fillInForm(p.session());
            break;
        case MenuChoice::NewMaster:
            co_await newMasterForm(p.session());
            break;
        case MenuChoice::EditMaster:
            if (refused()) co_return;
            co_await editMasterForm(p.session());
            break;
        case MenuChoice::DeleteForm:
            if (refused()) co_return;
            co_await deleteForm(p.files());
            co_return;  // Delete redraws the Alt-key bar itself
        case MenuChoice::Exit:
            endAtUsersRequest(p.screen);
    }
    // Back from a form mode, which used row 25.
    drawAltBar(p.screen, p.browser);
}

}  // namespace

void drawMenuItem(Screen& s, MenuChoice item, bool selected) {
    if (selected)
        s.setColours(Colour::LightGrey, Colour::Blue);
    else
        s.setColours(Colour::LightBlue, Colour::Black);
    const int n = static_cast<int>(item);
    // Item 1 lands on row 4 and item 5 on row 8. The mouse test in menuKeyLoop inverts this sum,
    // so the two must change together.
    s.moveCursor(MenuTopRow + n - 1, MenuColumn);
    s.writeText(printField(MenuTexts[n - 1], MenuItemWidth));
}

void drawMainMenu(Program& p) {
    Screen& s = p.screen;
    p.workPage = ScreenPage::Shell;
    showPrompt(p.view(), PromptId::GreySeparator);
    s.setCursorVisible(false);
    s.writeAt(1, 30, " KESTRA ", Colour::Yellow, Colour::Brown);
    for (int n = 1; n <= MenuItemCount; ++n)
        drawMenuItem(s, static_cast<MenuChoice>(n), static_cast<MenuChoice>(n) == p.menuChoice);
}

Task<void> menuKeyLoop(Program& p) {
    Screen& s = p.screen;
    for (;;) {
        const Screen::Input input = co_await s.nextInput();
        KeyCode k = input.key;
        if (input.isMouse) {
            // A click on an item chooses it, as the arrows and Enter would;
            // a click on the Alt-key bar is its Alt key.
            if (!input.pressed()) continue;
            const MouseEvent& m = input.mouse;
            // The inverse of the row sum in drawMenuItem: row 4 gives 1, row 8 gives 5, and row 3
            // gives 0, which the range test rejects. Columns 28 to 45 count as the item.
            const int item = m.row - MenuTopRow + 1;
            if (item >= 1 && item <= MenuItemCount && m.col >= MenuColumn &&
                m.col < MenuColumn + MenuItemWidth) {
                // The old item is redrawn plain while menuChoice still names it; after the
                // assignment its number would be lost and two items would stay highlighted.
                // Clicking the current item ends with it selected again.
                drawMenuItem(s, p.menuChoice, false);
                p.menuChoice = static_cast<MenuChoice>(item);
                drawMenuItem(s, p.menuChoice, true);
                co_return;
            }
            const std::optional<KeyCode> alt = m.row == 25 ? altBarKey(m.col) : std::nullopt;
            if (!alt) continue;
            // From here the click is handled as the key it stands for, through the same switch.
            k = *alt;
        }
        if (k.isPlain(Ascii::Enter)) co_return;
        if (!k.extended()) continue;
        switch (k.code) {
            case Scan::AltH:
                co_await showHelp(p.ui(), HelpTopics::MainMenu);
                break;
            case Scan::PgUp:
            case Scan::PgDn:
                showFilePage(p.screen, p.browser, pagingFor(k));
                break;
            case Scan::AltF:
                toggleAllFiles(p.screen, p.browser);
                // Listed after the toggle, so that the list is built under the new setting.
                listFiles(p.files().fileList(), ListingKind::Fresh);
                break;
            case Scan::AltC:
                changePathDialog(p.screen, p.paths);
                co_await editPath(p.files(), PathPlace::MainMenu);
                drawAltBar(p.screen, p.browser);
                break;
            case Scan::AltP:
                co_await selectPrinter(p.files(), p.printerProfile);
                break;
            case Scan::Up:
            case Scan::Down: {
                const int n = static_cast<int>(p.menuChoice) + (k.code == Scan::Up ? -1 : 1);
                // The selection stops at the ends and doesn't wrap: Up on item 1 gives 0, Down on
                // item 5 gives 6, and both are ignored. The break leaves the switch, not the key
                // loop.
                if (n < 1 || n > MenuItemCount) break;
                drawMenuItem(s, p.menuChoice, false);
                p.menuChoice = static_cast<MenuChoice>(n);
                drawMenuItem(s, p.menuChoice, true);
                break;
            }
            default:
                break;
        }
    }
}

Task<void> runMainMenu(Program& p) {
    drawMainMenu(p);
    drawAltBar(p.screen, p.browser);
    listFiles(p.files().fileList(), ListingKind::Initial);
    // kestra FILE: that form first, then the menu it returns to.
    if (!p.openAtStart.empty()) {
        // The exchange empties openAtStart as it hands over the name, so the request is used up
        // before the form opens.
        co_await openFormFile(p.session(), std::exchange(p.openAtStart, std::string()));
        p.workPage = ScreenPage::Shell;
        p.screen.setPages(ScreenPage::Shell, ScreenPage::Shell);
        drawAltBar(p.screen, p.browser);
    }
    for (;;) co_await dispatchMenuChoice(p);
}

}  // namespace kestra
