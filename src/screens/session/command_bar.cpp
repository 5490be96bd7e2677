// The form command bar, the save dialog and the questions around saving and
// quitting.
#include "screens/session/command_bar.h"

#include <cstring>
#include <optional>
#include <string>

#include "models/form/form_file.h"
#include "screens/dialogs/error_handler.h"
#include "screens/dialogs/help_viewer.h"
#include "screens/editor/prompts.h"
#include "screens/editor/undo.h"
#include "screens/files/file_browser.h"
#include "screens/files/paths.h"
#include "screens/printing/print_job.h"
#include "screens/printing/print_options.h"
#include "screens/session/editor_loop.h"
#include "screens/session/tab_setting.h"

namespace kestra {

namespace {

constexpr int NameColumn = 7;  // the name field of the save line
constexpr int MaxNameLength = 8;
constexpr const char* ExportExtension = ".FM@";

// The letter of the part of the command bar at column `col` of row 25 (the
// bar's parts run up to its separators in columns 25, 37, 50 and 62):
// S, Q, P, T, or Esc for "ESC - Cancel".
std::optional<uint8_t> barLetterAt(int col) {
    struct Part {
        int first, last;
        uint8_t letter;
    };
    static constexpr Part Parts[] = {
        {13, 24, 'S'}, {26, 36, 'Q'}, {38, 49, 'P'}, {51, 61, 'T'}, {63, 80, Ascii::Esc}};
    for (const Part& p : Parts)
        if (col >= p.first && col <= p.last) return p.letter;
    return std::nullopt;
}

// A key of the command bar: Esc, P, Q, S or T (capitals); Alt+H shows the
// bar's help, other keys are refused or ignored.
Task<uint8_t> barKey(EditorContext& ec) {
    Screen& s = ec.screen;
    for (;;) {
        s.setCursorVisible(false);
        const Screen::Input input = co_await s.nextInput();
        if (input.isMouse) {
            // A click on a part of the bar is its letter.
            if (!input.pressed() || input.mouse.row != 25) continue;
            if (const std::optional<uint8_t> c = barLetterAt(input.mouse.col)) co_return *c;
            continue;
        }
        const KeyCode& key = input.key;
        if (key.extended()) {
            if (key.code == Scan::AltH) co_await showHelp(ec, HelpTopics::CommandLine);
            continue;
        }
        const uint8_t c = capitalOf(key.code);
        if (c == Ascii::Esc || c == 'P' || c == 'Q' || c == 'S' || c == 'T') co_return c;
        s.errorTone();
    }
}

// The bar without its separator row, with the title in front: after a
// refused overwrite and after Esc at the save-changes question.
void showBarWithTitle(EditorContext& ec) {
    showCommandBar(ec, false);
    ec.screen.writeAt(25, 1, ec.doc.title, modeColour(ec), Colour::Black);
}

// Writes the form under `name` + the document's extension in the forms
// path: the text export, or the binary save (which keeps the previous
// master as ".BAK" itself). A failure shows its message on row 25 and
// leaves the form open and modified.
Task<SaveOutcome> writeForm(EditorContext& ec, const std::string& name, bool exportText) {
    FormDocument& d = ec.doc;
    const std::string path = ec.paths.file(name + d.extension);
    const SaveResult result = exportText ? kestra::exportText(ec.dos, d, ec.formMode, path)
                                         : saveForm(ec.dos, d, ec.formMode, path);
    if (result.ok()) {
        // Undoing back to here makes the form unmodified again.
        noteSaved(ec);
        co_return SaveOutcome::Saved;
    }
    co_await handleError(ec, result.errorCode,
                         exportText ? FailedOp::WriteExport : FailedOp::WriteForm);
    // An export that failed gives the form its own extension back.
    if (exportText) d.extension = d.entryExtension;
    co_return SaveOutcome::Failed;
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
Task<KeyCode> waitSaveLineKey(EditorContext& ec) {
    const KeyCode key = co_await ec.screen.nextKey();
    if (key.extended()) {
        if (key.code == Scan::AltH)
            co_await showHelp(ec, HelpTopics::SaveLine);
        else
            ec.screen.errorTone();
    }
    co_return key;
}

Task<FieldExit> nameField(EditorContext& ec, SaveLine& line) {
    Screen& s = ec.screen;
    for (;;) {
        s.setColours(modeColour(ec), Colour::Black);
        s.moveCursor(25, NameColumn + static_cast<int>(line.name.size()));
        s.setCursorVisible(true);
        const KeyCode key = co_await waitSaveLineKey(ec);
        if (key.extended()) continue;
        const uint8_t c = capitalOf(key.code);
        switch (c) {
            case Ascii::Enter:
                if (line.name.empty()) {
                    s.errorTone();
                    continue;
                }
                if (ec.pathEdit.pathModified) {
                    // A changed path is always checked before a save.
                    s.errorTone();
                    co_return FieldExit::Next;
                }
                co_return FieldExit::Accept;
            case Ascii::Tab:
                co_return FieldExit::Next;
            case Ascii::Esc:
                co_return FieldExit::Cancel;
            case Ascii::Backspace:
                if (line.name.empty()) {
                    s.errorTone();
                    continue;
                }
                line.name.pop_back();
                s.rubOut(25);
                // The name no longer names the loaded file for sure: the
                // next save asks before it overwrites.
                ec.doc.lastFileName.clear();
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

Task<FieldExit> formattedField(EditorContext& ec, SaveLine& line) {
    Screen& s = ec.screen;
    FormDocument& d = ec.doc;
    for (;;) {
        s.moveCursor(25, 80);
        s.setCursorVisible(true);
        const KeyCode key = co_await waitSaveLineKey(ec);
        if (key.extended()) continue;
        switch (capitalOf(key.code)) {
            case 'Y':
                s.writeAt(25, 80, "Y", Colour::LightBlue, Colour::Black);
                line.exportText = false;
                d.extension = d.entryExtension;
                break;
            case 'N':
                s.writeAt(25, 80, "N", Colour::Red, Colour::Black);
                line.exportText = true;
                d.extension = ExportExtension;
                break;
            case Ascii::Enter:
                co_return FieldExit::Accept;
            case Ascii::Tab:
                co_return FieldExit::Next;
            case Ascii::Esc:
                co_return FieldExit::Cancel;
            default:
                s.errorTone();
        }
    }
}

// The path field of the save line.
Task<FieldExit> pathField(EditorContext& ec) {
    const PathFieldResult path = co_await editPath(ec, PathPlace::SaveLine);
    // Another path: the file the form came from or was saved as may not be
    // the one this save writes.
    if (path.changed) ec.doc.lastFileName.clear();
    switch (path.exit) {
        case PathExit::Enter:
            co_return FieldExit::Accept;
        case PathExit::Tab:
            co_return FieldExit::Next;
        case PathExit::Escape:
            break;
    }
    co_return FieldExit::Cancel;
}

void drawSaveLine(EditorContext& ec) {
    Screen& s = ec.screen;
    s.writeAt(25, 1, "Save          ", Colour::Cyan, Colour::Black);
    s.setColours(modeColour(ec), Colour::Black);
    s.writeText(printField(ec.doc.extension, 4));
    s.writeText(std::string(8, ' '));
    s.setColours(Colour::Cyan, Colour::Black);
    s.writeText("Path  ");
    s.setColours(Colour::LightBlue, Colour::Black);
    s.writeText(printField(pathFieldText(ec.paths.currentPath), PathFieldWidth));
    s.setColours(Colour::Cyan, Colour::Black);
    s.writeText("Formatted  ");
    s.setColours(Colour::LightBlue, Colour::Black);
    s.writeText("Y");
}

}  // namespace

bool fileNameCharacter(unsigned char c) {
    if (c < 33 || c > 126) return false;
    return std::strchr(".\\/:*?\"<>|+,;=[]", c) == nullptr;
}

void showCommandBar(EditorContext& ec, bool separator) {
    Screen& s = ec.screen;
    if (separator) showPrompt(ec, PromptId::GreySeparator);
    s.setCursorVisible(false);
    s.writeAt(25, 13, "  ", Colour::Green, Colour::Black);
    struct Piece {
        const char* text;
        int fg;
    };
    static constexpr Piece Pieces[] = {
        {" S", Colour::LightCyan},    {" - Save", Colour::Black},      {"    Q", Colour::LightCyan},
        {" - Quit", Colour::Black},   {"    P", Colour::LightCyan},    {" - Print", Colour::Black},
        {"    T", Colour::LightCyan}, {" - Tabs", Colour::Black},      {"     ", Colour::Black},
        {"ESC", Colour::LightCyan},   {" - Cancel   ", Colour::Black},
    };
    for (const Piece& piece : Pieces) {
        s.setColours(piece.fg, Colour::Brown);
        s.writeText(piece.text);
    }
    for (int col : {25, 37, 50, 62})
        s.putCell(s.activePage(), 25, col, 222, attributeFor(Colour::Black, Colour::Brown));
}

Task<SaveOutcome> saveDialog(EditorContext& ec) {
    Screen& s = ec.screen;
    FormDocument& d = ec.doc;
    drawSaveLine(ec);
    SaveLine line;
    if (ec.formMode != FormMode::NewMaster) {
        line.name = d.baseName.substr(0, MaxNameLength);
        s.writeAt(25, NameColumn, line.name, modeColour(ec), Colour::Black);
    }
    const std::string extensionBefore = d.extension;
    d.extension = d.entryExtension;

    SaveField field = SaveField::Name;
    FieldExit exit = FieldExit::Next;
    for (;;) {
        if (field == SaveField::Name)
            exit = co_await nameField(ec, line);
        else if (field == SaveField::Path)
            exit = co_await pathField(ec);
        else
            exit = co_await formattedField(ec, line);
        if (exit == FieldExit::Cancel) {
            d.extension = extensionBefore;
            s.setCursorVisible(false);
            co_return SaveOutcome::Cancelled;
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

    if (ec.formMode == FormMode::NewMaster) {
        d.baseName = line.name;
        d.title = FormDocument::makeTitle(line.name, d.extension);
    }
    s.setCursorVisible(false);
    SaveOutcome outcome = SaveOutcome::Refused;
    if (line.name + d.extension != d.lastFileName)
        outcome = co_await overwriteQuestion(ec, line.name, line.exportText);
    else
        outcome = co_await writeForm(ec, line.name, line.exportText);
    if (outcome == SaveOutcome::Refused) co_return outcome;
    s.setCursorVisible(false);
    showPrompt(ec, PromptId::StatusBarHere);
    showCommandBar(ec, true);
    co_return outcome;
}

Task<SaveOutcome> overwriteQuestion(EditorContext& ec, const std::string& typedName,
                                    bool exportText) {
    Screen& s = ec.screen;
    FormDocument& d = ec.doc;
    s.setCursorVisible(false);
    if (exportText) co_return co_await writeForm(ec, typedName, true);
    if (ec.formMode == FormMode::NewMaster) d.title = FormDocument::NewFormTitle;

    bool exists = false;
    int failedCode = 0;
    try {
        exists = ec.dos.exists(ec.paths.file(typedName + d.extension));
    } catch (const DosError& e) {
        failedCode = e.code;
    }
    if (failedCode != 0 &&
        co_await handleError(ec, failedCode, FailedOp::CheckSaveTarget) == ErrorOutcome::SaveFailed)
        co_return SaveOutcome::Failed;
    if (!exists) co_return co_await writeForm(ec, typedName, false);

    s.errorTone();
    constexpr int MessageColumn = 27;
    const std::string existsText =
        "   " + printField(typedName, 8) + d.extension + "  Already Exists.  ";
    const std::string question = "Overwrite  (Y/N) ";
    s.writeAt(25, MessageColumn, existsText, Colour::Red, Colour::Black);
    s.setColours(Colour::Cyan, Colour::Black);
    s.writeText(question);
    s.setColours(Colour::Green, Colour::Black);
    s.writeText("N  ");
    s.moveCursor(25, 78);
    const KeyCode answer = co_await askYesNo(
        ec, YesNoKind::Overwrite,
        yesNoLettersIn(MessageColumn + static_cast<int>(existsText.size()), question));
    if (answer.isPlain('Y')) {
        s.writeAt(25, 78, "Y", Colour::Green, Colour::Black);
        co_return co_await writeForm(ec, typedName, false);
    }
    s.setCursorVisible(false);
    showBarWithTitle(ec);
    co_return SaveOutcome::Refused;
}

Task<QuitResult> quitQuestion(EditorContext& ec) {
    Screen& s = ec.screen;
    if (!ec.doc.modified()) co_return {QuitAnswer::Leave, false};
    const std::string enter = "Enter ", toSave = " to Save Changes.  ";
    s.writeAt(25, 1, enter, Colour::Cyan, Colour::Black);
    s.setColours(Colour::LightBlue, Colour::Black);
    s.writeText("Y");
    s.setColours(Colour::Cyan, Colour::Black);
    s.writeText(toSave);
    s.setColours(Colour::LightBlue, Colour::Black);
    s.writeText("N");
    s.setColours(Colour::Cyan, Colour::Black);
    s.writeText(" to Discard.");
    s.writeText(std::string(23, ' '));
    s.moveCursor(25, 41);
    const int yesCol = 1 + static_cast<int>(enter.size());
    const KeyCode answer = co_await askYesNo(
        ec, YesNoKind::SaveChanges, {yesCol, yesCol + 1 + static_cast<int>(toSave.size())});
    if (answer.isPlain('N')) co_return {QuitAnswer::Leave, false};
    if (answer.isPlain('Y')) {
        const SaveOutcome outcome = co_await saveDialog(ec);
        co_return {
            outcome == SaveOutcome::Cancelled ? QuitAnswer::BackToEditor : QuitAnswer::BackToBar,
            outcome == SaveOutcome::Saved};
    }
    showBarWithTitle(ec);
    co_return {QuitAnswer::BackToBar, false};
}

Task<void> tabMode(EditorContext& ec) {
    co_await tabSettingScreen(ec);
    ec.screen.writeAt(25, 1, printField(ec.doc.title, 14), Colour::Magenta, Colour::Black);
    showCommandBar(ec, true);
}

Task<BarExit> commandBar(EditorContext& ec, bool formWasNew, ListedFiles& listed) {
    Screen& s = ec.screen;
    showCommandBar(ec, true);
    for (;;) {
        bool backToEditor = false;
        const uint8_t key = co_await barKey(ec);
        switch (key) {
            case 'Q': {
                const QuitResult quit = co_await quitQuestion(ec);
                listed.filesWritten |= quit.saved;
                switch (quit.answer) {
                    case QuitAnswer::Leave:
                        ec.formOpen = false;
                        s.setPages(ScreenPage::Shell, ScreenPage::Shell);
                        ec.workPage = ScreenPage::Shell;
                        s.setCursorVisible(false);
                        drawAltBar(ec.screen, ec.browser);
                        if (listed.filesWritten || ec.paths.currentPath != listed.path ||
                            ec.paths.separator != listed.separator) {
                            // The list shows the directory as it was: read it
                            // again so that the saved form can be chosen, and
                            // the forms of a new path are the ones listed.
                            listFiles(ec, ListingKind::Fresh);
                        } else {
                            // The listing on screen still stands, and so does
                            // its result (a path check on the save line left
                            // its own outcome there).
                            ec.browser.findResult = listed.findResult;
                            // An opened form left its name highlighted.
                            if (!formWasNew) removeHighlight(ec.screen, ec.browser);
                        }
                        ec.doc.skipBackup = false;
                        co_return BarExit::Leave;
                    case QuitAnswer::BackToEditor:
                        backToEditor = true;
                        break;
                    case QuitAnswer::BackToBar:
                        break;
                }
                break;
            }
            case Ascii::Esc:
                backToEditor = true;
                break;
            case 'P':
                if (co_await printOptions(ec, ec.printerProfile) == PrintChoice::Confirmed)
                    co_await printOpenForm(ec, ec.printer, ec.printerProfile, ec.doc);
                showCommandBar(ec, false);
                break;
            case 'S': {
                const SaveOutcome outcome = co_await saveDialog(ec);
                listed.filesWritten |= outcome == SaveOutcome::Saved;
                backToEditor = outcome == SaveOutcome::Cancelled;
                break;
            }
            case 'T':
                co_await tabMode(ec);
                break;
        }
        if (backToEditor) co_return BarExit::BackToEditor;
    }
}

Task<void> editOpenForm(EditorContext& ec, bool formWasNew) {
    co_await enterEditor(ec);
    ListedFiles listed{ec.paths.currentPath, ec.paths.separator, ec.browser.findResult};
    while (co_await commandBar(ec, formWasNew, listed) == BarExit::BackToEditor) {
        showPrompt(ec, PromptId::CurrentBar);
        showPosition(ec);
        co_await editorLoop(ec);
    }
}

}  // namespace kestra
