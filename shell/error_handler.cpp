// The program-wide error handler, the eight notices, the yes/no question and
// the final screens.
//
// Notices draw on the active page, where the failing operation's screen is:
// notices 1 and 2 fill the start-up screen, notice 3 uses row 24 of the
// printer selection, the others use row 25 of the main menu or the editor.
#include "shell/error_handler.h"

#include <stdexcept>

#include "files/help_viewer.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "shell/main_menu.h"
#include "shell/program.h"

namespace kestra {

namespace {

constexpr const char* AnyKey = "Any Key to Continue";
// A text file above this length cannot be loaded as a form.
constexpr uint64_t MaxTextLength = 17392;

char driveOf(const Program& p) {
    return p.paths.currentPath.empty() ? ' ' : p.paths.currentPath[0];
}

// A number as the final screen prints it: the sign place, the digits, a blank.
std::string printedNumber(int n) {
    return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n) + " ";
}

bool isSaveOperation(FailedOp op) {
    return op == FailedOp::CheckSaveTarget || op == FailedOp::DeleteBackup ||
           op == FailedOp::WriteForm || op == FailedOp::WriteExport;
}

// Notices 1 and 2 share their second line, the key and the effect.
void settingsNotice(Program& p, const std::string& firstLine, int firstColumn) {
    Screen& s = p.screen;
    s.alertBeep();
    s.clearPage();
    s.writeAt(10, firstColumn, firstLine, 4, 0);
    s.writeAt(12, 27, "Defaulting to PLAIN PRINTER");
    s.writeAt(24, 31, AnyKey, 8, 0);
    s.waitKey();
    p.settings.printerFile = PlainPrinterFile;
    p.printerName = "PLAIN";
}

// Row 25 cleared in red for notices 5, 6 and 7.
void clearRowInRed(Screen& s) {
    s.setColours(4, 0);
    s.clearRows(25, 25);
    s.moveCursor(25, 1);
}

// The end of notices 5, 6 and 7: the key was read, the Alt-key bar comes
// back and the caller learns that the file was refused.
void endRefusal(Program& p) {
    drawAltBar(p);
    p.flags.cancelRequested = 1;
}

void endScreenLine(Screen& s, int row, const std::string& text) {
    s.writeAt(row, 1, text);
    s.moveCursor(row + 1, 1);
}

[[noreturn]] void notEnoughMemory(Program& p) {
    Screen& s = p.screen;
    s.alertBeep();
    s.setPages(ScreenPage::Shell, ScreenPage::Shell);
    s.setColours(7, 0);
    s.clearPage();
    endScreenLine(s, 1, "Not Enough Memory");
    s.moveCursor(3, 1);  // and an empty line
    endProgram(ErrorCodes::OutOfMemory);
}

[[noreturn]] void settingsWriteProtected(Program& p) {
    Screen& s = p.screen;
    s.alertBeep();
    s.setPages(ScreenPage::Shell, ScreenPage::Shell);
    s.clearPage();
    endScreenLine(s, 1, std::string("DISK WRITE PROTECTED   DRIVE  ") + driveOf(p));
    endProgram(ErrorCodes::PermissionDenied);
}

}  // namespace

int errorLocation(FailedOp op) {
    return 100 * (static_cast<int>(op) + 1);
}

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

void showSaveFailure(Program& p, int code) {
    Screen& s = p.screen;
    s.errorTone();
    std::string text = saveFailureCause(code) + "  -  Drive  " + driveOf(p);
    if (text.size() < 33) text.resize(33, ' ');
    s.writeAt(25, 23, text, 4, 0);
    s.setColours(3, 0);
    s.writeText("      ");
    s.writeText(AnyKey);
    s.waitKey();
}

void handleError(Program& p, int code, FailedOp op) {
    p.flags.unexpectedFailure = false;
    p.flags.lastFindResult = 0;

    // A save that fails keeps the form open and modified whatever the cause:
    // the user can free space, change the disk or choose another path.
    if (isSaveOperation(op)) {
        const bool recovers = code == ErrorCodes::FileNotFound &&
                              (op == FailedOp::CheckSaveTarget || op == FailedOp::DeleteBackup);
        if (recovers) return;  // no target / no backup: the save goes on
        showSaveFailure(p, code);
        p.flags.saveFailed = true;
        // An export that failed gives the form its own extension back.
        if (op == FailedOp::WriteExport) p.doc.extension = p.doc.entryExtension;
        return;
    }

    if (code == ErrorCodes::OutOfMemory) notEnoughMemory(p);
    if (code == ErrorCodes::PermissionDenied && op == FailedOp::CreateSettings)
        settingsWriteProtected(p);
    if (code == ErrorCodes::FileNotFound && op == FailedOp::ReadSettings) {
        showNotice(p, NoticeId::SettingsMissing);
        return;
    }
    if (code == ErrorCodes::FileNotFound && op == FailedOp::OpenPrinterDefinition) {
        showNotice(p, NoticeId::PrinterMissing);
        return;
    }
    if (op == FailedOp::ProbeDirectory) {
        p.flags.lastFindResult = code;
        return;
    }
    if (code == ErrorCodes::PermissionDenied && op == FailedOp::WriteSettingsAfterChoice) {
        showNotice(p, NoticeId::SettingsWriteProtected);
        return;
    }
    if (op == FailedOp::SendToPrinter &&
        (code == ErrorCodes::PrinterTimeout || code == ErrorCodes::DeviceFault ||
         code == ErrorCodes::OutOfPaper)) {
        showNotice(p, NoticeId::PrinterError);
        p.flags.printAborted = true;
        return;
    }
    p.flags.unexpectedFailure = true;
    showFatalError(p, code, errorLocation(op));
}

