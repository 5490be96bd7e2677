// The three main-menu entries that put a form into the editor.
#include "form/open_form.h"

#include <optional>
#include <string>

#include "editor/editor.h"
#include "editor/view.h"
#include "files/file_browser.h"
#include "files/paths.h"
#include "form/command_bar.h"
#include "form/form_file.h"
#include "form/text_import.h"
#include "form/width_dialog.h"
#include "shell/error_handler.h"
#include "shell/main_menu.h"
#include "shell/program.h"

namespace kestra {

namespace {

constexpr const char* AnyKey = "Any Key to Continue";

// The next listing shows the program's forms again when all files are
// listed now.
void backToFormsNextTime(Program& p) {
    if (p.browser.mode == BrowserMode::AllFiles) p.browser.forceForms = true;
}

void showEditorPage(Program& p) {
    p.workPage = ScreenPage::Editor;
    p.screen.setPages(ScreenPage::Editor, ScreenPage::Editor);
}

void showMenuPage(Program& p) {
    p.workPage = ScreenPage::Shell;
    p.screen.setPages(ScreenPage::Shell, ScreenPage::Shell);
}

// Row 25 of the main-menu page: why the chosen file could not be opened,
// in red, then "Any Key to Continue" at column 62. After the key the
// Alt-key bar comes back and the file list keeps its highlight.
void showOpenFailure(Program& p, const std::string& text) {
    Screen& s = p.screen;
    s.errorTone();
    s.setColours(4, 0);
    s.clearRows(25, 25);
    s.writeAt(25, 1, printField(text, 61), 4, 0);
    s.setColours(3, 0);
    s.writeText(AnyKey);
    s.waitKey();
    drawAltBar(p);
    p.flags.cancelRequested = 1;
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
bool openAnywayAsMaster(Program& p, const ChosenFile& chosen) {
    Screen& s = p.screen;
    s.errorTone();
    s.setColours(9, 0);
    s.moveCursor(25, 1);
    s.writeText(std::string(80, ' '));
    const std::string& name = chosen.fileName;
    // The name as the list shows it: the base name in 8 columns, then the
    // dot and the extension in 4, so that a shorter extension shows no part
    // of the base name again and the message keeps its columns.
    const size_t dot = name.find('.');
    const std::string dotted = dot == std::string::npos ? std::string() : name.substr(dot);
    s.writeAt(25, 1, printField(chosen.baseName, 8) + printField(dotted, 4), 9, 0);
    s.setColours(2, 0);
    s.writeText("  Is Not a Master Form. ");
    s.setColours(9, 0);
    s.writeText("  Continue  (Y/N)  ");
    const int answerColumn = s.cursorColumn();
    s.setColours(10, 0);
    s.writeText("N");
    s.moveCursor(25, answerColumn);

    p.formMode = FormMode::ChoosingFile;
    const KeyCode answer = askYesNo(p, YesNoKind::Plain);
    s.setCursorVisible(false);
    p.formMode = FormMode::EditMaster;
    drawAltBar(p);
    return answer.isPlain('Y');
}

// Reads the chosen file into the document: a form file by loadForm, any
// other file by the text import. On failure the main-menu page is shown
// again with the reason, and false returned.
bool loadChosen(Program& p, const ChosenFile& chosen, bool asText, bool masterEditing) {
    const std::string path = p.paths.file(chosen.fileName);
    std::string failure;
    try {
        if (asText) {
            switch (importText(p.dos, p.doc, path, masterEditing)) {
                case ImportResult::Ok:
                    return true;
                case ImportResult::LineTooLong:
                    showMenuPage(p);
                    showNotice(p, NoticeId::NotAsciiFile);
                    return false;
                case ImportResult::Empty:
                    showMenuPage(p);
                    noticeFileLength(p, 0);
                    return false;
                case ImportResult::TooBig:
                    // The file grew since its length was checked.
                    showMenuPage(p);
                    noticeFileLength(p, MaxTextFileBytes + 1);
                    return false;
            }
        }
        const FormDamage damage = loadForm(p.dos, p.doc, path);
        if (damage == FormDamage::None) return true;
        failure = formDamageText(damage);
    } catch (const DosError& e) {
        p.doc.reset();
        failure = readFailureCause(e.code);
    }
    showMenuPage(p);
    showOpenFailure(p, chosen.fileName + "  -  " + failure + "   ");
    return false;
}

// Edit Master Form and Fill in a Form: choose a file, check it, load it,
// edit it. Returns to the main menu when the file list is left.
void openForm(Program& p, FormMode mode) {
    Screen& s = p.screen;
    FormDocument& d = p.doc;
    if (p.flags.lastFindResult != 0) {
        s.errorTone();
        return;
    }
    backToFormsNextTime(p);
    const std::string extension = mode == FormMode::FillIn ? ".FMS" : ".FM_";
    p.formMode = mode;
    p.editor.viewRow = p.editor.viewCol = 0;
    resetCurrentStyle(p.editor.style);

    for (;;) {
        p.formMode = FormMode::ChoosingFile;
        d.textFileLength = 0;
        const std::optional<ChosenFile> chosen = chooseFile(p);
        p.formMode = mode;
        if (!chosen) return;

        const FileCheck check = noticeCannotUseFile(p, chosen->fileName);
        if (check.refused) continue;
        uint64_t textLength = 0;
        if (check.loadAsText) {
            try {
                textLength = p.dos.fileSize(p.paths.file(chosen->fileName));
            } catch (const DosError& e) {
                showOpenFailure(p, chosen->fileName + "  -  " + readFailureCause(e.code));
                continue;
            }
            if (noticeFileLength(p, textLength)) continue;
        }
        const std::string& name = chosen->fileName;
        if (mode == FormMode::EditMaster && (name.empty() || name.back() != '_') &&
            !openAnywayAsMaster(p, *chosen)) {
            // The highlight still stands on the refused file.
            p.flags.cancelRequested = 1;
            continue;
        }

        clearWorkPages(p);
        showEditorPage(p);
        showPleaseWait(p);
        if (!loadChosen(p, *chosen, check.loadAsText, mode != FormMode::FillIn)) continue;

        // The identity of the opened form: filling in always saves a ".FMS"
        // of the chosen name, master editing a ".FM_".
        d.baseName = chosen->baseName;
        d.extension = extension;
        d.lastFileName = chosen->fileName;
        d.title = FormDocument::makeTitle(chosen->baseName, extension);
        d.modified = false;
        d.textFileLength = static_cast<uint32_t>(textLength);
        redrawView(p);
        s.setCursorVisible(true);
        enterEditor(p);
        commandBar(p, false);
        return;
    }
}

}  // namespace

void newMasterForm(Program& p) {
    FormDocument& d = p.doc;
    backToFormsNextTime(p);
    d.lastFileName.clear();
    d.baseName.clear();
    d.extension = ".FM_";
    d.entryExtension = ".FM_";
    p.formMode = FormMode::NewMaster;  // the width dialog's colours and help
    const int choice = FormDocument::widthChoiceFor(d.width);
    d.setWidth(choice == 0 ? 1 : choice);
    if (widthDialog(p, false) == WidthDialogResult::Cancelled) return;

    p.formMode = FormMode::NewMaster;
    resetCurrentStyle(p.editor.style);
    p.editor.viewRow = p.editor.viewCol = 0;
    d.title = FormDocument::NewFormTitle;
    d.reset();
    d.modified = false;
    d.textFileLength = 0;
    d.skipBackup = false;

    clearWorkPages(p);
    showEditorPage(p);
    enterEditor(p);
    commandBar(p, true);
}

void editMasterForm(Program& p) {
    openForm(p, FormMode::EditMaster);
}

void fillInForm(Program& p) {
    openForm(p, FormMode::FillIn);
}

}  // namespace kestra
