// The form width dialog.
#include "screens/editor/width_dialog.h"

#include <string>

#include "screens/dialogs/help_viewer.h"

namespace kestra {

namespace {

// Where the choices stand: choice n on row 4 + n, columns 64 to 68.
constexpr int ChoiceColumn = 64;
constexpr int ChoiceWidth = 5;

// Draws all the choices each time, so the one highlighted before loses its highlight. Labels are
// padded to five cells, " 80  " like " 110 ", which keeps the bar equally long for each width.
void drawChoices(Screen& s, const FormDocument& doc) {
    for (int choice = 1; choice <= static_cast<int>(FormWidths.size()); ++choice) {
        std::string label = " " + std::to_string(FormWidths[choice - 1]);
        label.resize(ChoiceWidth, ' ');
        const bool current = choice == doc.widthChoice;
        s.writeAt(4 + choice, ChoiceColumn, label, current ? 7 : 9, current ? 1 : 0);
    }
}

// The choice a click on (row, col) stands on, or 0.
int choiceAt(int row, int col) {
    // Row 5 gives choice 1 and row 8 choice 4; rows outside the list fall out of the range checked
    // next.
    const int choice = row - 4;
    const bool onChoice = choice >= 1 && choice <= static_cast<int>(FormWidths.size()) &&
                          col >= ChoiceColumn && col < ChoiceColumn + ChoiceWidth;
    return onChoice ? choice : 0;
}

// Both ends are included, so columns 60 to 72 take 13 blanks. It paints in the colours set
// beforehand.
void blank(Screen& s, int top, int bottom, int left, int right) {
    for (int row = top; row <= bottom; ++row)
        s.writeAt(row, left, std::string(static_cast<size_t>(right - left + 1), ' '));
}

}  // namespace

// The task keeps references to the form and the style while it waits for input, so both must
// outlive it.
Task<WidthDialogResult> widthDialog(Ui ui, FormDocument& doc, const CurrentStyle& style,
                                    bool fromEditor) {
    Screen& s = ui.screen;
    s.setCursorVisible(false);
    if (fromEditor) {
        s.setColours(Colour::Black, Colour::Red);
        // The black area painted inside this red one leaves a frame one row high and two columns
        // wide.
        blank(s, 2, 9, 60, 72);
        s.setColours(Keep, Colour::Black);
        blank(s, 3, 8, 62, 70);
    }
    s.writeAt(3, 63, "Columns", Colour::Green, Colour::Black);
    drawChoices(s, doc);

    WidthDialogResult result = WidthDialogResult::Cancelled;
    for (;;) {
        const Screen::Input input = co_await s.nextInput();
        if (input.isMouse) {
            // A click on a choice takes it, as the arrows and Enter would.
            const int choice = input.pressed() ? choiceAt(input.mouse.row, input.mouse.col) : 0;
            // A release or a click beside the choices changes nothing, and the dialog goes on
            // waiting.
            if (choice == 0) continue;
            doc.setWidth(choice);
            drawChoices(s, doc);
            result = WidthDialogResult::Accepted;
            break;
        }
        const KeyCode& key = input.key;
        if (key.isPlain(Ascii::Enter)) {
            result = WidthDialogResult::Accepted;
            break;
        }
        // The result is still Cancelled here, as set before the loop.
        if (key.isPlain(Ascii::Esc)) break;
        if (key.isExtended(Scan::AltH)) {
            co_await showHelp(ui, HelpTopics::FormWidth);
            s.setCursorVisible(false);
        } else if (key.isExtended(Scan::Up) && doc.widthChoice > 1) {
            // No wrapping: Up on the first choice and Down on the fourth do nothing. The 4 below
            // has to match the number of entries in FormWidths.
            doc.setWidth(doc.widthChoice - 1);
            drawChoices(s, doc);
        } else if (key.isExtended(Scan::Down) && doc.widthChoice < 4) {
            doc.setWidth(doc.widthChoice + 1);
            drawChoices(s, doc);
        }
    }
    s.setColours(Keep, Colour::Black);
    // Covers the heading, columns 63 to 69, as well as the choices, but leaves the red frame
    // standing. The style's colours come back only afterwards, because this blanking needs the
    // black background.
    blank(s, 3, 8, 63, 69);
    s.setColours(style.fg, style.bg);
    co_return result;
}

}  // namespace kestra
