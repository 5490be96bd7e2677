// The form command bar, the save dialog and the questions around saving and
// quitting.
#include "form/command_bar.h"

#include <cstring>
#include <string>

#include "editor/editor.h"
#include "editor/tab_stops.h"
#include "files/file_browser.h"
#include "files/help_viewer.h"
#include "files/paths.h"
#include "form/form_file.h"
#include "screen/prompts.h"
#include "shell/error_handler.h"
#include "shell/main_menu.h"
#include "shell/program.h"

namespace kestra {

namespace {

constexpr int NameColumn = 7;  // the name field of the save line
constexpr int MaxNameLength = 8;
constexpr const char* ExportExtension = ".FM@";

// Files written into the forms path so far; the command bar compares it on
// quitting to know whether the file list is out of date.
int filesWritten = 0;

// Letters typed into names and answers are made capitals.
uint8_t capital(uint8_t c) {
    return c >= 65 && c <= 122 ? static_cast<uint8_t>(c & ~0x20) : c;
}

// A key of the command bar: Esc, P, Q, S or T (capitals); Alt+H shows the
// bar's help, other keys are refused or ignored.
uint8_t barKey(Program& p) {
    Screen& s = p.screen;
    for (;;) {
        s.setCursorVisible(false);
        const KeyCode key = s.waitKey();
        if (key.extended()) {
            if (key.code == Scan::AltH) showHelp(p, HelpTopics::CommandLine);
            continue;
        }
        const uint8_t c = capital(key.code);
        if (c == Ascii::Esc || c == 'P' || c == 'Q' || c == 'S' || c == 'T') return c;
        s.errorTone();
    }
}

// The bar without its separator row, with the title in front: after a
// refused overwrite and after Esc at the save-changes question.
void showBarWithTitle(Program& p) {
    showCommandBar(p, false);
    p.screen.writeAt(25, 1, p.doc.title, modeColour(p), 0);
}

// Writes the form under `name` + the document's extension in the forms
// path: the text export, or the binary save (which keeps the previous
// master as ".BAK" itself). A failure shows its message on row 25 and
// leaves the form open and modified.
void writeForm(Program& p, const std::string& name, bool exportText) {
    FormDocument& d = p.doc;
    p.flags.saveFailed = false;
    const std::string path = p.paths.file(name + d.extension);
    const SaveResult result = exportText ? kestra::exportText(p.dos, d, p.formMode, path)
                                         : saveForm(p.dos, d, p.formMode, path);
    if (!result.ok())
        handleError(p, result.errorCode, exportText ? FailedOp::WriteExport : FailedOp::WriteForm);
    else
        ++filesWritten;
}

// The three fields of the save line.
enum class SaveField { Name, Path, Formatted };
enum class FieldExit { Accept, Cancel, Next };

struct SaveLine {
    std::string name;
    bool exportText = false;  // the Formatted field answered N
};

// The key wait of the save line's name and Formatted fields: Alt+H shows
// their help, any other extended key is refused; the caller waits again
// after either.
KeyCode waitSaveLineKey(Program& p) {
    const KeyCode key = p.screen.waitKey();
    if (key.extended()) {
        if (key.code == Scan::AltH)
            showHelp(p, HelpTopics::SaveLine);
        else
            p.screen.errorTone();
    }
    return key;
}

FieldExit nameField(Program& p, SaveLine& line) {
    Screen& s = p.screen;
    for (;;) {
        s.setColours(modeColour(p), 0);
        s.moveCursor(25, NameColumn + static_cast<int>(line.name.size()));
        s.setCursorVisible(true);
        const KeyCode key = waitSaveLineKey(p);
        if (key.extended()) continue;
        const uint8_t c = capital(key.code);
        switch (c) {
            case Ascii::Enter:
                if (line.name.empty()) {
                    s.errorTone();
                    continue;
                }
                if (p.pathEdit.pathModified) {
                    // A changed path is always checked before a save.
                    s.errorTone();
                    return FieldExit::Next;
                }
                return FieldExit::Accept;
            case Ascii::Tab:
                return FieldExit::Next;
            case Ascii::Esc:
                return FieldExit::Cancel;
            case Ascii::Backspace:
                if (line.name.empty()) {
                    s.errorTone();
                    continue;
                }
                line.name.pop_back();
                s.rubOut(25);
                // The name no longer names the loaded file for sure: the
                // next save asks before it overwrites.
                p.doc.lastFileName.clear();
                continue;
            default:
                if (line.name.size() >= MaxNameLength || !fileNameCharacter(c)) {
                    s.errorTone();
                    continue;
                }
                s.writeText(std::string(1, static_cast<char>(c)));
                line.name.push_back(static_cast<char>(c));
        }
    }
}

FieldExit formattedField(Program& p, SaveLine& line) {
    Screen& s = p.screen;
    FormDocument& d = p.doc;
    for (;;) {
        s.moveCursor(25, 80);
        s.setCursorVisible(true);
        const KeyCode key = waitSaveLineKey(p);
        if (key.extended()) continue;
        switch (capital(key.code)) {
            case 'Y':
                s.writeAt(25, 80, "Y", 9, 0);
                line.exportText = false;
                d.extension = d.entryExtension;
                break;
            case 'N':
                s.writeAt(25, 80, "N", 4, 0);
                line.exportText = true;
                d.extension = ExportExtension;
                break;
            case Ascii::Enter:
                return FieldExit::Accept;
            case Ascii::Tab:
                return FieldExit::Next;
            case Ascii::Esc:
                return FieldExit::Cancel;
            default:
                s.errorTone();
        }
    }
}

void drawSaveLine(Program& p) {
    Screen& s = p.screen;
    s.writeAt(25, 1, "Save          ", 3, 0);
    s.setColours(modeColour(p), 0);
    s.writeText(printField(p.doc.extension, 4));
    s.writeText(std::string(8, ' '));
    s.setColours(3, 0);
    s.writeText("Path  ");
    s.setColours(9, 0);
    s.writeText(printField(pathFieldText(p.paths.currentPath), PathFieldWidth));
    s.setColours(3, 0);
    s.writeText("Formatted  ");
    s.setColours(9, 0);
    s.writeText("Y");
}

}  // namespace

bool fileNameCharacter(unsigned char c) {
    if (c < 33 || c > 126) return false;
    return std::strchr(".\\/:*?\"<>|+,;=[]", c) == nullptr;
}

void showCommandBar(Program& p, bool separator) {
    Screen& s = p.screen;
    if (separator) showPrompt(p, PromptId::GreySeparator);
    s.setCursorVisible(false);
    s.writeAt(25, 13, "  ", 2, 0);
    struct Piece {
        const char* text;
        int fg;
    };
    static constexpr Piece Pieces[] = {
        {" S", 11},    {" - Save", 0},  {"    Q", 11},       {" - Quit", 0},
        {"    P", 11}, {" - Print", 0}, {"    T", 11},       {" - Tabs", 0},
        {"     ", 0},  {"ESC", 11},     {" - Cancel   ", 0},
    };
    for (const Piece& piece : Pieces) {
        s.setColours(piece.fg, 6);
        s.writeText(piece.text);
    }
    for (int col : {25, 37, 50, 62}) s.putCell(s.activePage(), 25, col, 222, attributeFor(0, 6));
}

SaveOutcome saveDialog(Program& p) {
    Screen& s = p.screen;
    FormDocument& d = p.doc;
    drawSaveLine(p);
    SaveLine line;
    if (p.formMode != FormMode::NewMaster) {
        line.name = d.baseName.substr(0, MaxNameLength);
        s.writeAt(25, NameColumn, line.name, modeColour(p), 0);
    }
    const std::string extensionBefore = d.extension;
    d.extension = d.entryExtension;

    SaveField field = SaveField::Name;
    FieldExit exit = FieldExit::Next;
    for (;;) {
        switch (field) {
            case SaveField::Name:
                exit = nameField(p, line);
                break;
            case SaveField::Path:
                switch (editPath(p, PathPlace::SaveLine)) {
                    case PathExit::Enter:
                        exit = FieldExit::Accept;
                        break;
                    case PathExit::Tab:
                        exit = FieldExit::Next;
                        break;
                    case PathExit::Escape:
                        exit = FieldExit::Cancel;
                        break;
                }
                break;
            case SaveField::Formatted:
                exit = formattedField(p, line);
                break;
        }
        if (exit == FieldExit::Cancel) {
            d.extension = extensionBefore;
            s.setCursorVisible(false);
            return SaveOutcome::Cancelled;
        }
        if (exit == FieldExit::Accept) {
            // Accepting from the path or Formatted field with no name: the
            // name field is where the user must go.
            if (line.name.empty()) {
                s.errorTone();
                field = SaveField::Name;
                continue;
            }
            break;
        }
        field = field == SaveField::Name   ? SaveField::Path
                : field == SaveField::Path ? SaveField::Formatted
                                           : SaveField::Name;
    }

    if (p.formMode == FormMode::NewMaster) {
        d.baseName = line.name;
        d.title = FormDocument::makeTitle(line.name, d.extension);
    }
    s.setCursorVisible(false);
    SaveOutcome outcome = SaveOutcome::Finished;
    if (line.name + d.extension != d.lastFileName)
        outcome = overwriteQuestion(p, line.name, line.exportText);
    else
        writeForm(p, line.name, line.exportText);
    if (outcome == SaveOutcome::Refused) return outcome;
    s.setCursorVisible(false);
    showPrompt(p, PromptId::StatusBarHere);
    showCommandBar(p, true);
    return outcome;
}

SaveOutcome overwriteQuestion(Program& p, const std::string& typedName, bool exportText) {
    Screen& s = p.screen;
    FormDocument& d = p.doc;
    s.setCursorVisible(false);
    if (exportText) {
        writeForm(p, typedName, true);
        return SaveOutcome::Finished;
    }
    if (p.formMode == FormMode::NewMaster) d.title = FormDocument::NewFormTitle;

    bool exists = false;
    try {
        exists = p.dos.exists(p.paths.file(typedName + d.extension));
    } catch (const DosError& e) {
        p.flags.saveFailed = false;
        handleError(p, e.code, FailedOp::CheckSaveTarget);
        if (p.flags.saveFailed) return SaveOutcome::Finished;
    }
    if (!exists) {
        writeForm(p, typedName, false);
        return SaveOutcome::Finished;
    }

    s.errorTone();
    s.writeAt(25, 27, "   " + printField(typedName, 8) + d.extension + "  Already Exists.  ", 4, 0);
    s.setColours(3, 0);
    s.writeText("Overwrite  (Y/N) ");
    s.setColours(2, 0);
    s.writeText("N  ");
    s.moveCursor(25, 78);
    const KeyCode answer = askYesNo(p, YesNoKind::Overwrite);
    if (answer.isPlain('Y')) {
        s.writeAt(25, 78, "Y", 2, 0);
        writeForm(p, typedName, false);
        return SaveOutcome::Finished;
    }
    s.setCursorVisible(false);
    showBarWithTitle(p);
    return SaveOutcome::Refused;
}

QuitAnswer quitQuestion(Program& p) {
    Screen& s = p.screen;
    if (!p.doc.modified) return QuitAnswer::Leave;
    s.writeAt(25, 1, "Enter ", 3, 0);
    s.setColours(9, 0);
    s.writeText("Y");
    s.setColours(3, 0);
    s.writeText(" to Save Changes.  ");
    s.setColours(9, 0);
    s.writeText("N");
    s.setColours(3, 0);
    s.writeText(" to Discard.");
    s.writeText(std::string(23, ' '));
    s.moveCursor(25, 41);
    const KeyCode answer = askYesNo(p, YesNoKind::SaveChanges);
    if (answer.isPlain('N')) return QuitAnswer::Leave;
    if (answer.isPlain('Y'))
        return saveDialog(p) == SaveOutcome::Cancelled ? QuitAnswer::BackToEditor
                                                       : QuitAnswer::BackToBar;
    showBarWithTitle(p);
    return QuitAnswer::BackToBar;
}

void tabMode(Program& p) {
    tabSettingScreen(p);
    p.screen.writeAt(25, 1, printField(p.doc.title, 14), 5, 0);
    showCommandBar(p, true);
}

void commandBar(Program& p, bool formWasNew) {
    Screen& s = p.screen;
    const int writtenBefore = filesWritten;
    // The main menu's list shows this directory, and the search result of
    // that listing decides whether forms may be opened from it. The save
    // line's path field may check or change the path meanwhile.
    const std::string listedPath = p.paths.currentPath, listedSeparator = p.paths.separator;
    const int listedFindResult = p.flags.lastFindResult;
    showCommandBar(p, true);
    for (;;) {
        bool backToEditor = false;
        switch (barKey(p)) {
            case 'Q':
                switch (quitQuestion(p)) {
                    case QuitAnswer::Leave:
                        s.setPages(ScreenPage::Shell, ScreenPage::Shell);
                        p.workPage = ScreenPage::Shell;
                        s.setCursorVisible(false);
                        drawAltBar(p);
                        if (filesWritten != writtenBefore || p.paths.currentPath != listedPath ||
                            p.paths.separator != listedSeparator) {
                            // The list shows the directory as it was: read it
                            // again so that the saved form can be chosen, and
                            // the forms of a new path are the ones listed.
                            listFiles(p, ListingKind::Fresh);
                        } else {
                            // The listing on screen still stands, and so does
                            // its result (a path check on the save line left
                            // its own outcome there).
                            p.flags.lastFindResult = listedFindResult;
                            // An opened form left its name highlighted.
                            if (!formWasNew) removeHighlight(p);
                        }
                        p.doc.skipBackup = false;
                        return;
                    case QuitAnswer::BackToEditor:
                        backToEditor = true;
                        break;
                    case QuitAnswer::BackToBar:
                        break;
                }
                break;
            case Ascii::Esc:
                backToEditor = true;
                break;
            case 'P':
                // Printing is not available yet: the bar stays.
                break;
            case 'S':
                backToEditor = saveDialog(p) == SaveOutcome::Cancelled;
                break;
            case 'T':
                tabMode(p);
                break;
        }
        if (backToEditor) {
            showPrompt(p, PromptId::CurrentBar);
            showPosition(p);
            editorLoop(p);
            showCommandBar(p, true);
        }
    }
}

}  // namespace kestra