void showFatalError(Program& p, int code, int location) {
    Screen& s = p.screen;
    s.setCursorShape(UnderlineStart, UnderlineStop);
    s.setCursorVisible(true);
    s.setColours(7, 0);
    s.clearPage();
    if (p.flags.unexpectedFailure) {
        s.alertBeep();
        s.setPages(ScreenPage::Shell, ScreenPage::Shell);
        s.setColours(2, 0);
        s.clearPage();
        endScreenLine(s, 1, "ERR= " + printedNumber(code) + "    ERL= " + printedNumber(location));
    }
    endProgram(code);
}

void showNotice(Program& p, NoticeId id) {
    Screen& s = p.screen;
    switch (id) {
        case NoticeId::SettingsMissing:
            settingsNotice(p, "File  KS.INI  Not Found", 29);
            return;
        case NoticeId::PrinterMissing:
            settingsNotice(p, "File  " + p.settings.printerFile + "  Not Found", 26);
            return;
        case NoticeId::SettingsWriteProtected: {
            s.alertBeep();
            s.writeAt(24, 11, " DISK WRITE PROTECTED ", 11, 4);
            s.writeAt(24, 33, " Drive " + printField(p.paths.currentPath, 2), 9, 0);
            s.writeAt(24, 51, AnyKey);
            const KeyCode key = s.waitKey();
            // Esc abandons the printer choice; any other key writes again.
            p.flags.cancelRequested = key.isPlain(Ascii::Esc) ? 1 : 0;
            return;
        }
        case NoticeId::PrinterError:
            s.alertBeep();
            s.writeAt(25, 15, " PRINTER ERROR ", 15, 4);
            s.setColours(0, 6);
            s.writeText(std::string(16, ' ') + AnyKey + std::string(16, ' '));
            s.setColours(s.foreground(), 0);
            s.waitKey();
            return;
        case NoticeId::NotAsciiFile:
            s.errorTone();
            clearRowInRed(s);
            s.writeText("Not an Ascii File  or  Lines Longer than 136 Characters     ");
            s.setColours(3, 0);
            s.writeText(AnyKey);
            while (s.waitKey().isExtended(Scan::AltH)) showHelp(p, HelpTopics::NotLoadable);
            endRefusal(p);
            return;
        case NoticeId::SaveWriteProtected:
            showSaveFailure(p, ErrorCodes::PermissionDenied);
            return;
        case NoticeId::CannotUseFile:
        case NoticeId::FileLength:
            // These two judge a file: noticeCannotUseFile and noticeFileLength.
            throw std::invalid_argument("notice needs the file it judges");
    }
}

FileCheck noticeCannotUseFile(Program& p, const std::string& fileName) {
    FileCheck check;
    const bool deleting = p.flags.cancelRequested == 43;
    if (!deleting) p.flags.cancelRequested = 0;
    const std::string ext = fileName.size() >= 3 ? fileName.substr(fileName.size() - 3) : fileName;
    if (ext != "FM_" && ext != "FMS") check.loadAsText = true;
    if (ext == "EXE" || ext == "COM") {
        check.refused = true;
        Screen& s = p.screen;
        s.errorTone();
        clearRowInRed(s);
        s.writeText(std::string("Cannot ") + (deleting ? "Delete" : "Load") + " a  ." + ext +
                    "  File        ");
        s.setColours(3, 0);
        s.writeText(AnyKey);
        s.waitKey();
        endRefusal(p);
    }
    return check;
}

bool noticeFileLength(Program& p, uint64_t length) {
    if (length > 0 && length <= MaxTextLength) return false;
    Screen& s = p.screen;
    s.errorTone();
    clearRowInRed(s);
    s.writeText(std::string("File ") + (length == 0 ? " is  0  Length" : "Too Big") + "         " +
                AnyKey);
    s.waitKey();
    endRefusal(p);
    return true;
}

KeyCode askYesNo(Program& p, YesNoKind kind) {
    Screen& s = p.screen;
    const bool showsCursor = kind != YesNoKind::SaveChanges;
    HelpTopic topic{p.help.lastTopic, p.help.lastLines, p.help.lastPages};
    if (kind == YesNoKind::Overwrite) topic = HelpTopics::Overwrite;
    if (kind == YesNoKind::SaveChanges) topic = HelpTopics::SaveChanges;

    if (showsCursor) s.setCursorVisible(true);
    for (;;) {
        KeyCode key = s.waitKey();
        if (key.extended()) {
            if (key.code != Scan::AltH) {
                s.errorTone();
                continue;
            }
            // The help viewer leaves the cursor hidden: put the question's
            // cursor back where it was.
            const int row = s.cursorRow(), col = s.cursorColumn();
            const bool visible = s.cursorVisible();
            showHelp(p, topic);
            s.moveCursor(row, col);
            s.setCursorVisible(visible || showsCursor);
            continue;
        }
        uint8_t c = key.code;
        if (c >= 65 && c <= 122) c &= static_cast<uint8_t>(~0x20);
        if (c == Ascii::Esc || c == 'Y' || c == 'N' ||
            (c == Ascii::Enter && kind != YesNoKind::SaveChanges))
            return KeyCode::plainKey(c);
        s.errorTone();
    }
}

}  // namespace kestra
