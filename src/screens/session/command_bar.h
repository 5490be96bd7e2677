// The command bar that replaces the status line when the user leaves the
// form editor: save, quit, print, set tabs, or back to editing; with the
// save dialog, the overwrite question and the save-changes question.
#pragma once

#include <string>

#include "screen/task.h"
#include "screens/drawing/editing_ui.h"
#include "screens/editor/editor_view.h"
#include "screens/session/session_ui.h"

namespace kestra {

// A form open in the editor until the user goes back to the main menu: the
// editor until Esc, then the command bar, and the editor again whenever the
// bar goes back to it.
// `formWasNew`: the form came from New Master Form, so the file list has no
// highlight to take down on quitting.
Task<void> editOpenForm(SessionUi session, bool formWasNew);

// What the main menu's file list showed when the editor was first left:
// its directory, and the search result of that listing, which decides
// whether forms may be opened from it (the save line's path field may
// check or change the path meanwhile); and whether a file was written into
// the forms path since (the list is then out of date).
struct ListedFiles {
    std::string path;
    std::string separator;
    int findResult = 0;
    bool filesWritten = false;
};

// How the command bar was left.
enum class BarExit { Leave, BackToEditor };

// The command bar, entered when the editor returns. Loops until the user
// goes back to the main menu (Q: Leave), or to the editor (Esc, a cancelled
// save dialog, Esc to the save-changes question: BackToEditor). P opens the
// print options and prints the form unless they were cancelled; the bar
// comes back either way.
Task<BarExit> commandBar(SessionUi session, bool formWasNew, ListedFiles& listed);

// Row 25 from column 13: the keys S, Q, P, T and ESC. With `separator`,
// the grey row 24 is drawn first.
void showCommandBar(EditorView view, bool separator);

// How the save dialog ended.
enum class SaveOutcome {
    Cancelled,  // Esc: the editor comes back
    Saved,      // the file was written: the bar comes back
    Failed,     // the write failed and the message was shown: the bar comes back
    Refused,    // the overwrite question was not answered Y
};
Task<SaveOutcome> saveDialog(SessionUi session);

// The overwrite question for `typedName` + the document's extension and the
// save that follows it. Returns Refused when the answer was not Y.
Task<SaveOutcome> overwriteQuestion(SessionUi session, std::string typedName, bool exportText);

// The save-changes question on quitting. Leave when the form is to be left:
// unmodified, or N to the question; Y runs the save dialog; Esc returns to
// the bar. `saved`: the save dialog wrote the file.
enum class QuitAnswer { Leave, BackToBar, BackToEditor };
struct QuitResult {
    QuitAnswer answer = QuitAnswer::Leave;
    bool saved = false;
};
Task<QuitResult> quitQuestion(SessionUi session);

// T: the tab-setting screen, then the bar again.
Task<void> tabMode(EditingUi ed);

// Whether a typed character may stand in a file name: printable, and none
// of the characters a DOS name refuses (". \ / : * ? " < > | + , ; = [ ]").
bool fileNameCharacter(unsigned char c);

}  // namespace kestra
