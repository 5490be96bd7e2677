// The program-wide error handler, the notices, the yes/no question and the
// final screens.
//
// Notices draw on the active page, where the failing operation's screen is:
// the missing settings file and printer definition fill the start-up screen,
// the write-protected settings file uses row 24 of the printer selection,
// the others use row 25 of the main menu or the editor.
#include "screens/dialogs/error_handler.h"

#include "platform/dos/dos.h"
#include "platform/terminal/console.h"
#include "screens/dialogs/help_viewer.h"

namespace kestra {

namespace {

constexpr const char* AnyKey = "Any Key to Continue";
// A text file above this length cannot be loaded as a form.
constexpr uint64_t MaxTextLength = 17392;

char driveOf(const PathState& paths) {
    return paths.currentPath.empty() ? ' ' : paths.currentPath[0];
}

// A number as the final screen prints it: the sign place, the digits, a blank.
std::string printedNumber(int n) {
    return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n) + " ";
}

bool isSaveOperation(FailedOp op) {
    return op == FailedOp::CheckSaveTarget || op == FailedOp::DeleteBackup ||
           op == FailedOp::WriteForm || op == FailedOp::WriteExport;
}

// The two notices of a missing settings file or printer definition share
// their second line, the key and the effect.
Task<void> settingsNotice(Screen& s, AppSettings& settings, std::string firstLine,
                          int firstColumn) {
    s.alertBeep();
    s.clearPage();
    s.writeAt(10, firstColumn, firstLine, Colour::Red, Colour::Black);
    s.writeAt(12, 27, "Defaulting to PLAIN PRINTER");
    s.writeAt(24, 31, AnyKey, Colour::DarkGrey, Colour::Black);
    co_await s.nextKey();
    settings.printerFile = PlainPrinterFile;
}

// Row 25 cleared in red for the notices that refuse a file.
void clearRowInRed(Screen& s) {
    s.setColours(Colour::Red, Colour::Black);
    s.clearRows(25, 25);
    s.moveCursor(25, 1);
}

void endScreenLine(Screen& s, int row, const std::string& text) {
    s.writeAt(row, 1, text);
    s.moveCursor(row + 1, 1);
}

[[noreturn]] void notEnoughMemory(Screen& s) {
    s.alertBeep();
    s.setPages(ScreenPage::Shell, ScreenPage::Shell);
    s.setColours(Colour::LightGrey, Colour::Black);
    s.clearPage();
    endScreenLine(s, 1, "Not Enough Memory");
    s.moveCursor(3, 1);  // and an empty line
    endProgram(ErrorCodes::OutOfMemory);
}

[[noreturn]] void settingsWriteProtected(Screen& s, const PathState& paths) {
    s.alertBeep();
    s.setPages(ScreenPage::Shell, ScreenPage::Shell);
    s.clearPage();
    endScreenLine(s, 1, std::string("DISK WRITE PROTECTED   DRIVE  ") + driveOf(paths));
    endProgram(ErrorCodes::PermissionDenied);
}

// The number shown after "ERL= " for a failure of `op`: 100 for
// ReadSettings, then 100 more for each operation in the order of FailedOp
// (200 OpenPrinterDefinition, ... 1100 DeleteForm, 1200 Other).
int errorLocation(FailedOp op) {
    return 100 * (static_cast<int>(op) + 1);
}

// The cause a failed save names on row 25 ("DISK WRITE PROTECTED" for 70,
// "DISK FULL" for 61, "DISK ERROR" for an unnamed failure, ...).
std::string saveFailureCause(int code) {
    switch (code) {
        case ErrorCodes::PermissionDenied:
            return "DISK WRITE PROTECTED";
        case ErrorCodes::DiskFull:
            return "DISK FULL";
        case ErrorCodes::DiskNotReady:
            return "DISK NOT READY";
        case ErrorCodes::PathNotFound:
            return "PATH NOT FOUND";
        case ErrorCodes::BadFileName:
            return "BAD FILE NAME";
        case ErrorCodes::OutOfMemory:
            return "NOT ENOUGH MEMORY";
        default:
            return "DISK ERROR";
    }
}

// Row 25 from column 23: the cause, "  -  Drive  " and the drive of
// currentPath in red, then "Any Key to Continue" in cyan from column 62;
// sounds the error tone and waits for a key.
Task<void> showSaveFailure(Screen& s, const PathState& paths, int code) {
    s.errorTone();
    std::string text = saveFailureCause(code) + "  -  Drive  " + driveOf(paths);
    if (text.size() < 33) text.resize(33, ' ');
    s.writeAt(25, 23, text, Colour::Red, Colour::Black);
    s.setColours(Colour::Cyan, Colour::Black);
    s.writeText("      ");
    s.writeText(AnyKey);
    co_await s.nextKey();
}

// The printer error notice: " PRINTER ERROR " on row 25 from column 15 in
// white on red, then in black on brown up to column 80 either 16 blanks,
// "Any Key to Continue" and 16 blanks, or, with a cause, a blank, the cause
// in a field of PrinterCauseWidth characters, a blank and "Any Key to
// Continue". Alert beep; one key.
constexpr size_t PrinterCauseWidth = 30;
Task<void> showPrinterError(Screen& s, std::string cause) {
    s.alertBeep();
    s.writeAt(25, 15, " PRINTER ERROR ", Colour::White, Colour::Red);
    s.setColours(Colour::Black, Colour::Brown);
    if (cause.empty()) {
        s.writeText(std::string(16, ' ') + AnyKey + std::string(16, ' '));
    } else {
        s.writeText(" " + printField(cause, PrinterCauseWidth) + " " + AnyKey);
    }
    s.setColours(s.foreground(), Colour::Black);
    co_await s.nextKey();
}

// The first half of both final screens: the cursor back to its usual
// shape, the page cleared in light grey.
void clearForTheEnd(Screen& s) {
    s.setCursorShape(UnderlineStart, UnderlineStop);
    s.setCursorVisible(true);
    s.setColours(Colour::LightGrey, Colour::Black);
    s.clearPage();
}

// The final screen for an unexpected failure ("ERR= " code "    ERL= "
// location), then the end of the program with `code`.
[[noreturn]] void showFatalError(Screen& s, int code, int location) {
    clearForTheEnd(s);
    s.alertBeep();
    s.setPages(ScreenPage::Shell, ScreenPage::Shell);
    s.setColours(Colour::Green, Colour::Black);
    s.clearPage();
    endScreenLine(s, 1, "ERR= " + printedNumber(code) + "    ERL= " + printedNumber(location));
    endProgram(code);
}

}  // namespace

