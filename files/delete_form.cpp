// Delete a Form: the user picks a file of the list, confirms on row 25, and
// the file is removed; the list is then drawn again without it.
#include "files/delete_form.h"

#include <string>

#include "files/file_browser.h"
#include "platform/dos.h"
#include "shell/error_handler.h"
#include "shell/main_menu.h"
#include "shell/program.h"

namespace kestra {

namespace {

using namespace Colour;

// Row 25: "Delete   NAME    .EXT    Are You Sure?  (Y/N) N". Returns the column
// of the "N".
int askDeletePrompt(Program& p, const ChosenFile& file) {
    Screen& s = p.screen;
    s.writeAt(25, 1, std::string(80, ' '), Green, Black);
    s.writeAt(25, 1, "Delete   ", Green, Black);
    // The dot and the extension fill four columns even for a shorter
    // extension, so the question always starts at column 22.
    const std::string ext = file.fileName.substr(file.baseName.size());
    s.writeAt(25, 10, printField(file.baseName, 8) + printField(ext, 4), LightCyan, Black);
    s.setColours(Green, Black);
    s.writeText("    Are You Sure?  (Y/N) ");
    const int answerColumn = s.cursorColumn();
    s.writeAt(25, answerColumn, "N", LightGreen, Black);
    s.moveCursor(25, answerColumn);
    return answerColumn;
}

}  // namespace

void deleteForm(Program& p) {
    const FormMode modeBefore = p.formMode;
    while (true) {
        if (p.flags.lastFindResult != 0) {
            p.screen.errorTone();
            p.formMode = modeBefore;
            return;
        }
        p.formMode = FormMode::ChoosingFile;
        const std::optional<ChosenFile> chosen = chooseFile(p);
        if (!chosen) break;

        p.flags.cancelRequested = 43;
        const FileCheck check = noticeCannotUseFile(p, chosen->fileName);
        if (check.refused) continue;  // the highlight stays on the refused name
        p.flags.cancelRequested = 0;

        const int answerColumn = askDeletePrompt(p, *chosen);
        const KeyCode answer = askYesNo(p, YesNoKind::Plain);
        p.screen.setCursorVisible(false);
        if (answer.isPlain('Y')) {
            p.screen.writeAt(25, answerColumn, "Y", LightGreen, Black);
            try {
                p.dos.remove(p.paths.file(chosen->fileName));
            } catch (const DosError& e) {
                handleError(p, e.code, FailedOp::DeleteForm);
            }
            if (p.browser.count == 1) p.screen.writeAt(14, 1, std::string(14, ' '), Cyan, Black);
            listFiles(p, ListingKind::AfterDeletion);
        } else {
            removeHighlight(p);
        }
        break;
    }
    p.formMode = modeBefore;
    drawAltBar(p);
}

}  // namespace kestra
