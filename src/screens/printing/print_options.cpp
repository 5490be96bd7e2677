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
// drawDialog reaches this column and the pitch's by writing on from column 15, while drawChoices
// jumps to them. A change to the length of any text before them must be matched here and in the
// click ranges.
constexpr int DirectionColumn = 53;  // "Uni" or " Bi", after the blank of column 52
constexpr int PitchColumn = 72;

// Code page 437 characters of the line.
constexpr char LeftHalfBlock = '\xDD';
constexpr char ArrowUp = '\x18', ArrowDown = '\x19', ArrowRight = '\x1A', ArrowLeft = '\x1B';

// 33 characters, so it covers columns 15 to 47 and leaves the direction and pitch to its right
// readable.
constexpr const char* PrintingLine = "            PRINTING             ";

// The parts of the line a click acts on: " PRINT " confirms as Enter does,
// the direction (its arrows to "-Directional ") toggles it as Left or Right
// does, the pitch (its arrows to " CPI") steps it as Up or Down does.
constexpr int PrintFirst = DialogColumn, PrintLast = DialogColumn + 6;
constexpr int DirectionFirst = 50, DirectionLast = 68;
// Column 69, the half block between the two ranges, belongs to neither, so a click there does
// nothing.
constexpr int PitchFirst = 70, PitchLast = 79;

enum class LineClick { Nothing, Print, Direction, Pitch };

LineClick clickAt(const Screen::Input& in) {
    // Only a press on the dialog's row counts; other mouse input gives Nothing, which the loop
    // skips.
    if (!in.pressed() || in.mouse.row != Row) return LineClick::Nothing;
    const int c = in.mouse.col;
    if (c >= PrintFirst && c <= PrintLast) return LineClick::Print;
    if (c >= DirectionFirst && c <= DirectionLast) return LineClick::Direction;
    if (c >= PitchFirst && c <= PitchLast) return LineClick::Pitch;
    return LineClick::Nothing;
}

std::string directionWord(const PrinterProfile& p) {
    // Both words are three columns wide, so either one fully overwrites the other.
    return p.unidirectional ? "Uni" : " Bi";
}

// The two choices, rewritten after each key that changes one.
void drawChoices(Screen& s, const PrinterProfile& p) {
    s.writeAt(Row, DirectionColumn, directionWord(p), LightCyan, Brown);
    s.writeAt(Row, PitchColumn, p.pitchLabel, LightCyan, Brown);
}

// Each writeText goes on where the last write ended. " PRINT " takes columns 15 to 21, the hint
// with its blocks and arrows runs to 51, the blank and direction to 55, "-Directional " to 68, and
// the pitch label starts at 72.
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

// The profile is held by reference across the waits, so it must outlive the task. Changes go
// straight into it.
Task<PrintChoice> printOptions(Ui ui, PrinterProfile& profile) {
    Screen& s = ui.screen;
    drawDialog(s, profile);
    for (;;) {
        const Screen::Input input = co_await s.nextInput();
        KeyCode key = input.key;
        if (input.isMouse) {
            // A click is turned into the key it stands for and then takes the same path as a typed
            // key.
            switch (clickAt(input)) {
                case LineClick::Print:
                    key = KeyCode::plainKey(Ascii::Enter);
                    break;
                case LineClick::Direction:
                    key = KeyCode::extendedKey(Scan::Right);
                    break;
                case LineClick::Pitch:
                    key = KeyCode::extendedKey(Scan::Down);
                    break;
                case LineClick::Nothing:
                    continue;
            }
        }
        // Extended keys must be sorted out first: their scan codes overlap the plain characters.
        // Down is 80, the code of 'P', and would otherwise confirm the print.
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
                    co_await showHelp(ui, HelpTopics::PrintOptions);
                    continue;
                default:
                    continue;
            }
            drawChoices(s, profile);
            continue;
        }
        if (key.code == Ascii::Enter || key.code == 'P' || key.code == 'p') {
            // Drawn before returning, so the line is already in place when the caller starts the
            // job.
            s.writeAt(Row, DialogColumn, PrintingLine, LightCyan + BlinkingColour, Magenta);
            co_return PrintChoice::Confirmed;
        }
        // Cancelling stops the print but does not undo the direction or pitch chosen so far.
        if (key.code == Ascii::Esc) co_return PrintChoice::Cancelled;
    }
}

}  // namespace kestra
