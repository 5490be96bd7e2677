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
Task<uint8_t> barKey(Ui ui) {
    Screen& s = ui.screen;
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
            if (key.code == Scan::AltH) co_await showHelp(ui, HelpTopics::CommandLine);
            continue;
        }
        const uint8_t c = capitalOf(key.code);
        if (c == Ascii::Esc || c == 'P' || c == 'Q' || c == 'S' || c == 'T') co_return c;
        s.errorTone();
    }
}

// The bar without its separator row, with the title in front: after a
// refused overwrite and after Esc at the save-changes question.
void showBarWithTitle(EditorView view) {
    showCommandBar(view, false);
    view.screen.writeAt(25, 1, view.doc.title, modeColour(view), Colour::Black);
}

// Writes the form under `name` + the document's extension in the forms
// path: the text export, or the binary save (which keeps the previous
// master as ".BAK" itself). A failure shows its message on row 25 and
// leaves the form open and modified.
Task<SaveOutcome> writeForm(SessionUi session, std::string name, bool exportText) {
    const Ui ui = session.ui();
    FormDocument& d = session.view.doc;
    const std::string path = ui.paths.file(name + d.extension);
    const SaveResult result = exportText
                                  ? kestra::exportText(ui.dos, d, session.view.formMode, path)
                                  : saveForm(ui.dos, d, session.view.formMode, path);
    if (result.ok()) {
        // Undoing back to here makes the form unmodified again.
        noteSaved(session.editing().edits());
        co_return SaveOutcome::Saved;
    }
    co_await handleError(ui, result.errorCode,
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
Task<KeyCode> waitSaveLineKey(Ui ui) {
    const KeyCode key = co_await ui.screen.nextKey();
    if (key.extended()) {
        if (key.code == Scan::AltH)
            co_await showHelp(ui, HelpTopics::SaveLine);
        else
            ui.screen.errorTone();
    }
    co_return key;
}

Task<FieldExit> nameField(SessionUi session, SaveLine& line) {
    const EditorView view = session.view;
    Screen& s = view.screen;
    for (;;) {
        s.setColours(modeColour(view), Colour::Black);
        s.moveCursor(25, NameColumn + static_cast<int>(line.name.size()));
        s.setCursorVisible(true);
        const KeyCode key = co_await waitSaveLineKey(session.ui());
        if (key.extended()) continue;
        const uint8_t c = capitalOf(key.code);
        switch (c) {
            case Ascii::Enter:
                if (line.name.empty()) {
                    s.errorTone();
                    continue;
                }
                if (session.printing.files.pathEdit.pathModified) {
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
                view.doc.lastFileName.clear();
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

Task<FieldExit> formattedField(Ui ui, FormDocument& d, SaveLine& line) {
    Screen& s = ui.screen;
    for (;;) {
        s.moveCursor(25, 80);
        s.setCursorVisible(true);
        const KeyCode key = co_await waitSaveLineKey(ui);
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
Task<FieldExit> pathField(FilesUi files, FormDocument& doc) {
    const PathFieldResult path = co_await editPath(files, PathPlace::SaveLine);
    // Another path: the file the form came from or was saved as may not be
    // the one this save writes.
    if (path.changed) doc.lastFileName.clear();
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

void drawSaveLine(EditorView view, const PathState& paths) {
    Screen& s = view.screen;
    s.writeAt(25, 1, "Save          ", Colour::Cyan, Colour::Black);
    s.setColours(modeColour(view), Colour::Black);
    s.writeText(printField(view.doc.extension, 4));
    s.writeText(std::string(8, ' '));
    s.setColours(Colour::Cyan, Colour::Black);
    s.writeText("Path  ");
    s.setColours(Colour::LightBlue, Colour::Black);
    s.writeText(printField(pathFieldText(paths.currentPath), PathFieldWidth));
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

void showCommandBar(EditorView view, bool separator) {
    Screen& s = view.screen;
    if (separator) showPrompt(view, PromptId::GreySeparator);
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

Task<SaveOutcome> saveDialog(SessionUi session) {
    const EditorView view = session.view;
    Screen& s = view.screen;
    FormDocument& d = view.doc;
    drawSaveLine(view, session.ui().paths);
    SaveLine line;
    if (view.formMode != FormMode::NewMaster) {
        line.name = d.baseName.substr(0, MaxNameLength);
        s.writeAt(25, NameColumn, line.name, modeColour(view), Colour::Black);
    }
    const std::string extensionBefore = d.extension;
    d.extension = d.entryExtension;

    SaveField field = SaveField::Name;
    FieldExit exit = FieldExit::Next;
    for (;;) {
        if (field == SaveField::Name)
            exit = co_await nameField(session, line);
        else if (field == SaveField::Path)
            exit = co_await pathField(session.files(), d);
        else
            exit = co_await formattedField(session.ui(), d, line);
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

    if (view.formMode == FormMode::NewMaster) {
        d.baseName = line.name;
        d.title = FormDocument::makeTitle(line.name, d.extension);
    }
    s.setCursorVisible(false);
    SaveOutcome outcome = SaveOutcome::Refused;
    if (line.name + d.extension != d.lastFileName)
        outcome = co_await overwriteQuestion(session, line.name, line.exportText);
    else
        outcome = co_await writeForm(session, line.name, line.exportText);
    if (outcome == SaveOutcome::Refused) co_return outcome;
    s.setCursorVisible(false);
    showPrompt(view, PromptId::StatusBarHere);
    showCommandBar(view, true);
    co_return outcome;
}

Task<SaveOutcome> overwriteQuestion(SessionUi session, std::string typedName, bool exportText) {
    const Ui ui = session.ui();
    Screen& s = ui.screen;
    FormDocument& d = session.view.doc;
    s.setCursorVisible(false);
    if (exportText) co_return co_await writeForm(session, typedName, true);
    if (session.view.formMode == FormMode::NewMaster) d.title = FormDocument::NewFormTitle;

    bool exists = false;
    int failedCode = 0;
    try {
        exists = ui.dos.exists(ui.paths.file(typedName + d.extension));
    } catch (const DosError& e) {
        failedCode = e.code;
    }
    if (failedCode != 0) {
        const ErrorOutcome handled =
            co_await handleError(ui, failedCode, FailedOp::CheckSaveTarget);
        if (handled == ErrorOutcome::SaveFailed) co_return SaveOutcome::Failed;
    }
    if (!exists) co_return co_await writeForm(session, typedName, false);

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
        ui, YesNoKind::Overwrite,
        yesNoLettersIn(MessageColumn + static_cast<int>(existsText.size()), question));
    if (answer.isPlain('Y')) {
        s.writeAt(25, 78, "Y", Colour::Green, Colour::Black);
        co_return co_await writeForm(session, typedName, false);
    }
    s.setCursorVisible(false);
    showBarWithTitle(session.view);
    co_return SaveOutcome::Refused;
}

Task<QuitResult> quitQuestion(SessionUi session) {
    Screen& s = session.view.screen;
    if (!session.view.doc.modified()) co_return {QuitAnswer::Leave, false};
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
    const KeyCode answer =
        co_await askYesNo(session.ui(), YesNoKind::SaveChanges,
                          {yesCol, yesCol + 1 + static_cast<int>(toSave.size())});
    if (answer.isPlain('N')) co_return {QuitAnswer::Leave, false};
    if (answer.isPlain('Y')) {
        const SaveOutcome outcome = co_await saveDialog(session);
        co_return {
            outcome == SaveOutcome::Cancelled ? QuitAnswer::BackToEditor : QuitAnswer::BackToBar,
            outcome == SaveOutcome::Saved};
    }
    showBarWithTitle(session.view);
    co_return {QuitAnswer::BackToBar, false};
}

Task<void> tabMode(EditingUi ed) {
    co_await tabSettingScreen(ed);
    ed.view.screen.writeAt(25, 1, printField(ed.view.doc.title, 14), Colour::Magenta,
                           Colour::Black);
    showCommandBar(ed.view, true);
}

Task<BarExit> commandBar(SessionUi session, bool formWasNew, ListedFiles& listed) {
    const EditorView view = session.view;
    const FilesUi files = session.files();
    Screen& s = view.screen;
    showCommandBar(view, true);
    for (;;) {
        bool backToEditor = false;
        const uint8_t key = co_await barKey(session.ui());
        switch (key) {
            case 'Q': {
                const QuitResult quit = co_await quitQuestion(session);
                listed.filesWritten |= quit.saved;
                switch (quit.answer) {
                    case QuitAnswer::Leave:
                        session.formOpen = false;
                        s.setPages(ScreenPage::Shell, ScreenPage::Shell);
                        view.workPage = ScreenPage::Shell;
                        s.setCursorVisible(false);
                        drawAltBar(s, files.browser);
                        if (listed.filesWritten || files.ui.paths.currentPath != listed.path ||
                            files.ui.paths.separator != listed.separator) {
                            // The list shows the directory as it was: read it
                            // again so that the saved form can be chosen, and
                            // the forms of a new path are the ones listed.
                            listFiles(files.fileList(), ListingKind::Fresh);
                        } else {
                            // The listing on screen still stands, and so does
                            // its result (a path check on the save line left
                            // its own outcome there).
                            files.browser.findResult = listed.findResult;
                            // An opened form left its name highlighted.
                            if (!formWasNew) removeHighlight(s, files.browser);
                        }
                        view.doc.skipBackup = false;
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
            case 'P': {
                const PrintChoice choice =
                    co_await printOptions(session.ui(), session.printing.printerProfile);
                if (choice == PrintChoice::Confirmed)
                    co_await printOpenForm(session.ui(), session.printing.printer,
                                           session.printing.printerProfile, view.doc);
                showCommandBar(view, false);
                break;
            }
            case 'S': {
                const SaveOutcome outcome = co_await saveDialog(session);
                listed.filesWritten |= outcome == SaveOutcome::Saved;
                backToEditor = outcome == SaveOutcome::Cancelled;
                break;
            }
            case 'T':
                co_await tabMode(session.editing());
                break;
        }
        if (backToEditor) co_return BarExit::BackToEditor;
    }
}

Task<void> editOpenForm(SessionUi session, bool formWasNew) {
    co_await enterEditor(session.editing(), session.formOpen);
    const FilesUi files = session.files();
    ListedFiles listed{files.ui.paths.currentPath, files.ui.paths.separator,
                       files.browser.findResult};
    for (;;) {
        const BarExit exit = co_await commandBar(session, formWasNew, listed);
        if (exit != BarExit::BackToEditor) break;
        showPrompt(session.view, PromptId::CurrentBar);
        showPosition(session.view);
        co_await editorLoop(session.editing());
    }
}

}  // namespace kestra
