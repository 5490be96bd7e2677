// The prompt catalogue and the status line of the editor screen.
#include "screen/prompts.h"

#include <string>

#include "shell/program.h"

namespace kestra {

namespace {

constexpr char Block = static_cast<char>(219);     // full block
constexpr char LeftHalf = static_cast<char>(221);  // left half block, prompt separator
constexpr char GreyBar = static_cast<char>(223);   // upper half block

// Leaves the cursor at the editor's position in the current style's colours.
void restoreEditorCursor(Program& p) {
    Screen& s = p.screen;
    s.moveCursor(p.editor.curRow, p.editor.curCol);
    s.setColours(p.editor.style.fg, p.editor.style.bg);
}

// Draws a prompt alike on the shadow page and the editor page, then leaves
// the editor page active and visible with the cursor at the editor's
// position.
void promptOnBothPages(Program& p, void (*draw)(Program&)) {
    // `draw` runs twice, so it has to set its own position and colours and must not change
    // anything that would make the second page differ.
    Screen& s = p.screen;
    s.setPages(ScreenPage::Shadow);
    draw(p);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    draw(p);
    restoreEditorCursor(p);
}

// The function-key character set on rows 24 and 25, columns 16 to 37.
void drawCharacterSet(Program& p) {
    Screen& s = p.screen;
    // 22 cells, columns 16 to 37. The row below lines up with it: a blank, two cells for each of
    // ten codes and a closing blank.
    s.writeAt(24, 16, " 1 2 3 4 5 6 7 8 9 10 ", 0, 6);
    s.writeAt(25, 16, " ", Keep, 0);
    // Codes below 28 the selected printer cannot print are greyed out.
    const int low = p.printerProfile.glyphLow, high = p.printerProfile.glyphHigh;
    const auto& codes = p.editor.tools.charSetCodes;
    for (size_t i = 0; i < codes.size(); ++i) {
        // Only codes below 28 depend on the printer. With a range of 20 to 25, codes 19 and 26 are
        // grey (8), 20 to 25 are cyan (3), and 28 and above are cyan whatever the range.
        int code = codes[i];
        int fg = 3;
        // This test has to come first: the range test would judge the stored 0 and not the 27 that
        // the key types.
        if (i == codes.size() - 1 && code == 0) {
            // The tenth key of set 2 types 27 (the left arrow) for code 0.
            code = 27;
            fg = high == 27 ? 3 : 8;
        } else if (code < 28 && (code < low || code > high)) {
            fg = 8;
        }
        s.setColours(fg, 0);
        s.writeText(std::string(1, static_cast<char>(code)) + " ");
    }
    s.writeText(" ");
}

// The status bar layout on the active page, without the position.
void drawStatusBar(Program& p) {
    Screen& s = p.screen;
    const int mode = modeColour(p);
    // These separators bound the fields of the bar: title 1 to 14, mode and width or character set
    // 16 to 37, style 39 to 69, position 71 to 80.
    for (int col : {15, 38, 70}) {
        s.writeAt(24, col, std::string(1, Block), 8, 0);
        s.writeAt(25, col, std::string(1, Block), 8, 0);
    }
    s.writeAt(25, 1, printField(p.doc.title, 14), mode, 0);
    if (p.editor.tools.charSetShown) {
        drawCharacterSet(p);
    } else {
        // The extra separator splits the field: the mode tag takes columns 16 to 23, and " ###"
        // with " Columns " takes the 13 columns from 25 to 37.
        s.writeAt(24, 24, std::string(1, Block), 8, 0);
        s.writeAt(25, 24, std::string(1, Block), 8, 0);
        s.writeAt(25, 16, modeTag(p), mode, 0);
        s.moveCursor(25, 25);
        s.setColours(3, 0);
        s.writeFormatted(" ###", {p.doc.width});
        s.setColours(9, 0);
        s.writeText(" Columns ");
    }
    s.setCursorVisible(false);
    s.moveCursor(25, 39);
    s.setColours(Keep, 0);
    // Clears columns 39 to 69 first, or the end of a longer style name would stay behind a shorter
    // one.
    s.writeText(std::string(31, ' '));
    s.writeAt(25, 41, p.editor.style.name, p.editor.style.fg, p.editor.style.bg);
}

void statusBar(Program& p) {
    Screen& s = p.screen;
    s.setCursorVisible(false);
    s.setPages(ScreenPage::Shadow, ScreenPage::Editor);
    drawStatusBar(p);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    drawStatusBar(p);
    // Comes last because it fills in the position on both pages and then puts the cursor and
    // colours back to the editor's.
    showPosition(p);
}

const char* areaOperationName(AreaOperation op) {
    switch (op) {
        case AreaOperation::Move:
            return " MOVE ";
        case AreaOperation::Copy:
            return " COPY ";
        case AreaOperation::Erase:
            return " ERASE ";
        // An empty name, so writing it changes no cell.
        default:
            return "";
    }
}

void drawAreaPrompt(Program& p) {
    Screen& s = p.screen;
    const AreaSelection& area = p.editor.area;
    const std::string sep(1, LeftHalf);
    // In a phase other than these two nothing is drawn, and the row keeps what it had.
    if (area.phase == AreaPhase::Highlighting) {
        s.writeAt(25, 1, areaOperationName(area.operation), 10, 4);
        s.setColours(0, 6);
        // " ERASE " is one cell wider than the other names and its text one cell shorter, so the
        // separator lands on column 38 either way (7 + 30 or 6 + 31 cells before it). The prompt
        // ends in column 69, just before the status bar's last separator.
        s.writeText(area.operation == AreaOperation::Erase ? "   Highlight Area to Erase    "
                                                           : "     Highlight Source Area     ");
        s.writeText(sep);
        s.setColours(10, 6);
        s.writeText("      End  ");
        s.setColours(0, 6);
        s.writeText("When Finished");
        s.writeText(std::string(7, ' '));
    } else if (area.phase == AreaPhase::PlacingTarget) {
        // Starts in column 7 to leave the six cells of " MOVE " or " COPY " from the highlighting
        // phase in place. This part ends in column 69 too.
        s.writeAt(25, 7, " Locate Top Left of Target ", 0, 6);
        s.writeText(sep + " Press");
        s.setColours(10, 6);
        s.writeText(" Insert ");
        s.setColours(0, 6);
        s.writeText(sep);
        s.setColours(10, 6);
        s.writeText(" End");
        s.setColours(0, 6);
        s.writeText(" When Finished  ");
    }
}

void areaPrompt(Program& p) {
    promptOnBothPages(p, drawAreaPrompt);
}

const char* lineKindName(LineKind kind) {
    // Both names have six letters, so the prompts that contain them keep their width.
    return kind == LineKind::Double ? "Double" : "Single";
}

// The current character between two blanks on background 0.
void writeCurrentChar(Program& p) {
    Screen& s = p.screen;
    // Takes three cells and leaves the style's foreground on background 0, so callers set their
    // colours again afterwards.
    s.setColours(Keep, 0);
    s.writeText(" ");
    s.setColours(p.editor.style.fg, p.editor.style.bg);
    s.writeText(std::string(1, static_cast<char>(p.editor.currentChar.ch)));
    s.setColours(Keep, 0);
    s.writeText(" ");
}

void drawLineToolPrompt(Program& p) {
    Screen& s = p.screen;
    const ToolDisplay& t = p.editor.tools;
    const std::string sep(1, LeftHalf);
    // Both branches fill exactly columns 1 to 28: 12 + 12 + 3 + 1 cells or 12 + 8 + 8. The common
    // part starts at 29, so switching between the tools leaves no remains.
    if (p.editor.duplicateMode) {
        s.writeAt(25, 1, " DUPLICATE  ", 10, 4);
        s.setColours(0, 6);
        s.writeText("  Character ");
        writeCurrentChar(p);
        s.setColours(0, 6);
        s.writeText(" ");
    } else {
        s.writeAt(25, 1, " DRAW LINES ", 10, 4);
        s.setColours(11, 6);
        s.writeText(std::string("  ") + lineKindName(t.lineKind));
        s.setColours(0, 6);
        s.writeText("  Lines ");
    }
    s.writeAt(25, 29, sep + " E - ", 0, 6);
    // The highlight values are used as foreground colours, which lets the tool mark Erase or Pause
    // without a different prompt text.
    s.setColours(t.eraseHighlight, 6);
    s.writeText("Erase ");
    s.setColours(0, 6);
    s.writeText(sep + " P - ");
    s.setColours(t.pauseHighlight, 6);
    s.writeText("Pause ");
    s.setColours(0, 6);
    s.writeText(sep + "  R - Resume    ");
}

void lineToolPrompt(Program& p) {
    Screen& s = p.screen;
    s.setPages(ScreenPage::Shadow);
    drawLineToolPrompt(p);
    // Both drawings end in the same column, so it can be taken from the first. Unlike
    // promptOnBothPages, this leaves the cursor behind the prompt on row 25 and not at the
    // editor's position.
    const int col = s.cursorColumn();
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    drawLineToolPrompt(p);
    s.moveCursor(25, col);
}

void drawFillPrompt(Program& p) {
    Screen& s = p.screen;
    const std::string sep(1, LeftHalf);
    s.writeAt(25, 1, " FILL AREA ", 10, 4);
    s.setColours(0, 6);
    s.writeText(" Character ");
    writeCurrentChar(p);
    s.setColours(0, 6);
    s.writeText("  " + sep + " Highlight Area to Fill " + sep + " Then Press ");
    s.setColours(10, 6);
    s.writeText("End ");
}

void fillPrompt(Program& p) {
    promptOnBothPages(p, drawFillPrompt);
}

void greyBarSegment(Program& p) {
    Screen& s = p.screen;
    ToolDisplay& t = p.editor.tools;
    // An extra of 2 makes 24 cells. The sum must not be negative, as it is cast to an unsigned
    // length.
    const std::string bar(static_cast<size_t>(22 + t.greyBarExtra), GreyBar);
    s.setCursorVisible(false);
    // Goes to whichever page is active on entry; the shadow page gets its copy below.
    s.writeAt(24, t.greyBarStart, bar, 8, 0);
    s.setPages(ScreenPage::Shadow);
    s.writeAt(24, t.greyBarStart, bar, 8, 0);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    // The extra counts for one bar only; the next is 22 wide again unless the caller sets it.
    t.greyBarExtra = 0;
}

// The grey bar from column 15 over the 24 columns of the tool's prompt.
void toolGreyBar(Program& p) {
    // 24 cells from column 15 reach column 38, so the bar covers the separators at 15, 24 and 38
    // on row 24, or the key numbers of the character set.
    p.editor.tools.greyBarStart = 15;
    p.editor.tools.greyBarExtra = 2;
    greyBarSegment(p);
}

void drawGridPrompt(Program& p) {
    Screen& s = p.screen;
    const std::string sep(1, LeftHalf);
    s.writeAt(25, 1, " DRAW GRID ", 10, 4);
    s.setColours(10, 6);
    s.writeText(std::string("  ") + lineKindName(p.editor.tools.lineKind));
    s.setColours(0, 6);
    s.writeText("  Lines " + sep + " Define Coordinates " + sep + " ");
    s.setColours(10, 6);
    s.writeText("End");
    s.setColours(0, 6);
    s.writeText("  When Finished ");
}

void gridPrompt(Program& p) {
    // The bar comes first, since promptOnBothPages sets the pages itself and must be the one to
    // leave the cursor at the editor's position.
    toolGreyBar(p);
    promptOnBothPages(p, drawGridPrompt);
}

void greySeparator(Program& p) {
    Screen& s = p.screen;
    s.setCursorVisible(false);
    for (int page : {ScreenPage::Shadow, ScreenPage::Editor})
        for (int col = 1; col <= ScreenCols; ++col)
            s.putCell(page, 24, col, static_cast<uint8_t>(GreyBar), 8);
    s.setPages(p.workPage, p.workPage);
}

void doubleWidthRefusal(Program& p) {
    Screen& s = p.screen;
    s.errorTone();
    s.writeAt(25, 1, printField(p.editor.tools.refusalTool, 10), 11, 4);
    s.setColours(0, 4);
    s.writeText("   Not Allowed With  DOUBLE WIDTH      ");
    s.writeText("Any Key to Continue");
    // Both modes are off before the wait, so they are already cleared when the key returns control
    // to the caller. The notice is still on row 25 then.
    p.editor.duplicateMode = false;
    p.editor.fillActive = false;
    s.waitKey();
}

void drawSetTabsPrompt(Program& p) {
    Screen& s = p.screen;
    s.writeAt(25, 1, " SET TABS ", 10, 4);
    s.setColours(0, 6);
    s.writeText("  Any Letter Key to Set or Clear  " + std::string(1, LeftHalf) +
                "  Ctrl-Z  Clear All     ");
    // The text ends in column 69; the separators after it are redrawn so that the position field
    // stays set off.
    s.writeAt(24, 70, std::string(1, Block), 8, 0);
    s.writeAt(25, 70, std::string(1, Block), 8, 0);
}

void setTabsPrompt(Program& p) {
    promptOnBothPages(p, drawSetTabsPrompt);
    // The status bar and the grey bars hide the cursor, and promptOnBothPages does not show it
    // again.
    p.screen.setCursorVisible(true);
}

void writePosition(Program& p) {
    Screen& s = p.screen;
    // Ten cells, columns 71 to 80, in whatever colours the caller has set.
    s.moveCursor(25, 71);
    s.writeFormatted(" ###  ### ", {p.editor.formRow(), p.editor.formCol()});
}

}  // namespace

int modeColour(const Program& p) {
    // Any mode other than FillIn counts as the master form, here and in modeTag().
    return p.formMode == FormMode::FillIn ? 9 : 12;
}

const char* modeTag(const Program& p) {
    // Both tags are eight cells wide, the room between columns 16 and 23 in the status bar.
    return p.formMode == FormMode::FillIn ? "Fill In " : " MASTER ";
}

void showPosition(Program& p) {
    Screen& s = p.screen;
    EditorState& e = p.editor;
    s.setCursorVisible(false);
    s.setColours(3, 0);
    // Corrects the editor's own column and not just the display: 81 becomes 80 and 0 becomes 1,
    // before the position is written and the cursor is placed.
    if (e.curCol > ScreenCols) e.curCol = ScreenCols;
    if (e.curCol < 1) e.curCol = 1;
    s.setPages(ScreenPage::Shadow, ScreenPage::Editor);
    writePosition(p);
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
    writePosition(p);
    restoreEditorCursor(p);
}

void showPositionHere(Program& p) {
    // Always cyan, like showPosition, so that a redraw of either page leaves
    // the two pages alike.
    Screen& s = p.screen;
    // Saves and restores the colours only. The page stays as it is, the column is not corrected,
    // and the cursor is left behind the position field.
    const int fg = s.foreground(), bg = s.background();
    s.setColours(3, 0);
    writePosition(p);
    s.setColours(fg, bg);
}

void showPrompt(Program& p, PromptId id) {
    EditorState& e = p.editor;
    switch (id) {
        case PromptId::CurrentBar:
            // A command is still pending, so the row is left alone; the reset at the end still
            // happens.
            if (e.pendingCommand != 0) break;
            // Grid mode goes before an active area, and the status bar is drawn only when neither
            // applies.
            if (e.gridMode)
                gridPrompt(p);
            else if (e.areaActive())
                areaPrompt(p);
            else
                statusBar(p);
            break;
        case PromptId::StatusBar:
            statusBar(p);
            break;
        case PromptId::StatusBarHere:
            // The bar goes to the active page only, but showPosition then writes to both pages and
            // leaves the editor page active.
            drawStatusBar(p);
            showPosition(p);
            break;
        case PromptId::AreaSelection:
            areaPrompt(p);
            break;
        case PromptId::LineToolWithBar:
            toolGreyBar(p);
            // Duplicating in a double width style draws just the grey bar, leaving row 25 alone.
            if (!(e.duplicateMode && e.style.doubleWidthFamily())) lineToolPrompt(p);
            break;
        case PromptId::LineTool:
            lineToolPrompt(p);
            break;
        case PromptId::FillArea:
            fillPrompt(p);
            break;
        case PromptId::DrawGrid:
            gridPrompt(p);
            break;
        case PromptId::GreySeparator:
            greySeparator(p);
            break;
        case PromptId::GreyBarSegment:
            greyBarSegment(p);
            break;
        case PromptId::DoubleWidthRefusal:
            doubleWidthRefusal(p);
            break;
        case PromptId::SetTabs:
            setTabsPrompt(p);
            break;
    }
    // Whatever prompt was shown, a width set for it must not carry over to a later grey bar.
    e.tools.greyBarExtra = 0;
}

void showPrompt(Program& p, int id) {
    // The twelve prompts are numbered from 1. Any other number does nothing and also leaves
    // greyBarExtra as it was.
    if (id >= 1 && id <= 12) showPrompt(p, static_cast<PromptId>(id));
}

}  // namespace kestra
