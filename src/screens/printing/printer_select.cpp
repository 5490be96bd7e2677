// The printer selection screen and its panel.
#include "screens/printing/printer_select.h"

#include "models/print/printer_definition.h"
#include "screens/dialogs/error_handler.h"
#include "screens/files/file_browser.h"
#include "screens/files/paths.h"
#include "screens/printing/printer_setup.h"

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
void highlightActiveEntry(Screen& s, FileBrowser& b, const AppSettings& settings) {
    int index = 1;
    for (int n = 1; n <= b.count; ++n)
        if (b.entries[n] == settings.printerFile) {
            index = n;
            break;
        }
    if (index > EntriesPerPage) {
        // Only page 2 shows it: redraw the list there.
        b.page = 2;
        clearListArea(s);
        showFilePage(s, b, ListingKind::AfterDeletion);
    }
    const int onPage = (index - 1) % EntriesPerPage;
    b.highlightRow = PanelListRow + onPage % EntriesPerColumn;
    b.highlightColumn = onPage / EntriesPerColumn + 1;
}

// Writes the settings file with the active name. A write-protected disk shows
// its notice: any key tries again, Esc gives up. Returns false when the user
// gave up.
Task<bool> storeSettings(Ui ui) {
    for (;;) {
        int failedCode = 0;
        try {
            writeSettings(ui.dos, ui.paths, ui.settings);
        } catch (const DosError& e) {
            failedCode = e.code;
        }
        if (failedCode == 0) co_return true;
        const ErrorOutcome handled =
            co_await handleError(ui, failedCode, FailedOp::WriteSettingsAfterChoice);
        if (handled == ErrorOutcome::Cancelled) co_return false;
    }
}

// A picked definition that cannot be used: the message on row 24, one key.
// The profile in force stays active.
Task<void> showUnusableDefinition(Screen& s, std::string padded, std::string reason) {
    blankRow(s, 24, Red);
    s.writeAt(24, 11, "File  " + padded + reason, Red, Black);
    s.writeAt(24, 51, "Any Key to Continue", DarkGrey, Black);
    s.errorTone();
    co_await s.nextKey();
    blankRow(s, 24, LightBlue);
}

// Makes `chosen` the active definition: the settings file first, so that a
// definition that cannot be read is still the one named at the next start
// (start-up then reports it); then the load. Returns false when the settings
// file could not be written and the user gave up.
Task<bool> choosePrinter(Ui ui, PrinterProfile& profile, std::string chosen) {
    const std::string previous = ui.settings.printerFile;
    ui.settings.printerFile = chosen;
    const bool stored = co_await storeSettings(ui);
    if (!stored) {
        // The settings file still names the previous printer, which stays.
        ui.settings.printerFile = previous;
        co_return false;
    }
    std::string reason;
    try {
        loadPrinterDefinition(ui.dos, ui.paths, ui.settings, profile);
        co_return true;
    } catch (const DamagedDefinition&) {
        reason = "  Is Damaged";
    } catch (const DosError& e) {
        reason = e.code == ErrorCodes::FileNotFound ? "  Not Found" : "  Cannot be Read";
    }
    // The printer in force stays, and the settings file names it again.
    co_await showUnusableDefinition(ui.screen, chosen, reason);
    ui.settings.printerFile = previous;
    co_await storeSettings(ui);
    co_return true;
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

void drawPrinterPanel(Screen& s, const PrinterProfile& profile) {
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

Task<void> selectPrinter(FilesUi f, PrinterProfile& profile) {
    Screen& s = f.ui.screen;
    PathState& paths = f.ui.paths;
    FileBrowser& b = f.browser;

    // The list switches to the start-up directory, where the definitions live.
    blankRow(s, 12, Cyan);
    const std::string formsPath = paths.currentPath;
    const std::string formsSeparator = paths.separator;
    const BrowserMode formsMode = b.mode;
    paths.currentPath = paths.startupPath;
    paths.separator = paths.startupSeparator;
    b.mode = BrowserMode::Printers;

    co_await validatePath(f.ui, b, PathPlace::PrinterSelection);
    listFiles(f.fileList(), ListingKind::Fresh);
    highlightActiveEntry(s, b, f.ui.settings);

    for (;;) {
        drawPrinterPanel(s, profile);
        std::optional<ChosenFile> chosen = co_await chooseFile(f, {false, false});
        if (!chosen) break;
        if (chosen->cellText == f.ui.settings.printerFile) continue;
        const bool changed = co_await choosePrinter(f.ui, profile, chosen->cellText);
        if (!changed) break;  // the settings could not be written
    }

    // Back to the forms list of the forms path.
    paths.currentPath = formsPath;
    paths.separator = formsSeparator;
    b.mode = formsMode;
    blankRow(s, 12, Cyan);
    clearListArea(s);
    drawAltBar(s, b);
    listFiles(f.fileList(), ListingKind::Fresh);
}

}  // namespace kestra
