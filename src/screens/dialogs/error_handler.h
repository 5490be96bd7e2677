// The program-wide error handler, the notices and the yes/no question.
//
// File and device operations throw DosError; the code that runs the
// operation catches it and hands code and operation to handleError, which
// shows what the failure calls for and says how the operation goes on. A
// failure without a way to go on ends the program through the final screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/keys.h"
#include "screen/screen.h"
#include "screen/task.h"
#include "screens/dialogs/ui.h"

namespace kestra {

// The failing operations the handler knows, in the order that numbers their
// locations on the final screen.
enum class FailedOp {
    ReadSettings,              // reading KS.INI at start-up
    OpenPrinterDefinition,     // opening/reading the definition named in KS.INI
    CreateSettings,            // creating KS.INI at start-up
    ProbeDirectory,            // probing a directory while checking a path
    WriteSettingsAfterChoice,  // writing KS.INI after a printer was chosen
    CheckSaveTarget,           // does the target of a save exist?
    DeleteBackup,              // deleting the previous .BAK of a master
    WriteForm,                 // writing a form file
    WriteExport,               // writing the plain-text export
    SendToPrinter,             // sending a form to the printer
    DeleteForm,                // deleting a form from the list
    Other,
};

// How the failing operation goes on after handleError returned.
enum class ErrorOutcome {
    Resumed,        // at its recovery point (the notice, if any, was shown)
    SaveFailed,     // the save stops; the form stays open and modified
    Cancelled,      // the user gave up with Esc (writing the settings after a choice)
    PrinterFailed,  // the print job ends; nothing more is sent
};

// Classifies the failure, shows its notice and tells how the operation goes
// on; ends the program (endProgram) when there is no way to go on.
//
// A save never ends the program: for CheckSaveTarget and DeleteBackup a
// missing file (53) is the normal case and the save goes on; any other
// failure of those two, and every failure of WriteForm and WriteExport, shows
// a row-25 message naming the cause (the write-protect notice for a
// write-protected disk) and gives SaveFailed.
//
// `cause` is the failing device's own reason (a printer port's DosError
// detail, e.g. "No default printer in CUPS"); the printer error notice shows
// it beside " PRINTER ERROR ". Without one the notice is the plain one.
Task<ErrorOutcome> handleError(Ui ui, int code, FailedOp op, std::string cause = {});

// Exit from the main menu: the screen cleared in light grey, the program
// ended with code 0.
[[noreturn]] void endAtUsersRequest(Screen& s);

// The notices of the settings, the printer definition and the text files.
// The notices that judge a file are noticeCannotUseFile and
// noticeFileLength.
enum class NoticeId {
    SettingsFileMissing,     // "File  KS.INI  Not Found": the plain printer from now on
    PrinterFileMissing,      // "File  NAME.PRT  Not Found": the plain printer from now on
    SettingsWriteProtected,  // " DISK WRITE PROTECTED " on row 24 of the printer selection
    NotAsciiFile,            // a text file with lines too long to open
};
// Shows the notice. SettingsWriteProtected gives Cancelled when the user
// answered with Esc (the printer choice is abandoned), Resumed for any other
// key (the settings are written again); the others give Resumed.
Task<ErrorOutcome> showNotice(Ui ui, NoticeId id);

// What a chosen file is wanted for: the notices name the action.
enum class FileUse { Load, Delete };

// The check of a chosen file before it is deleted or loaded. `refused` for
// EXE/COM: the message is shown and a key awaited; the caller puts its
// screen back (the Alt-key bar). `loadAsText` when the extension is neither
// FM_ nor FMS.
struct FileCheck {
    bool refused = false;
    bool loadAsText = false;
};
Task<FileCheck> noticeCannotUseFile(Screen& s, std::string fileName, FileUse use);

// The length check of a file about to be loaded as text: true when refused
// (length 0 or above 17392; the message is shown and a key awaited, the
// caller puts its screen back).
Task<bool> noticeFileLength(Screen& s, uint64_t length);

// Yes/no question; returns the answer key (letters made upper case).
enum class YesNoKind {
    Plain,        // Y, N, Enter or Esc; help on the last topic shown
    Overwrite,    // the same, with the overwrite question's help
    SaveChanges,  // Y, N or Esc (Enter is refused); the save-changes help
};
// Where a question shows its Y and N on row 25, so that a click on either
// letter answers as typing it would (0: the letter is not shown).
struct YesNoLetters {
    int yesCol = 0;
    int noCol = 0;
};
// The letters of the "Y/N" in `text` written on row 25 from column `col`.
inline YesNoLetters yesNoLettersIn(int col, std::string_view text) {
    const size_t at = text.find("Y/N");
    if (at == std::string_view::npos) return {};
    const int yes = col + static_cast<int>(at);
    return {yes, yes + 2};
}
Task<KeyCode> askYesNo(Ui ui, YesNoKind kind, YesNoLetters letters = {});

}  // namespace kestra
