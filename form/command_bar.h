// The command bar that replaces the status line when the user leaves the
// form editor: save, quit, print, set tabs, or back to editing; with the
// save dialog, the overwrite question and the save-changes question.
#pragma once

#include <string>

namespace kestra {

struct Program;

// Entered when the editor returns. Loops until the user goes back to the
// main menu (Q); Esc and a cancelled save dialog re-enter the editor first.
// `formWasNew`: the form came from New Master Form, so the file list has no
// highlight to take down on quitting.
void commandBar(Program& p, bool formWasNew);

// Row 25 from column 13: the keys S, Q, P, T and ESC. With `separator`,
// the grey row 24 is drawn first.
void showCommandBar(Program& p, bool separator);

// How the save dialog ended.
enum class SaveOutcome {
    Cancelled,  // Esc: the editor comes back
    Finished,   // written (or failed with a message): the bar comes back
    Refused,    // the overwrite question was not answered Y
};
SaveOutcome saveDialog(Program& p);

// The overwrite question for `fileName` (typed name + extension) and the
// save that follows it. Returns Refused when the answer was not Y.
SaveOutcome overwriteQuestion(Program& p, const std::string& typedName, bool exportText);

// True when the form is to be left: unmodified, or N to the question. Y
// runs the save dialog; Esc returns to the bar.
enum class QuitAnswer { Leave, BackToBar, BackToEditor };
QuitAnswer quitQuestion(Program& p);

// T: the tab-setting screen, then the bar again.
void tabMode(Program& p);

// Whether a typed character may stand in a file name: printable, and none
// of the characters a DOS name refuses (". \ / : * ? " < > | + , ; = [ ]").
bool fileNameCharacter(unsigned char c);

}  // namespace kestra
