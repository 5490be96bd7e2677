// Loading the printer definition the settings name.
#include "screens/printing/printer_setup.h"

#include <utility>

#include "models/print/printer_definition.h"
#include "models/print/settings_file.h"

namespace kestra {

namespace {

// Makes `loaded` the active profile; the print direction chosen in the print
// dialog survives a change of printer.
void installPrinterProfile(PrintingContext& pc, PrinterProfile loaded) {
    loaded.unidirectional = pc.printerProfile.unidirectional;
    pc.printerProfile = std::move(loaded);
}

}  // namespace

void loadPrinterDefinition(PrintingContext& pc) {
    installPrinterProfile(
        pc, readNamedDefinition(pc.dos, pc.paths.startupFile(""), pc.settings.printerFile));
}

void writeSettings(UiContext& ui) {
    writeSettingsFile(ui.dos, ui.paths.startupFile(SettingsFileName), ui.settings.printerFile);
}

Task<void> showDamagedDefinitionNotice(PrintingContext& pc) {
    Screen& s = pc.screen;
    s.setColours(Colour::Red, Colour::Black);
    s.clearPage();
    const std::string line = "File  " + pc.settings.printerFile + "  Is Damaged";
    const int col = (ScreenCols - static_cast<int>(line.size())) / 2 + 1;
    s.writeAt(10, col < 1 ? 1 : col, line, Colour::Red, Colour::Black);
    s.writeAt(12, 27, "Defaulting to PLAIN PRINTER");
    s.writeAt(24, 31, "Any Key to Continue", Colour::DarkGrey, Colour::Black);
    s.alertBeep();
    co_await s.nextKey();
    pc.settings.printerFile = PlainPrinterFile;
    installPrinterProfile(pc, plainPrinterProfile());
}

}  // namespace kestra
