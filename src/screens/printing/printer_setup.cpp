// Loading the printer definition the settings name.
#include "screens/printing/printer_setup.h"

#include <utility>

#include "models/print/printer_definition.h"
#include "models/print/settings_file.h"

namespace kestra {

namespace {

// Makes `loaded` the active profile; the print direction chosen in the print
// dialog survives a change of printer.
void installPrinterProfile(PrinterProfile& active, PrinterProfile loaded) {
    // Copied before the move below, which would otherwise replace the user's flag with the one
    // that came with the definition.
    loaded.unidirectional = active.unidirectional;
    active = std::move(loaded);
}

}  // namespace

void loadPrinterDefinition(const DosFileSystem& dos, const PathState& paths,
                           const AppSettings& settings, PrinterProfile& profile) {
    // The definition is read while the arguments are evaluated, so an exception leaves before the
    // install begins and `profile` keeps its old contents.
    installPrinterProfile(profile,
                          readNamedDefinition(dos, paths.startupFile(""), settings.printerFile));
}

void writeSettings(DosFileSystem& dos, const PathState& paths, const AppSettings& settings) {
    writeSettingsFile(dos, paths.startupFile(SettingsFileName), settings.printerFile);
}

Task<void> showDamagedDefinitionNotice(Screen& s, AppSettings& settings, PrinterProfile& profile) {
    s.setColours(Colour::Red, Colour::Black);
    s.clearPage();
    const std::string line = "File  " + settings.printerFile + "  Is Damaged";
    // Centres the line in 1-based columns: a 12-character name makes a line of 30, so on 80
    // columns it starts at (80 - 30) / 2 + 1 = 26. From 82 characters on the result drops below 1,
    // and the next line raises it to 1.
    const int col = (ScreenCols - static_cast<int>(line.size())) / 2 + 1;
    s.writeAt(10, col < 1 ? 1 : col, line, Colour::Red, Colour::Black);
    s.writeAt(12, 27, "Defaulting to PLAIN PRINTER");
    s.writeAt(24, 31, "Any Key to Continue", Colour::DarkGrey, Colour::Black);
    s.alertBeep();
    co_await s.nextKey();
    settings.printerFile = PlainPrinterFile;
    installPrinterProfile(profile, plainPrinterProfile());
}

}  // namespace kestra
