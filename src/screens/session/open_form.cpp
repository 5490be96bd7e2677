// The three main-menu entries that put a form into the editor.
#include "screens/session/open_form.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "models/form/form_file.h"
#include "models/form/form_mode.h"
#include "models/form/text_import.h"
#include "screens/dialogs/error_handler.h"
#include "screens/editor/prompts.h"
#include "screens/editor/view.h"
#include "screens/editor/width_dialog.h"
#include "screens/files/file_browser.h"
#include "screens/session/command_bar.h"
#include "screens/session/editor_loop.h"

namespace kestra {

namespace {

constexpr const char* AnyKey = "Any Key to Continue";

// The next listing shows the program's forms again when all files are
// listed now.
void backToFormsNextTime(FileBrowser& browser) {
    if (browser.mode == BrowserMode::AllFiles) browser.forceForms = true;
}

void showEditorPage(Screen& s, int& workPage) {
    workPage = ScreenPage::Editor;
    s.setPages(ScreenPage::Editor, ScreenPage::Editor);
}

void showMenuPage(Screen& s, int& workPage) {
    workPage = ScreenPage::Shell;
    s.setPages(ScreenPage::Shell, ScreenPage::Shell);
}

// Row 25 of the main-menu page: why the chosen file could not be opened,
// in red, then "Any Key to Continue" at column 62. After the key the
// Alt-key bar comes back and the file list keeps its highlight.
Task<void> showOpenFailure(Screen& s, const FileBrowser& browser, std::string text) {
    s.errorTone();
    s.setColours(Colour::Red, Colour::Black);
    s.clearRows(25, 25);
    s.writeAt(25, 1, printField(text, 61), Colour::Red, Colour::Black);
    s.setColours(Colour::Cyan, Colour::Black);
    s.writeText(AnyKey);
    co_await s.nextKey();
    drawAltBar(s, browser);
}

// "U+20AC": a character by its Unicode code.
std::string unicodeName(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

std::string readFailureCause(int code) {
    switch (code) {
        case ErrorCodes::FileNotFound:
            return "File Not Found";
        case ErrorCodes::DiskNotReady:
            return "Disk Not Ready";
        case ErrorCodes::PathNotFound:
            return "Path Not Found";
        case ErrorCodes::PermissionDenied:
            return "Access Denied";
        default:
            return "Read Error " + std::to_string(code);
    }
}

// The question asked before a file whose name does not end in "_" is
// opened as a master. True only for the answer Y.
Task<bool> openAnywayAsMaster(FilesUi files, FormMode& formMode, const ChosenFile& chosen) {
    Screen& s = files.ui.screen;
    s.errorTone();
    s.setColours(Colour::LightBlue, Colour::Black);
    s.moveCursor(25, 1);
    s.writeText(std::string(80, ' '));
    const std::string& name = chosen.fileName;
    // The name as the list shows it: the base name in 8 columns, then the
    // dot and the extension in 4, so that a shorter extension shows no part
    // of the base name again and the message keeps its columns.
    const size_t dot = name.find('.');
    const std::string dotted = dot == std::string::npos ? std::string() : name.substr(dot);
    const std::string shownName = printField(chosen.baseName, 8) + printField(dotted, 4);
    const std::string notMaster = "  Is Not a Master Form. ";
    const std::string question = "  Continue  (Y/N)  ";
    s.writeAt(25, 1, shownName, Colour::LightBlue, Colour::Black);
    s.setColours(Colour::Green, Colour::Black);
    s.writeText(notMaster);
    s.setColours(Colour::LightBlue, Colour::Black);
    s.writeText(question);
    const int answerColumn =
        1 + static_cast<int>(shownName.size() + notMaster.size() + question.size());
    s.setColours(Colour::LightGreen, Colour::Black);
    s.writeText("N");
    s.moveCursor(25, answerColumn);

    formMode = FormMode::ChoosingFile;
    const KeyCode answer = co_await askYesNo(
        files.ui, YesNoKind::Plain,
        yesNoLettersIn(1 + static_cast<int>(shownName.size() + notMaster.size()), question));
    s.setCursorVisible(false);
    formMode = FormMode::EditMaster;
    drawAltBar(s, files.browser);
    co_return answer.isPlain('Y');
}

// Reads the chosen file into the document: a form file by loadForm, any
// other file by the text import. On failure the main-menu page is shown
// again with the reason, and false returned.
Task<bool> loadChosen(FilesUi files, FormDocument& doc, const ChosenFile& chosen, bool asText,
                      bool masterEditing) {
    const Ui ui = files.ui;
    Screen& s = ui.screen;
    const std::string path = ui.paths.file(chosen.fileName);
    std::string failure;
    try {
        if (asText) {
            ImportProblem problem;
            switch (importText(ui.dos, doc, path, masterEditing, &problem)) {
                case ImportResult::Ok:
                    co_return true;
                case ImportResult::LineTooLong:
                    showMenuPage(s, ui.workPage);
                    co_await showNotice(ui, NoticeId::NotAsciiFile);
                    drawAltBar(s, files.browser);
                    co_return false;
                case ImportResult::Empty:
                    showMenuPage(s, ui.workPage);
                    co_await noticeFileLength(s, 0);
                    drawAltBar(s, files.browser);
                    co_return false;
                case ImportResult::TooBig:
                    // The file grew since its length was checked.
                    showMenuPage(s, ui.workPage);
                    co_await noticeFileLength(s, MaxTextFileBytes + 1);
                    drawAltBar(s, files.browser);
                    co_return false;
                case ImportResult::NotInCodePage:
                    // UTF-8 text with a character no DOS character shows:
                    // named by its code, since the screen cannot show it.
                    failure = "Line " + std::to_string(problem.line) + ": " +
                              unicodeName(problem.character) + " is no DOS character";
                    break;
            }
            doc.reset();
            showMenuPage(s, ui.workPage);
            co_await showOpenFailure(s, files.browser, chosen.fileName + "  -  " + failure + "   ");
            co_return false;
        }
        const FormDamage damage = loadForm(ui.dos, doc, path);
        if (damage == FormDamage::None) co_return true;
        failure = formDamageText(damage);
    } catch (const DosError& e) {
        doc.reset();
        failure = readFailureCause(e.code);
    }
    showMenuPage(s, ui.workPage);
    co_await showOpenFailure(s, files.browser, chosen.fileName + "  -  " + failure + "   ");
    co_return false;
}

// What became of a file chosen to open.
enum class OpenResult { Refused, Edited };

// The checks of the chosen file, its load and the editor with the command
// bar; Refused (after the notice that says why) when the file cannot be
// used that way.
Task<OpenResult> openChosen(SessionUi session, FormMode mode, const ChosenFile& chosen) {
    const FilesUi files = session.files();
    const EditorView view = session.view;
    Screen& s = view.screen;
    FormDocument& d = view.doc;
    const std::string extension = formFileExtension(mode);
    const FileCheck check = co_await noticeCannotUseFile(s, chosen.fileName, FileUse::Load);
    if (check.refused) {
        drawAltBar(s, files.browser);
        co_return OpenResult::Refused;
    }
    uint64_t textLength = 0;
    if (check.loadAsText) {
        int failedCode = 0;
        try {
            textLength = files.ui.dos.fileSize(files.ui.paths.file(chosen.fileName));
        } catch (const DosError& e) {
            failedCode = e.code;
        }
        if (failedCode != 0) {
            co_await showOpenFailure(s, files.browser,
                                     chosen.fileName + "  -  " + readFailureCause(failedCode));
            co_return OpenResult::Refused;
        }
        const bool tooLong = co_await noticeFileLength(s, textLength);
        if (tooLong) {
            drawAltBar(s, files.browser);
            co_return OpenResult::Refused;
        }
    }
    const std::string& name = chosen.fileName;
    if (mode == FormMode::EditMaster && (name.empty() || name.back() != '_')) {
        const bool openAnyway = co_await openAnywayAsMaster(files, view.formMode, chosen);
        if (!openAnyway) co_return OpenResult::Refused;
    }

    clearWorkPages(view);
    showEditorPage(s, view.workPage);
    showPleaseWait(view);
    const bool loaded =
        co_await loadChosen(files, d, chosen, check.loadAsText, mode != FormMode::FillIn);
    if (!loaded) co_return OpenResult::Refused;

    // The identity of the opened form: filling in always saves a ".FMS"
    // of the chosen name, master editing a ".FM_".
    d.baseName = chosen.baseName;
    d.extension = extension;
    d.lastFileName = chosen.fileName;
    d.title = FormDocument::makeTitle(chosen.baseName, extension);
    d.textFileLength = static_cast<uint32_t>(textLength);
    redrawView(view);
    s.setCursorVisible(true);
    co_await editOpenForm(session, false);
    co_return OpenResult::Edited;
}

// What every way of opening a form starts from.
void prepareToOpen(FileBrowser& browser, EditorView view, FormMode mode) {
    backToFormsNextTime(browser);
    view.formMode = mode;
    view.editor.viewRow = view.editor.viewCol = 0;
    resetCurrentStyle(view.editor.style);
}

// Edit Master Form and Fill in a Form: choose a file, check it, load it,
// edit it. Returns to the main menu when the file list is left.
Task<void> openForm(SessionUi session, FormMode mode) {
    const FilesUi files = session.files();
    const EditorView view = session.view;
    if (files.browser.findResult != 0) {
        view.screen.errorTone();
        co_return;
    }
    prepareToOpen(files.browser, view, mode);
    // Once a file was refused, the highlight still stands on it when the
    // list is offered again.
    for (bool highlightShown = false;; highlightShown = true) {
        view.formMode = FormMode::ChoosingFile;
        view.doc.textFileLength = 0;
        const std::optional<ChosenFile> chosen = co_await chooseFile(files, {highlightShown, true});
        view.formMode = mode;
        if (!chosen) co_return;
        const OpenResult opened = co_await openChosen(session, mode, *chosen);
        if (opened == OpenResult::Edited) co_return;
    }
}

}  // namespace

Task<void> newMasterForm(SessionUi session) {
    const EditorView view = session.view;
    FormDocument& d = view.doc;
    backToFormsNextTime(session.files().browser);
    d.lastFileName.clear();
    d.baseName.clear();
    d.extension = ".FM_";
    d.entryExtension = ".FM_";
    view.formMode = FormMode::NewMaster;
    const int choice = FormDocument::widthChoiceFor(d.width);
    d.setWidth(choice == 0 ? 1 : choice);
    const WidthDialogResult width = co_await widthDialog(session.ui(), d, view.editor.style, false);
    if (width == WidthDialogResult::Cancelled) co_return;

    view.formMode = FormMode::NewMaster;
    resetCurrentStyle(view.editor.style);
    view.editor.viewRow = view.editor.viewCol = 0;
    d.title = FormDocument::NewFormTitle;
    d.reset();
    d.textFileLength = 0;
    d.skipBackup = false;

    clearWorkPages(view);
    showEditorPage(view.screen, view.workPage);
    co_await editOpenForm(session, true);
}

Task<void> editMasterForm(SessionUi session) {
    co_await openForm(session, FormMode::EditMaster);
}

Task<void> fillInForm(SessionUi session) {
    co_await openForm(session, FormMode::FillIn);
}

FormMode modeForFile(const std::string& fileName) {
    const std::string extension =
        fileName.size() >= 4 ? dosname::upper(fileName.substr(fileName.size() - 4)) : "";
    return extension == ".FM_" ? FormMode::EditMaster : FormMode::FillIn;
}

Task<void> openFormFile(SessionUi session, std::string fileName) {
    const FormMode mode = modeForFile(fileName);
    prepareToOpen(session.files().browser, session.view, mode);
    session.view.doc.textFileLength = 0;
    ChosenFile chosen;
    chosen.fileName = fileName;
    const size_t dot = fileName.find('.');
    chosen.baseName = fileName.substr(0, dot);
    chosen.cellText = chosen.baseName +
                      std::string(8 - std::min<size_t>(8, chosen.baseName.size()), ' ') +
                      (dot == std::string::npos ? std::string(".") : fileName.substr(dot));
    co_await openChosen(session, mode, chosen);
}

}  // namespace kestra
