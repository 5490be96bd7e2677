// The program-wide error handler, the notices and the yes/no question.
//
// File and device operations throw DosError; the code that runs the
// operation catches it and hands code and operation to handleError, which
// shows what the failure calls for. When handleError returns, the operation
// continues at its recovery point (each caller knows its own); a failure
// without a recovery point ends the program through the final screen.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keys.h"

namespace kestra {

struct Program;

// The failing operations the handler knows.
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

// Classifies the failure and shows its notice; returns when the operation
// resumes at its recovery point, ends the program (endProgram) otherwise.
//
// A save never ends the program: for CheckSaveTarget and DeleteBackup a
// missing file (53) is the normal case and the save goes on; any other
// failure of those two, and every failure of WriteForm and WriteExport, shows
// a row-25 message naming the cause (notice 8 for a write-protected disk)
// and sets flags.saveFailed, after which the save stops and the form stays
// open and modified. Callers of those four check flags.saveFailed on return.
void handleError(Program& p, int code, FailedOp op);

// The number shown after "ERL= " for a failure of `op`: 100 for
// ReadSettings, then 100 more for each operation in the order of FailedOp
// (200 OpenPrinterDefinition, ... 1100 DeleteForm, 1200 Other).
int errorLocation(FailedOp op);

// The cause a failed save names on row 25 ("DISK WRITE PROTECTED" for 70,
// "DISK FULL" for 61, "DISK ERROR" for an unnamed failure, ...).
std::string saveFailureCause(int code);
// Row 25 from column 23: the cause, "  -  Drive  " and the drive of
// currentPath in red, then "Any Key to Continue" in cyan from column 62;
// sounds the error tone and waits for a key.
void showSaveFailure(Program& p, int code);

// The final screen for an unexpected failure ("ERR= " code "    ERL= "
// location), then the end of the program.
[[noreturn]] void showFatalError(Program& p, int code, int location);

// Notices 1..8.
enum class NoticeId {
    SettingsMissing = 1,
    PrinterMissing,
    SettingsWriteProtected,
    PrinterError,
    CannotUseFile,
    FileLength,
    NotAsciiFile,
    SaveWriteProtected
};
// Notices 5 and 6 judge a file and are shown through noticeCannotUseFile and
// noticeFileLength; showNotice throws std::invalid_argument for them.
void showNotice(Program& p, NoticeId id);

// Notice 5 before a chosen file is deleted or loaded: Delete a Form marks
// its call by setting cancelRequested to 43 first. `refused` for EXE/COM
// (message shown, key awaited, Alt-key bar redrawn, cancelRequested 1);
// `loadAsText` when the extension is neither FM_ nor FMS.
struct FileCheck {
    bool refused = false;
    bool loadAsText = false;
};
FileCheck noticeCannotUseFile(Program& p, const std::string& fileName);

// Notice 6 for a file about to be loaded as text: true when refused
// (length 0 or above 17392; message shown, key awaited, bar redrawn,
// cancelRequested set).
bool noticeFileLength(Program& p, uint64_t length);

// Yes/no question of kind 0, 1 or 2; returns the answer key (letters made
// upper case).
enum class YesNoKind { Plain = 0, Overwrite = 1, SaveChanges = 2 };
KeyCode askYesNo(Program& p, YesNoKind kind);

}  // namespace kestra
