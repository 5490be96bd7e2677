// The printer selection screen and its panel.
#include "print/printer_select.h"

#include <algorithm>

#include "files/file_browser.h"
#include "files/paths.h"
#include "print/printer_definition.h"
#include "shell/error_handler.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "shell/startup.h"

namespace kestra {

namespace {

using namespace Colour;
constexpr int LastPanelRow = 23;
constexpr int EntriesPerColumn = 10;
constexpr int EntriesPerPage = 50;

void blankRow(Screen& s, int row, int fg) {
    s.writeAt(row, 1, std::string(ScreenCols, ' '), fg, Black);
}

// Puts the list's highlight on the entry of the active definition; the first
// entry (PLAIN) when the active file is not listed.
void highlightActiveEntry(Program& p) {
    FileBrowser& b = p.browser;
    int index = 1;
    for (int n = 1; n <= b.count; ++n)
        if (b.entries[n] == p.settings.printerFile) {
            index = n;
            break;
        }
    if (index > EntriesPerPage) {
        // Only page 2 shows it: redraw the list there.
        b.page = 2;
        clearListArea(p);
        showFilePage(p, ListingKind::AfterDeletion);
    }
    const int onPage = (index - 1) % EntriesPerPage;
    b.highlightRow = PanelListRow + onPage % EntriesPerColumn;
    b.highlightColumn = onPage / EntriesPerColumn + 1;
}

// Writes the settings file with the active name. A write-protected disk shows
// its notice: any key tries again, Esc gives up. Returns false when the user
// gave up.
bool storeSettings(Program& p) {
    for (;;) {
        try {
            writeSettings(p);
            return true;
        } catch (const DosError& e) {
            handleError(p, e.code, FailedOp::WriteSettingsAfterChoice);
            if (p.flags.cancelRequested != 0) return false;
        }
    }
}

// A picked definition that cannot be used: the message on row 24, one key.
// The profile in force stays active.
void showUnusableDefinition(Program& p, const std::string& padded, const std::string& reason) {
    Screen& s = p.screen;
    blankRow(s, 24, Red);
    s.writeAt(24, 11, "File  " + padded + reason, Red, Black);
    s.writeAt(24, 51, "Any Key to Continue", DarkGrey, Black);
    s.errorTone();
    s.waitKey();
    blankRow(s, 24, LightBlue);
}

// Makes `chosen` the active definition: the settings file first, so that a
// definition that cannot be read is still the one named at the next start
// (start-up then reports it); then the load.
void choosePrinter(Program& p, const std::string& chosen) {
    const std::string previous = p.settings.printerFile;
    p.settings.printerFile = chosen;
    if (!storeSettings(p)) {
        // The settings file still names the previous printer, which stays.
        p.settings.printerFile = previous;
        return;
    }
    std::string reason;
    try {
        loadPrinterDefinition(p);
        return;
    } catch (const DamagedDefinition&) {
        reason = "  Is Damaged";
    } catch (const DosError& e) {
        reason = e.code == ErrorCodes::FileNotFound ? "  Not Found" : "  Cannot be Read";
    }
    // The printer in force stays, and the settings file names it again.
    showUnusableDefinition(p, chosen, reason);
    p.settings.printerFile = previous;
    storeSettings(p);
    p.flags.cancelRequested = 0;
}

}  // namespace

std::vector<std::string> supportedList(const PrinterProfile& profile) {
    if (profile.isPlain()) return {"Normal Print"};
    std::vector<std::string> rows = {"Normal"};
    const std::pair<const std::string*, const char*> styles[] = {
        {&profile.boldOnA, "Bold"},          {&profile.italicOn, "Italics"},
        {&profile.underlineOn, "Underline"}, {&profile.condensedOn, "Condensed"},
        {&profile.subOn, "Subscript"},       {&profile.superOn, "Superscript"},
        {&profile.wideOn, "Double Width"},   {&profile.highOn, "Double Height"},
    };
    for (const auto& [item, label] : styles)
        if (!item->empty()) rows.push_back(label);
    if (!profile.pitch10.empty()) {
        std::string pitch = "10";
        if (!profile.pitch12.empty()) pitch += "/12";
        if (!profile.pitch15.empty()) pitch += "/15";
        rows.push_back(pitch + " CPI");
    }
    return rows;
}

void drawPrinterPanel(Program& p) {
    Screen& s = p.screen;
    const PrinterProfile& profile = p.printerProfile;
    s.setCursorVisible(false);
    s.writeAt(25, 16, "    Use Cursor Keys to Select Printer    ", Black, Brown);
    s.writeText(std::string(1, static_cast<char>(221)));
    s.writeText("   ESC When Finished  ");

    s.writeAt(12, 41, "Current Printer:  ", Green, Black);
    s.writeAt(12, 59, printField(profile.name, PanelFieldWidth), LightBlue, Black);
    s.writeAt(14, 48, "Supports:", Green, Black);

    const std::vector<std::string> rows = supportedList(profile);
    int row = PanelListRow;
    for (const std::string& text : rows) {
        if (row > LastPanelRow) break;
        s.writeAt(row++, PanelListColumn, printField(text, PanelFieldWidth), Cyan, Black);
    }
    for (; row <= LastPanelRow; ++row)
        s.writeAt(row, PanelListColumn, std::string(PanelFieldWidth, ' '), Cyan, Black);
}

void selectPrinter(Program& p) {
    Screen& s = p.screen;
    FileBrowser& b = p.browser;

    // The list switches to the start-up directory, where the definitions live.
    blankRow(s, 12, Cyan);
    const std::string formsPath = p.paths.currentPath;
    const std::string formsSeparator = p.paths.separator;
    const BrowserMode formsMode = b.mode;
    p.paths.currentPath = p.paths.startupPath;
    p.paths.separator = p.paths.startupSeparator;
    b.mode = BrowserMode::Printers;

    validatePath(p, PathPlace::PrinterSelection);
    listFiles(p, ListingKind::Fresh);
    highlightActiveEntry(p);

    for (;;) {
        drawPrinterPanel(p);
        std::optional<ChosenFile> chosen = chooseFile(p);
        if (!chosen) break;
        if (chosen->cellText == p.settings.printerFile) continue;
        choosePrinter(p, chosen->cellText);
        if (p.flags.cancelRequested != 0) break;  // the settings could not be written
    }

    // Back to the forms list of the forms path.
    p.flags.cancelRequested = 0;
    p.paths.currentPath = formsPath;
    p.paths.separator = formsSeparator;
    b.mode = formsMode;
    blankRow(s, 12, Cyan);
    clearListArea(p);
    drawAltBar(p);
    listFiles(p, ListingKind::Fresh);
}

}  // namespace kestra
