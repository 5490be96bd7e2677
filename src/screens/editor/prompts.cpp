// The prompt catalogue and the status line of the editor screen.
#include "screens/editor/prompts.h"

#include <string>

#include "screens/editor/character_sets.h"

namespace kestra {

namespace {

constexpr char Block = static_cast<char>(219);     // full block
constexpr char LeftHalf = static_cast<char>(221);  // left half block, prompt separator
constexpr char GreyBar = static_cast<char>(223);   // upper half block

// Leaves the cursor at the editor's position in the current style's colours.
void restoreEditorCursor(EditorView ec) {
    Screen& s = ec.screen;
    s.moveCursor(ec.editor.curRow, ec.editor.curCol);
    s.setColours(ec.editor.style.fg, ec.editor.style.bg);
}

// Draws a prompt alike on the shadow page and the editor page, then leaves
// the editor page active and visible with the cursor at the editor's
// position.
void promptOnBothPages(EditorView ec, void (*draw)(EditorView)) {
    Screen& s = ec.screen;
    s.setPages(ScreenPage::Shadow);
    draw(ec);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    draw(ec);
    restoreEditorCursor(ec);
}

// The function-key character set on rows 24 and 25, columns 16 to 37.
void drawCharacterSet(EditorView ec) {
    Screen& s = ec.screen;
    s.writeAt(24, 16, " 1 2 3 4 5 6 7 8 9 10 ", Colour::Black, Colour::Brown);
    s.writeAt(25, 16, " ", Keep, Colour::Black);
    // Codes below 28 the selected printer cannot print are greyed out.
    const int low = ec.printerProfile.glyphLow, high = ec.printerProfile.glyphHigh;
    const auto& codes = CharacterSetTable[ec.editor.tools.charSetNumber - 1];
    for (size_t i = 0; i < codes.size(); ++i) {
        int code = codes[i];
        int fg = Colour::Cyan;
        if (i == codes.size() - 1 && code == 0) {
            // The tenth key of set 2 types 27 (the left arrow) for code 0.
            code = 27;
            fg = high == 27 ? Colour::Cyan : Colour::DarkGrey;
        } else if (code < 28 && (code < low || code > high)) {
            fg = Colour::DarkGrey;
        }
        s.setColours(fg, Colour::Black);
        s.writeText(std::string(1, static_cast<char>(code)) + " ");
    }
    s.writeText(" ");
}

// The status bar layout on the active page, without the position.
void drawStatusBar(EditorView ec) {
    Screen& s = ec.screen;
    const int mode = modeColour(ec);
    for (int col : {15, 38, 70}) {
        s.writeAt(24, col, std::string(1, Block), Colour::DarkGrey, Colour::Black);
        s.writeAt(25, col, std::string(1, Block), Colour::DarkGrey, Colour::Black);
    }
    s.writeAt(25, 1, printField(ec.doc.title, 14), mode, Colour::Black);
    if (ec.editor.tools.charSetShown) {
        drawCharacterSet(ec);
    } else {
        s.writeAt(24, 24, std::string(1, Block), Colour::DarkGrey, Colour::Black);
        s.writeAt(25, 24, std::string(1, Block), Colour::DarkGrey, Colour::Black);
        s.writeAt(25, 16, modeTag(ec), mode, Colour::Black);
        s.moveCursor(25, 25);
        s.setColours(Colour::Cyan, Colour::Black);
        s.writeFormatted(" ###", {ec.doc.width});
        s.setColours(Colour::LightBlue, Colour::Black);
        s.writeText(" Columns ");
    }
    s.setCursorVisible(false);
    s.moveCursor(25, 39);
    s.setColours(Keep, Colour::Black);
    s.writeText(std::string(31, ' '));
    s.writeAt(25, 41, ec.editor.style.name, ec.editor.style.fg, ec.editor.style.bg);
}

void statusBar(EditorView ec) {
    Screen& s = ec.screen;
    s.setCursorVisible(false);
    s.setPages(ScreenPage::Shadow, ScreenPage::Editor);
    drawStatusBar(ec);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    drawStatusBar(ec);
    showPosition(ec);
}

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

void drawAreaPrompt(EditorView ec) {
    Screen& s = ec.screen;
    const AreaSelection& area = ec.editor.area;
    const std::string sep(1, LeftHalf);
    if (area.phase == AreaPhase::Highlighting) {
        s.writeAt(25, 1, areaOperationName(area.operation), Colour::LightGreen, Colour::Red);
        s.setColours(Colour::Black, Colour::Brown);
        s.writeText(area.operation == AreaOperation::Erase ? "   Highlight Area to Erase    "
                                                           : "     Highlight Source Area     ");
        s.writeText(sep);
        s.setColours(Colour::LightGreen, Colour::Brown);
        s.writeText("      End  ");
        s.setColours(Colour::Black, Colour::Brown);
        s.writeText("When Finished");
        s.writeText(std::string(7, ' '));
    } else if (area.phase == AreaPhase::PlacingTarget) {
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

void areaPrompt(EditorView ec) {
    promptOnBothPages(ec, drawAreaPrompt);
}

// The current character between two blanks on background 0.
void writeCurrentChar(EditorView ec) {
    Screen& s = ec.screen;
    s.setColours(Keep, Colour::Black);
    s.writeText(" ");
    s.setColours(ec.editor.style.fg, ec.editor.style.bg);
    s.writeText(std::string(1, static_cast<char>(ec.editor.currentChar.ch)));
    s.setColours(Keep, Colour::Black);
    s.writeText(" ");
}

void drawLineToolPrompt(EditorView ec) {
    Screen& s = ec.screen;
    const ToolDisplay& t = ec.editor.tools;
    const std::string sep(1, LeftHalf);
    if (ec.editor.duplicateMode) {
        s.writeAt(25, 1, " DUPLICATE  ", Colour::LightGreen, Colour::Red);
        s.setColours(Colour::Black, Colour::Brown);
        s.writeText("  Character ");
        writeCurrentChar(ec);
        s.setColours(Colour::Black, Colour::Brown);
        s.writeText(" ");
    } else {
        s.writeAt(25, 1, " DRAW LINES ", Colour::LightGreen, Colour::Red);
        s.setColours(Colour::LightCyan, Colour::Brown);
        s.writeText(std::string("  ") + t.line.label());
        s.setColours(Colour::Black, Colour::Brown);
        s.writeText("  Lines ");
    }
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

void lineToolPrompt(EditorView ec) {
    Screen& s = ec.screen;
    s.setPages(ScreenPage::Shadow);
    drawLineToolPrompt(ec);
    const int col = s.cursorColumn();
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    drawLineToolPrompt(ec);
    s.moveCursor(25, col);
}

void drawFillPrompt(EditorView ec) {
    Screen& s = ec.screen;
    const std::string sep(1, LeftHalf);
    s.writeAt(25, 1, " FILL AREA ", Colour::LightGreen, Colour::Red);
    s.setColours(Colour::Black, Colour::Brown);
    s.writeText(" Character ");
    writeCurrentChar(ec);
    s.setColours(Colour::Black, Colour::Brown);
    s.writeText("  " + sep + " Highlight Area to Fill " + sep + " Then Press ");
    s.setColours(Colour::LightGreen, Colour::Brown);
    s.writeText("End ");
}

void fillPrompt(EditorView ec) {
    promptOnBothPages(ec, drawFillPrompt);
}

void greyBarSegment(EditorView ec) {
    Screen& s = ec.screen;
    ToolDisplay& t = ec.editor.tools;
    const std::string bar(static_cast<size_t>(22 + t.greyBarExtra), GreyBar);
    s.setCursorVisible(false);
    s.writeAt(24, t.greyBarStart, bar, Colour::DarkGrey, Colour::Black);
    s.setPages(ScreenPage::Shadow);
    s.writeAt(24, t.greyBarStart, bar, Colour::DarkGrey, Colour::Black);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    t.greyBarExtra = 0;
}

void drawGridPrompt(EditorView ec) {
    Screen& s = ec.screen;
    const std::string sep(1, LeftHalf);
    s.writeAt(25, 1, " DRAW GRID ", Colour::LightGreen, Colour::Red);
    s.setColours(Colour::LightGreen, Colour::Brown);
    s.writeText(std::string("  ") + ec.editor.tools.line.label());
    s.setColours(Colour::Black, Colour::Brown);
    s.writeText("  Lines " + sep + " Define Coordinates " + sep + " ");
    s.setColours(Colour::LightGreen, Colour::Brown);
    s.writeText("End");
    s.setColours(Colour::Black, Colour::Brown);
    s.writeText("  When Finished ");
}

void gridPrompt(EditorView ec) {
    showToolGreyBar(ec);
    promptOnBothPages(ec, drawGridPrompt);
}

void greySeparator(EditorView ec) {
    Screen& s = ec.screen;
    s.setCursorVisible(false);
    for (int page : {ScreenPage::Shadow, ScreenPage::Editor})
        for (int col = 1; col <= ScreenCols; ++col)
            s.putCell(page, 24, col, static_cast<uint8_t>(GreyBar),
                      attributeFor(Colour::DarkGrey, Colour::Black));
    s.setPages(ec.workPage, ec.workPage);
}

void doubleWidthRefusal(EditorView ec) {
    Screen& s = ec.screen;
    s.errorTone();
    s.writeAt(25, 1, printField(ec.editor.tools.refusalTool, 10), Colour::LightCyan, Colour::Red);
    s.setColours(Colour::Black, Colour::Red);
    s.writeText("   Not Allowed With  DOUBLE WIDTH      ");
    s.writeText("Any Key to Continue");
    ec.editor.duplicateMode = false;
    ec.editor.fillActive = false;
}

void drawSetTabsPrompt(EditorView ec) {
    Screen& s = ec.screen;
    s.writeAt(25, 1, " SET TABS ", Colour::LightGreen, Colour::Red);
    s.setColours(Colour::Black, Colour::Brown);
    s.writeText("  Any Letter Key to Set or Clear  " + std::string(1, LeftHalf) +
                "  Ctrl-Z  Clear All     ");
    s.writeAt(24, 70, std::string(1, Block), Colour::DarkGrey, Colour::Black);
    s.writeAt(25, 70, std::string(1, Block), Colour::DarkGrey, Colour::Black);
}

void setTabsPrompt(EditorView ec) {
    promptOnBothPages(ec, drawSetTabsPrompt);
    ec.screen.setCursorVisible(true);
}

void writePosition(EditorView ec) {
    Screen& s = ec.screen;
    s.moveCursor(25, 71);
    s.writeFormatted(" ###  ### ", {ec.editor.formRow(), ec.editor.formCol()});
}

}  // namespace

void showToolGreyBar(EditorView ec) {
    ec.editor.tools.greyBarStart = 15;
    ec.editor.tools.greyBarExtra = 2;
    greyBarSegment(ec);
}

int modeColour(EditorView ec) {
    return ec.formMode == FormMode::FillIn ? Colour::LightBlue : Colour::LightRed;
}

const char* modeTag(EditorView ec) {
    return ec.formMode == FormMode::FillIn ? "Fill In " : " MASTER ";
}

void showPosition(EditorView ec) {
    Screen& s = ec.screen;
    EditorState& e = ec.editor;
    s.setCursorVisible(false);
    s.setColours(Colour::Cyan, Colour::Black);
    if (e.curCol > ScreenCols) e.curCol = ScreenCols;
    if (e.curCol < 1) e.curCol = 1;
    s.setPages(ScreenPage::Shadow, ScreenPage::Editor);
    writePosition(ec);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    writePosition(ec);
    restoreEditorCursor(ec);
}

void showPositionHere(EditorView ec) {
    // Always cyan, like showPosition, so that a redraw of either page leaves
    // the two pages alike.
    Screen& s = ec.screen;
    const int fg = s.foreground(), bg = s.background();
    s.setColours(Colour::Cyan, Colour::Black);
    writePosition(ec);
    s.setColours(fg, bg);
}

void showPrompt(EditorView ec, PromptId id) {
    EditorState& e = ec.editor;
    switch (id) {
        case PromptId::CurrentBar:
            if (e.gridMode)
                gridPrompt(ec);
            else if (e.areaActive() && e.area.operation == AreaOperation::Fill)
                fillPrompt(ec);
            else if (e.areaActive())
                areaPrompt(ec);
            else
                statusBar(ec);
            break;
        case PromptId::StatusBar:
            statusBar(ec);
            break;
        case PromptId::StatusBarHere:
            drawStatusBar(ec);
            showPosition(ec);
            break;
        case PromptId::AreaSelection:
            areaPrompt(ec);
            break;
        case PromptId::LineToolWithBar:
            showToolGreyBar(ec);
            if (!(e.duplicateMode && e.style.doubleWidthFamily())) lineToolPrompt(ec);
            break;
        case PromptId::LineTool:
            lineToolPrompt(ec);
            break;
        case PromptId::FillArea:
            fillPrompt(ec);
            break;
        case PromptId::DrawGrid:
            gridPrompt(ec);
            break;
        case PromptId::GreySeparator:
            greySeparator(ec);
            break;
        case PromptId::GreyBarSegment:
            greyBarSegment(ec);
            break;
        case PromptId::DoubleWidthRefusal:
            doubleWidthRefusal(ec);
            break;
        case PromptId::SetTabs:
            setTabsPrompt(ec);
            break;
    }
    e.tools.greyBarExtra = 0;
}

Task<void> refuseDoubleWidth(EditorView ec) {
    showPrompt(ec, PromptId::DoubleWidthRefusal);
    co_await ec.screen.nextKey();
}

void showPleaseWait(EditorView ec) {
    Screen& s = ec.screen;
    s.setCursorVisible(false);
    s.moveCursor(25, 1);
    s.writeText(std::string(34, ' '));
    s.setColours(Colour::Cyan + BlinkingColour, s.background());
    s.writeText(printField("Please Wait", 31));
    s.setColours(ec.editor.style.fg, ec.editor.style.bg);
}

}  // namespace kestra
