// The print options dialog on row 25.
#include "screens/printing/print_options.h"

#include <string>

#include "models/print/print_choices.h"
#include "screens/dialogs/help_viewer.h"

namespace kestra {

namespace {

using namespace Colour;

constexpr int Row = 25;
constexpr int DialogColumn = 15;
constexpr int DirectionColumn = 53;  // "Uni" or " Bi", after the blank of column 52
constexpr int PitchColumn = 72;

// Code page 437 characters of the line.
constexpr char LeftHalfBlock = '\xDD';
constexpr char ArrowUp = '\x18', ArrowDown = '\x19', ArrowRight = '\x1A', ArrowLeft = '\x1B';

constexpr const char* PrintingLine = "            PRINTING             ";

std::string directionWord(const PrinterProfile& p) {
    return p.unidirectional ? "Uni" : " Bi";
}

// The two choices, rewritten after each key that changes one.
void drawChoices(Screen& s, const PrinterProfile& p) {
    s.writeAt(Row, DirectionColumn, directionWord(p), LightCyan, Brown);
    s.writeAt(Row, PitchColumn, p.pitchLabel, LightCyan, Brown);
}

void drawDialog(Screen& s, const PrinterProfile& p) {
    s.writeAt(Row, DialogColumn, " PRINT ", LightCyan, Magenta);
    s.setColours(Black, Brown);
    s.writeText(std::string(1, LeftHalfBlock) + " Cursor Keys Change Mode " + LeftHalfBlock + " " +
                ArrowLeft + ArrowRight);
    s.setColours(LightCyan, Brown);
    s.writeText(" " + directionWord(p));
    s.setColours(Black, Brown);
    s.writeText(std::string("-Directional ") + LeftHalfBlock + ArrowUp + ArrowDown);
    s.setColours(LightCyan, Brown);
    s.writeText(p.pitchLabel);
    s.setColours(Black, Brown);
    s.writeText(" CPI");
}

}  // namespace

Task<PrintChoice> printOptions(PrintingContext& pc) {
    Screen& s = pc.screen;
    PrinterProfile& profile = pc.printerProfile;
    drawDialog(s, profile);
    for (;;) {
        const KeyCode key = co_await s.nextKey();
        if (key.extended()) {
            switch (key.code) {
                case Scan::Left:
                case Scan::Right:
                    toggleDirection(profile);
                    break;
                case Scan::Up:
                case Scan::Down:
                    nextPitchStep(profile);
                    break;
                case Scan::AltH:
                    co_await showHelp(pc, HelpTopics::PrintOptions);
                    continue;
                default:
                    continue;
            }
            drawChoices(s, profile);
            continue;
        }
        if (key.code == Ascii::Enter || key.code == 'P' || key.code == 'p') {
            s.writeAt(Row, DialogColumn, PrintingLine, LightCyan + BlinkingColour, Magenta);
            co_return PrintChoice::Confirmed;
        }
        if (key.code == Ascii::Esc) co_return PrintChoice::Cancelled;
    }
}

}  // namespace kestra
