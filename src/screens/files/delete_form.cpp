// Delete a Form: the user picks a file of the list, confirms on row 25, and
// the file is removed; the list is then drawn again without it.
#include "screens/files/delete_form.h"

#include <string>

#include "platform/dos/dos.h"
#include "screens/dialogs/error_handler.h"
#include "screens/files/file_browser.h"

namespace kestra {

namespace {

using namespace Colour;

// Row 25: "Delete   NAME    .EXT    Are You Sure?  (Y/N) N". Returns the column
// of the "N".
// The question's answer column and where its Y and N stand.
struct DeletePrompt {
    int answerColumn = 0;
    YesNoLetters letters;
};

DeletePrompt askDeletePrompt(Screen& s, const ChosenFile& file) {
    s.writeAt(25, 1, std::string(80, ' '), Green, Black);
    s.writeAt(25, 1, "Delete   ", Green, Black);
    // The dot and the extension fill four columns even for a shorter
    // extension, so the question always starts at column 22.
    const std::string ext = file.fileName.substr(file.baseName.size());
    constexpr int NameColumn = 10, QuestionColumn = 22;
    const std::string question = "    Are You Sure?  (Y/N) ";
    s.writeAt(25, NameColumn, printField(file.baseName, 8) + printField(ext, 4), LightCyan, Black);
    s.writeAt(25, QuestionColumn, question, Green, Black);
    const int answerColumn = QuestionColumn + static_cast<int>(question.size());
    s.writeAt(25, answerColumn, "N", LightGreen, Black);
    s.moveCursor(25, answerColumn);
    return {answerColumn, yesNoLettersIn(QuestionColumn, question)};
}

}  // namespace

Task<void> deleteForm(FilesUi f) {
    Screen& s = f.ui.screen;
    // After a refusal the highlight stays on the refused name.
    bool highlightShown = false;
    while (true) {
        if (f.browser.findResult != 0) {
            s.errorTone();
            co_return;
        }
        const std::optional<ChosenFile> chosen = co_await chooseFile(f, {highlightShown, true});
        if (!chosen) break;

        const FileCheck check = co_await noticeCannotUseFile(s, chosen->fileName, FileUse::Delete);
        if (check.refused) {
            drawAltBar(s, f.browser);
            highlightShown = true;
            continue;
        }

        const DeletePrompt prompt = askDeletePrompt(s, *chosen);
        const int answerColumn = prompt.answerColumn;
        const KeyCode answer = co_await askYesNo(f.ui, YesNoKind::Plain, prompt.letters);
        s.setCursorVisible(false);
        if (answer.isPlain('Y')) {
            s.writeAt(25, answerColumn, "Y", LightGreen, Black);
            int failedCode = 0;
            try {
                f.ui.dos.remove(f.ui.paths.file(chosen->fileName));
            } catch (const DosError& e) {
                failedCode = e.code;
            }
            if (failedCode != 0) co_await handleError(f.ui, failedCode, FailedOp::DeleteForm);
            if (f.browser.count == 1) s.writeAt(14, 1, std::string(14, ' '), Cyan, Black);
            listFiles(f.fileList(), ListingKind::AfterDeletion);
        } else {
            removeHighlight(s, f.browser);
        }
        break;
    }
    drawAltBar(s, f.browser);
}

}  // namespace kestra