Task<ErrorOutcome> handleError(Ui ui, int code, FailedOp op, std::string cause) {
    // A save that fails keeps the form open and modified whatever the cause:
    // the user can free space, change the disk or choose another path.
    if (isSaveOperation(op)) {
        const bool recovers = code == ErrorCodes::FileNotFound &&
                              (op == FailedOp::CheckSaveTarget || op == FailedOp::DeleteBackup);
        if (recovers) co_return ErrorOutcome::Resumed;  // no target / no backup: the save goes on
        co_await showSaveFailure(ui.screen, ui.paths, code);
        co_return ErrorOutcome::SaveFailed;
    }

    if (code == ErrorCodes::OutOfMemory) notEnoughMemory(ui.screen);
    if (code == ErrorCodes::PermissionDenied && op == FailedOp::CreateSettings)
        settingsWriteProtected(ui.screen, ui.paths);
    if (code == ErrorCodes::FileNotFound && op == FailedOp::ReadSettings)
        co_return co_await showNotice(ui, NoticeId::SettingsFileMissing);
    if (code == ErrorCodes::FileNotFound && op == FailedOp::OpenPrinterDefinition)
        co_return co_await showNotice(ui, NoticeId::PrinterFileMissing);
    // A probe that fails is the answer to the question it asked.
    if (op == FailedOp::ProbeDirectory) co_return ErrorOutcome::Resumed;
    if (code == ErrorCodes::PermissionDenied && op == FailedOp::WriteSettingsAfterChoice)
        co_return co_await showNotice(ui, NoticeId::SettingsWriteProtected);
    if (op == FailedOp::SendToPrinter &&
        (code == ErrorCodes::PrinterTimeout || code == ErrorCodes::DeviceFault ||
         code == ErrorCodes::OutOfPaper)) {
        co_await showPrinterError(ui.screen, cause);
        co_return ErrorOutcome::PrinterFailed;
    }
    showFatalError(ui.screen, code, errorLocation(op));
}

void endAtUsersRequest(Screen& s) {
    clearForTheEnd(s);
    endProgram(0);
}

