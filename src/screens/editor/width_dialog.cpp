// The form width dialog.
#include "screens/editor/width_dialog.h"

#include <string>

#include "screens/dialogs/help_viewer.h"

namespace kestra {

namespace {

void drawChoices(EditorContext& ec) {
    Screen& s = ec.screen;
    for (int choice = 1; choice <= static_cast<int>(FormWidths.size()); ++choice) {
        std::string label = " " + std::to_string(FormWidths[choice - 1]);
        label.resize(5, ' ');
        const bool current = choice == ec.doc.widthChoice;
        s.writeAt(4 + choice, 64, label, current ? 7 : 9, current ? 1 : 0);
    }
}

void blank(Screen& s, int top, int bottom, int left, int right) {
    for (int row = top; row <= bottom; ++row)
        s.writeAt(row, left, std::string(static_cast<size_t>(right - left + 1), ' '));
}

}  // namespace

Task<WidthDialogResult> widthDialog(EditorContext& ec, bool fromEditor) {
    Screen& s = ec.screen;
    s.setCursorVisible(false);
    if (fromEditor) {
        s.setColours(Colour::Black, Colour::Red);
        blank(s, 2, 9, 60, 72);
        s.setColours(Keep, Colour::Black);
        blank(s, 3, 8, 62, 70);
    }
    s.writeAt(3, 63, "Columns", Colour::Green, Colour::Black);
    drawChoices(ec);

    WidthDialogResult result = WidthDialogResult::Cancelled;
    for (;;) {
        const KeyCode key = co_await s.nextKey();
        if (key.isPlain(Ascii::Enter)) {
            result = WidthDialogResult::Accepted;
            break;
        }
        if (key.isPlain(Ascii::Esc)) break;
        if (key.isExtended(Scan::AltH)) {
            co_await showHelp(ec, HelpTopics::FormWidth);
            s.setCursorVisible(false);
        } else if (key.isExtended(Scan::Up) && ec.doc.widthChoice > 1) {
            ec.doc.setWidth(ec.doc.widthChoice - 1);
            drawChoices(ec);
        } else if (key.isExtended(Scan::Down) && ec.doc.widthChoice < 4) {
            ec.doc.setWidth(ec.doc.widthChoice + 1);
            drawChoices(ec);
        }
    }
    s.setColours(Keep, Colour::Black);
    blank(s, 3, 8, 63, 69);
    s.setColours(ec.editor.style.fg, ec.editor.style.bg);
    co_return result;
}

}  // namespace kestra
