// The command bar that replaces the status line when the user leaves the
// form editor: save, quit, print, set tabs, or back to editing; with the
// save dialog, the overwrite question and the save-changes question.
#pragma once

#include <string>

#include "screens/editor/editor_context.h"

namespace kestra {

// Entered when the editor returns. Loops until the user goes back to the
// main menu (Q); Esc and a cancelled save dialog re-enter the editor first.
// P opens the print options and prints the form unless they were cancelled;
// the bar comes back either way.
// `formWasNew`: the form came from New Master Form, so the file list has no
// highlight to take down on quitting.
void commandBar(EditorContext& ec, bool formWasNew);

// Row 25 from column 13: the keys S, Q, P, T and ESC. With `separator`,
// the grey row 24 is drawn first.
void showCommandBar(EditorContext& ec, bool separator);

// How the save dialog ended.
enum class SaveOutcome {
    Cancelled,  // Esc: the editor comes back
    Saved,      // the file was written: the bar comes back
    Failed,     // the write failed and the message was shown: the bar comes back
    Refused,    // the overwrite question was not answered Y
};
SaveOutcome saveDialog(EditorContext& ec);

// The overwrite question for `typedName` + the document's extension and the
// save that follows it. Returns Refused when the answer was not Y.
SaveOutcome overwriteQuestion(EditorContext& ec, const std::string& typedName, bool exportText);

// The save-changes question on quitting. Leave when the form is to be left:
// unmodified, or N to the question; Y runs the save dialog; Esc returns to
// the bar. `saved`: the save dialog wrote the file.
enum class QuitAnswer { Leave, BackToBar, BackToEditor };
struct QuitResult {
    QuitAnswer answer = QuitAnswer::Leave;
    bool saved = false;
};
QuitResult quitQuestion(EditorContext& ec);

// T: the tab-setting screen, then the bar again.
void tabMode(EditorContext& ec);

// Whether a typed character may stand in a file name: printable, and none
// of the characters a DOS name refuses (". \ / : * ? " < > | + , ; = [ ]").
bool fileNameCharacter(unsigned char c);

}  // namespace kestra