Task<ErrorOutcome> showNotice(Ui ui, NoticeId id) {
    Screen& s = ui.screen;
    switch (id) {
        case NoticeId::SettingsFileMissing:
            co_await settingsNotice(s, ui.settings, "File  KS.INI  Not Found", 29);
            break;
        case NoticeId::PrinterFileMissing:
            co_await settingsNotice(s, ui.settings,
                                    "File  " + ui.settings.printerFile + "  Not Found", 26);
            break;
        case NoticeId::SettingsWriteProtected: {
            s.alertBeep();
            s.writeAt(24, 11, " DISK WRITE PROTECTED ", Colour::LightCyan, Colour::Red);
            s.writeAt(24, 33, " Drive " + printField(ui.paths.currentPath, 2), Colour::LightBlue,
                      Colour::Black);
            s.writeAt(24, 51, AnyKey);
            // Esc abandons the printer choice; any other key writes again.
            const KeyCode key = co_await s.nextKey();
            if (key.isPlain(Ascii::Esc)) co_return ErrorOutcome::Cancelled;
            break;
        }
        case NoticeId::NotAsciiFile:
            s.errorTone();
            clearRowInRed(s);
            s.writeText("Not an Ascii File  or  Lines Longer than 136 Characters     ");
            s.setColours(Colour::Cyan, Colour::Black);
            s.writeText(AnyKey);
            for (;;) {
                const KeyCode key = co_await s.nextKey();
                if (!key.isExtended(Scan::AltH)) break;
                co_await showHelp(ui, HelpTopics::NotLoadable);
            }
            break;
    }
    co_return ErrorOutcome::Resumed;
}

Task<FileCheck> noticeCannotUseFile(Screen& s, std::string fileName, FileUse use) {
    FileCheck check;
    const std::string ext = fileName.size() >= 3 ? fileName.substr(fileName.size() - 3) : fileName;
    if (ext != "FM_" && ext != "FMS") check.loadAsText = true;
    if (ext == "EXE" || ext == "COM") {
        check.refused = true;
        s.errorTone();
        clearRowInRed(s);
        s.writeText(std::string("Cannot ") + (use == FileUse::Delete ? "Delete" : "Load") +
                    " a  ." + ext + "  File        ");
        s.setColours(Colour::Cyan, Colour::Black);
        s.writeText(AnyKey);
        co_await s.nextKey();
    }
    co_return check;
}

Task<bool> noticeFileLength(Screen& s, uint64_t length) {
    if (length > 0 && length <= MaxTextLength) co_return false;
    s.errorTone();
    clearRowInRed(s);
    s.writeText(std::string("File ") + (length == 0 ? " is  0  Length" : "Too Big") + "         " +
                AnyKey);
    co_await s.nextKey();
    co_return true;
}

Task<KeyCode> askYesNo(Ui ui, YesNoKind kind, YesNoLetters letters) {
    Screen& s = ui.screen;
    const bool showsCursor = kind != YesNoKind::SaveChanges;
    HelpTopic topic = ui.help.lastTopic;
    if (kind == YesNoKind::Overwrite) topic = HelpTopics::Overwrite;
    if (kind == YesNoKind::SaveChanges) topic = HelpTopics::SaveChanges;

    if (showsCursor) s.setCursorVisible(true);
    for (;;) {
        const Screen::Input input = co_await s.nextInput();
        if (input.isMouse) {
            // A click on the question's Y or N is that letter; anywhere
            // else it is nothing.
            if (!input.pressed() || input.mouse.row != ScreenRows) continue;
            if (letters.yesCol != 0 && input.mouse.col == letters.yesCol)
                co_return KeyCode::plainKey('Y');
            if (letters.noCol != 0 && input.mouse.col == letters.noCol)
                co_return KeyCode::plainKey('N');
            continue;
        }
        const KeyCode& key = input.key;
        if (key.extended()) {
            if (key.code != Scan::AltH) {
                s.errorTone();
                continue;
            }
            // The help viewer leaves the cursor hidden: put the question's
            // cursor back where it was.
            const int row = s.cursorRow(), col = s.cursorColumn();
            const bool visible = s.cursorVisible();
            co_await showHelp(ui, topic);
            s.moveCursor(row, col);
            s.setCursorVisible(visible || showsCursor);
            continue;
        }
        const uint8_t c = capitalOf(key.code);
        if (c == Ascii::Esc || c == 'Y' || c == 'N' ||
            (c == Ascii::Enter && kind != YesNoKind::SaveChanges))
            co_return KeyCode::plainKey(c);
        s.errorTone();
    }
}

}  // namespace kestra
