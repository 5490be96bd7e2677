// The prompt catalogue and the status line of the editor screen.
#include "screens/editor/prompts.h"

#include <string>

#include "screens/editor/character_sets.h"

namespace kestra {

namespace {

// These codes lie above 127, where a signed char is negative. The cast lets them go into strings;
// greySeparator casts back to uint8_t so that putCell gets 223.
constexpr char Block = static_cast<char>(219);     // full block
constexpr char LeftHalf = static_cast<char>(221);  // left half block, prompt separator
constexpr char GreyBar = static_cast<char>(223);   // upper half block

// Leaves the cursor at the editor's position in the current style's colours.
void restoreEditorCursor(EditorView view) {
    Screen& s = view.screen;
    s.moveCursor(view.editor.curRow, view.editor.curCol);
    s.setColours(view.editor.style.fg, view.editor.style.bg);
}

// Draws a prompt alike on the shadow page and the editor page, then leaves
// the editor page active and visible with the cursor at the editor's
// position.
void promptOnBothPages(EditorView view, void (*draw)(EditorView)) {
    Screen& s = view.screen;
    // `draw` runs twice from the same state, so it must not change anything that its second run
    // reads, or the two pages would differ.
    s.setPages(ScreenPage::Shadow);
    draw(view);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    draw(view);
    restoreEditorCursor(view);
}

// The function-key character set on rows 24 and 25, columns 16 to 37.
void drawCharacterSet(EditorView view) {
    Screen& s = view.screen;
    // The heading is 22 characters wide and fills columns 16 to 37, just inside the separators at
    // 15 and 38. Below it the leading blank puts the first character at column 17, under the 1.
    s.writeAt(24, 16, " 1 2 3 4 5 6 7 8 9 10 ", Colour::Black, Colour::Brown);
    s.writeAt(25, 16, " ", Keep, Colour::Black);
    // Codes below 28 the selected printer cannot print are greyed out.
    const int low = view.printerProfile.glyphLow, high = view.printerProfile.glyphHigh;
    // charSetNumber counts from 1, so it must be at least 1 here; 0 would index before the table.
    const auto& codes = CharacterSetTable[view.editor.tools.charSetNumber - 1];
    for (size_t i = 0; i < codes.size(); ++i) {
        int code = codes[i];
        int fg = Colour::Cyan;
        if (i == codes.size() - 1 && code == 0) {
            // The tenth key of set 2 types 27 (the left arrow) for code 0.
            code = 27;
            fg = high == 27 ? Colour::Cyan : Colour::DarkGrey;
        } else if (code < 28 && (code < low || code > high)) {
            // With glyphLow 3 and glyphHigh 6, code 5 stays cyan and code 7 turns grey. Codes from
            // 28 up stay cyan whatever the range.
            fg = Colour::DarkGrey;
        }
        s.setColours(fg, Colour::Black);
        // The character and its blank take two cells, which keeps it in step with the digits
        // above.
        s.writeText(std::string(1, static_cast<char>(code)) + " ");
    }
    s.writeText(" ");
}

// The status bar layout on the active page, without the position.
void drawStatusBar(EditorView view) {
    Screen& s = view.screen;
    const int mode = modeColour(view);
    // These three separators belong to both layouts of the bar; the one at column 24 is drawn only
    // when the mode and width are shown, since the character set runs across it.
    for (int col : {15, 38, 70}) {
        s.writeAt(24, col, std::string(1, Block), Colour::DarkGrey, Colour::Black);
        s.writeAt(25, col, std::string(1, Block), Colour::DarkGrey, Colour::Black);
    }
    s.writeAt(25, 1, printField(view.doc.title, 14), mode, Colour::Black);
    if (view.editor.tools.charSetShown) {
        drawCharacterSet(view);
    } else {
        s.writeAt(24, 24, std::string(1, Block), Colour::DarkGrey, Colour::Black);
        s.writeAt(25, 24, std::string(1, Block), Colour::DarkGrey, Colour::Black);
        // Both mode tags are 8 characters long, so they fill columns 16 to 23 up to the separator
        // at 24. The width and " Columns " then take 4 and 9 more, columns 25 to 37.
        s.writeAt(25, 16, modeTag(view), mode, Colour::Black);
        s.moveCursor(25, 25);
        s.setColours(Colour::Cyan, Colour::Black);
        s.writeFormatted(" ###", {view.doc.width});
        s.setColours(Colour::LightBlue, Colour::Black);
        s.writeText(" Columns ");
    }
    s.setCursorVisible(false);
    s.moveCursor(25, 39);
    s.setColours(Keep, Colour::Black);
    // Columns 39 to 69 are blanked before the style name is written, so a short name leaves no
    // tail of a longer one behind.
    s.writeText(std::string(31, ' '));
    s.writeAt(25, 41, view.editor.style.name, view.editor.style.fg, view.editor.style.bg);
}

// The shadow page is drawn while the editor page stays visible, then the editor page itself.
// showPosition comes last because drawStatusBar leaves out columns 71 to 80; it also puts the
// cursor and colours back.
void statusBar(EditorView view) {
    Screen& s = view.screen;
    s.setCursorVisible(false);
    s.setPages(ScreenPage::Shadow, ScreenPage::Editor);
    drawStatusBar(view);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    drawStatusBar(view);
    showPosition(view);
}

// Fill has no name here and gives an empty string; showPrompt sends it to fillPrompt instead.
const char* areaOperationName(AreaOperation op) {
    switch (op) {
        case AreaOperation::Move:
            return " MOVE ";
        case AreaOperation::Copy:
            return " COPY ";
        case AreaOperation::Erase:
            return " ERASE ";
        default:
            return "";
    }
}

// Draws nothing in a phase other than Highlighting or PlacingTarget, so row 25 then keeps its
// former text.
void drawAreaPrompt(EditorView view) {
    Screen& s = view.screen;
    const AreaSelection& area = view.editor.area;
    const std::string sep(1, LeftHalf);
    if (area.phase == AreaPhase::Highlighting) {
        s.writeAt(25, 1, areaOperationName(area.operation), Colour::LightGreen, Colour::Red);
        s.setColours(Colour::Black, Colour::Brown);
        // The two texts differ in length to make up for the names: " ERASE " is 7 wide and its
        // text 30, " MOVE " and " COPY " are 6 and theirs 31. Either way the separator falls on
        // column 38 and the prompt ends at 69.
        s.writeText(area.operation == AreaOperation::Erase ? "   Highlight Area to Erase    "
                                                           : "     Highlight Source Area     ");
        s.writeText(sep);
        s.setColours(Colour::LightGreen, Colour::Brown);
        s.writeText("      End  ");
        s.setColours(Colour::Black, Colour::Brown);
        s.writeText("When Finished");
        s.writeText(std::string(7, ' '));
    } else if (area.phase == AreaPhase::PlacingTarget) {
        // Starts at column 7 so that the " MOVE " or " COPY " drawn in columns 1 to 6 while
        // highlighting stays on screen. A change to those names' width must be matched here.
        s.writeAt(25, 7, " Locate Top Left of Target ", Colour::Black, Colour::Brown);
        s.writeText(sep + " Press");
        s.setColours(Colour::LightGreen, Colour::Brown);
        s.writeText(" Insert ");
        s.setColours(Colour::Black, Colour::Brown);
        s.writeText(sep);
        s.setColours(Colour::LightGreen, Colour::Brown);
        s.writeText(" End");
        s.setColours(Colour::Black, Colour::Brown);
        s.writeText(" When Finished  ");
    }
}

void areaPrompt(EditorView view) {
    promptOnBothPages(view, drawAreaPrompt);
}

// The current character between two blanks on background 0.
void writeCurrentChar(EditorView view) {
    // Takes three cells. It leaves its own colours set, so the callers set theirs again before
    // writing on.
    Screen& s = view.screen;
    s.setColours(Keep, Colour::Black);
    s.writeText(" ");
    s.setColours(view.editor.style.fg, view.editor.style.bg);
    s.writeText(std::string(1, static_cast<char>(view.editor.currentChar.ch)));
    s.setColours(Keep, Colour::Black);
    s.writeText(" ");
}

void drawLineToolPrompt(EditorView view) {
    Screen& s = view.screen;
    const ToolDisplay& t = view.editor.tools;
    const std::string sep(1, LeftHalf);
    if (view.editor.duplicateMode) {
        s.writeAt(25, 1, " DUPLICATE  ", Colour::LightGreen, Colour::Red);
        s.setColours(Colour::Black, Colour::Brown);
        s.writeText("  Character ");
        writeCurrentChar(view);
        s.setColours(Colour::Black, Colour::Brown);
        s.writeText(" ");
    } else {
        s.writeAt(25, 1, " DRAW LINES ", Colour::LightGreen, Colour::Red);
        s.setColours(Colour::LightCyan, Colour::Brown);
        s.writeText(std::string("  ") + t.line.label());
        s.setColours(Colour::Black, Colour::Brown);
        s.writeText("  Lines ");
    }
    // Placed at a fixed column because the first part varies. The duplicate text ends exactly at
    // column 28; the line text takes 22 columns plus the label, so a label longer than six
    // characters would lose its end here.
    s.writeAt(25, 29, sep + " E - ", Colour::Black, Colour::Brown);
    s.setColours(t.eraseLit ? Colour::Yellow : Colour::Black, Colour::Brown);
    s.writeText("Erase ");
    s.setColours(Colour::Black, Colour::Brown);
    s.writeText(sep + " P - ");
    s.setColours(t.pauseLit ? Colour::Yellow : Colour::Black, Colour::Brown);
    s.writeText("Pause ");
    s.setColours(Colour::Black, Colour::Brown);
    s.writeText(sep + "  R - Resume    ");
}

// Does not use promptOnBothPages, because the cursor is to stay on row 25 just after the prompt
// instead of returning to the form. The colours also stay as the prompt left them, so a caller
// going back to the form must restore both.
void lineToolPrompt(EditorView view) {
    Screen& s = view.screen;
    s.setPages(ScreenPage::Shadow);
    drawLineToolPrompt(view);
    const int col = s.cursorColumn();
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    drawLineToolPrompt(view);
    s.moveCursor(25, col);
}

void drawFillPrompt(EditorView view) {
    Screen& s = view.screen;
    const std::string sep(1, LeftHalf);
    s.writeAt(25, 1, " FILL AREA ", Colour::LightGreen, Colour::Red);
    s.setColours(Colour::Black, Colour::Brown);
    s.writeText(" Character ");
    writeCurrentChar(view);
    s.setColours(Colour::Black, Colour::Brown);
    // The pieces add up to 69 columns: 11 for the tag, 11 for " Character ", 3 for the sample, 40
    // here and 4 for "End ". Lengthening one would run over the separator at 70.
    s.writeText("  " + sep + " Highlight Area to Fill " + sep + " Then Press ");
    s.setColours(Colour::LightGreen, Colour::Brown);
    s.writeText("End ");
}

void fillPrompt(EditorView view) {
    promptOnBothPages(view, drawFillPrompt);
}

void greyBarSegment(EditorView view) {
    Screen& s = view.screen;
    ToolDisplay& t = view.editor.tools;
    // The bar is 22 characters wide unless greyBarExtra widens it. The extra must not go below
    // -22, as the sum is turned into an unsigned length.
    const std::string bar(static_cast<size_t>(22 + t.greyBarExtra), GreyBar);
    s.setCursorVisible(false);
    // This first write goes to the page already active, so the editor page must be active on
    // entry; the shadow page is selected only afterwards.
    s.writeAt(24, t.greyBarStart, bar, Colour::DarkGrey, Colour::Black);
    s.setPages(ScreenPage::Shadow);
    s.writeAt(24, t.greyBarStart, bar, Colour::DarkGrey, Colour::Black);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    // The extra width counts for one drawing only, while greyBarStart is kept for the next.
    t.greyBarExtra = 0;
}

void drawGridPrompt(EditorView view) {
    Screen& s = view.screen;
    const std::string sep(1, LeftHalf);
    s.writeAt(25, 1, " DRAW GRID ", Colour::LightGreen, Colour::Red);
    s.setColours(Colour::LightGreen, Colour::Brown);
    // The whole prompt takes 63 columns plus the label, so a six-character label brings it to
    // column 69 and a longer one would reach the separator.
    s.writeText(std::string("  ") + view.editor.tools.line.label());
    s.setColours(Colour::Black, Colour::Brown);
    s.writeText("  Lines " + sep + " Define Coordinates " + sep + " ");
    s.setColours(Colour::LightGreen, Colour::Brown);
    s.writeText("End");
    s.setColours(Colour::Black, Colour::Brown);
    s.writeText("  When Finished ");
}

void gridPrompt(EditorView view) {
    // The grid prompt writes row 25 only, so the status bar's separators on row 24 have to be
    // covered separately.
    showToolGreyBar(view);
    promptOnBothPages(view, drawGridPrompt);
}

// putCell names its page, so both pages are filled without switching. The last step makes the work
// page both active and visible, which need not be the page that was active before.
void greySeparator(EditorView view) {
    Screen& s = view.screen;
    s.setCursorVisible(false);
    for (int page : {ScreenPage::Shadow, ScreenPage::Editor})
        for (int col = 1; col <= ScreenCols; ++col)
            s.putCell(page, 24, col, static_cast<uint8_t>(GreyBar),
                      attributeFor(Colour::DarkGrey, Colour::Black));
    s.setPages(view.workPage, view.workPage);
}

// Drawn on the active page alone and without waiting for a key; refuseDoubleWidth adds the wait.
void doubleWidthRefusal(EditorView view) {
    Screen& s = view.screen;
    s.errorTone();
    s.writeAt(25, 1, printField(view.editor.tools.refusalTool, 10), Colour::LightCyan, Colour::Red);
    s.setColours(Colour::Black, Colour::Red);
    s.writeText("   Not Allowed With  DOUBLE WIDTH      ");
    s.writeText("Any Key to Continue");
    // The refusal also ends the tool: both flags are cleared as it is drawn, before a key arrives.
    view.editor.duplicateMode = false;
    view.editor.fillActive = false;
}

void drawSetTabsPrompt(EditorView view) {
    Screen& s = view.screen;
    s.writeAt(25, 1, " SET TABS ", Colour::LightGreen, Colour::Red);
    s.setColours(Colour::Black, Colour::Brown);
    s.writeText("  Any Letter Key to Set or Clear  " + std::string(1, LeftHalf) +
                "  Ctrl-Z  Clear All     ");
    // The separators at column 70 are written here too, so this prompt does not depend on a status
    // bar having drawn them.
    s.writeAt(24, 70, std::string(1, Block), Colour::DarkGrey, Colour::Black);
    s.writeAt(25, 70, std::string(1, Block), Colour::DarkGrey, Colour::Black);
}

void setTabsPrompt(EditorView view) {
    promptOnBothPages(view, drawSetTabsPrompt);
    // The cursor marks the cell whose tab stop a key will change, so it is shown once both pages
    // are drawn and it is back in the form.
    view.screen.setCursorVisible(true);
}

// Writes in the colours the caller has set. The text is 10 characters wide and fills columns 71 to
// 80.
void writePosition(EditorView view) {
    Screen& s = view.screen;
    s.moveCursor(25, 71);
    s.writeFormatted(" ###  ### ", {view.editor.formRow(), view.editor.formCol()});
}

}  // namespace

void showToolGreyBar(EditorView view) {
    // Both values must be set before the call, since greyBarSegment reads them and then clears the
    // extra. 22 + 2 characters from column 15 reach column 38, covering the separators at 15, 24
    // and 38.
    view.editor.tools.greyBarStart = 15;
    view.editor.tools.greyBarExtra = 2;
    greyBarSegment(view);
}

int modeColour(EditorView view) {
    return view.formMode == FormMode::FillIn ? Colour::LightBlue : Colour::LightRed;
}

const char* modeTag(EditorView view) {
    return view.formMode == FormMode::FillIn ? "Fill In " : " MASTER ";
}

void showPosition(EditorView view) {
    Screen& s = view.screen;
    EditorState& e = view.editor;
    s.setCursorVisible(false);
    s.setColours(Colour::Cyan, Colour::Black);
    // The corrected column is stored in the editor state, before either page is written, so the
    // number shown and the cursor placed at the end agree.
    if (e.curCol > ScreenCols) e.curCol = ScreenCols;
    if (e.curCol < 1) e.curCol = 1;
    s.setPages(ScreenPage::Shadow, ScreenPage::Editor);
    writePosition(view);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    writePosition(view);
    restoreEditorCursor(view);
}

void showPositionHere(EditorView view) {
    // Always cyan, like showPosition, so that a redraw of either page leaves
    // the two pages alike.
    Screen& s = view.screen;
    const int fg = s.foreground(), bg = s.background();
    s.setColours(Colour::Cyan, Colour::Black);
    writePosition(view);
    s.setColours(fg, bg);
}

void showPrompt(EditorView view, PromptId id) {
    EditorState& e = view.editor;
    switch (id) {
        case PromptId::CurrentBar:
            // The order matters: grid mode wins over an area, and Fill is tested before the other
            // area operations because areaPrompt has no name or text of its own for it.
            if (e.gridMode)
                gridPrompt(view);
            else if (e.areaActive() && e.area.operation == AreaOperation::Fill)
                fillPrompt(view);
            else if (e.areaActive())
                areaPrompt(view);
            else
                statusBar(view);
            break;
        case PromptId::StatusBar:
            statusBar(view);
            break;
        case PromptId::StatusBarHere:
            drawStatusBar(view);
            // Although the bar goes to the active page alone, showPosition writes both pages and
            // leaves the editor page active and visible.
            showPosition(view);
            break;
        case PromptId::AreaSelection:
            areaPrompt(view);
            break;
        case PromptId::LineToolWithBar:
            showToolGreyBar(view);
            // When duplicating in a double-width style only the grey bar is drawn, and row 25
            // keeps what it showed.
            if (!(e.duplicateMode && e.style.doubleWidthFamily())) lineToolPrompt(view);
            break;
        case PromptId::LineTool:
            lineToolPrompt(view);
            break;
        case PromptId::FillArea:
            fillPrompt(view);
            break;
        case PromptId::DrawGrid:
            gridPrompt(view);
            break;
        case PromptId::GreySeparator:
            greySeparator(view);
            break;
        case PromptId::GreyBarSegment:
            greyBarSegment(view);
            break;
        case PromptId::DoubleWidthRefusal:
            doubleWidthRefusal(view);
            break;
        case PromptId::SetTabs:
            setTabsPrompt(view);
            break;
    }
    // Also clears an extra width that the chosen layout did not use, so it cannot widen a later
    // bar. A caller wanting a wider segment must set it just before asking for GreyBarSegment.
    e.tools.greyBarExtra = 0;
}

Task<void> refuseDoubleWidth(EditorView view) {
    showPrompt(view, PromptId::DoubleWidthRefusal);
    // The key only dismisses the message and is dropped. Row 25 still shows the refusal
    // afterwards, so the caller has to draw the next prompt.
    co_await view.screen.nextKey();
}

void showPleaseWait(EditorView view) {
    Screen& s = view.screen;
    s.setCursorVisible(false);
    s.moveCursor(25, 1);
    // The blanks take the colours in force on entry, and the message keeps that background. It
    // fills columns 35 to 65 of the active page; the cursor stays hidden on row 25 until a caller
    // moves it back.
    s.writeText(std::string(34, ' '));
    s.setColours(Colour::Cyan + BlinkingColour, s.background());
    s.writeText(printField("Please Wait", 31));
    s.setColours(view.editor.style.fg, view.editor.style.bg);
}

}  // namespace kestra
