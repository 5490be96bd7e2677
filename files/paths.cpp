// The forms directory: the Change Path dialog, the path field and the check
// of a typed path, plus the "Please Wait" line and the clearing of the
// editor pages.
#include "files/paths.h"

#include <algorithm>

#include "files/file_browser.h"
#include "files/help_viewer.h"
#include "platform/dos.h"
#include "shell/error_handler.h"
#include "shell/program.h"

namespace kestra {

namespace {

constexpr uint8_t CtrlE = 5;
constexpr int PathColour = Colour::LightBlue;
constexpr int MessageColour = Colour::Red;
constexpr int MarkColour = Colour::LightRed;
constexpr uint8_t MessageBar = 223;  // upper half block: the save line's separator row

// The column just after the last character shown, where the cursor stands. "C:\FORMS" in a field
// starting at column 15 gives 23; an empty path gives the field's first column, and a path longer
// than the field stops at its end.
int fieldEnd(const PathFieldLayout& l, const std::string& path) {
    return l.fieldCol + static_cast<int>(std::min<size_t>(path.size(), PathFieldWidth));
}

// The text is filled up to the field width, so the rest of a longer path shown before is wiped.
void drawField(Program& p, const PathFieldLayout& l, const std::string& path) {
    p.screen.writeAt(l.fieldRow, l.fieldCol, printField(pathFieldText(path), PathFieldWidth),
                     PathColour, 0);
}

void showFieldCursor(Program& p, const PathFieldLayout& l, const std::string& path) {
    p.screen.setColours(PathColour, 0);
    p.screen.moveCursor(l.fieldRow, fieldEnd(l, path));
    p.screen.setCursorVisible(true);
}

// A change in the path field: the next save must treat its target as new.
void noteChange(Program& p) {
    p.pathEdit.pathModified = true;
    p.doc.lastFileName.clear();
    p.flags.saveFailed = false;
}

}  // namespace

// A path too long for the field shows its tail, the end being where editing happens. Typing stops
// at the field width, so a longer path can only come from elsewhere, such as the startup path.
std::string pathFieldText(const std::string& path) {
    return path.size() > PathFieldWidth ? path.substr(path.size() - PathFieldWidth) : path;
}

PathFieldLayout pathFieldLayout(PathPlace place) {
    if (place == PathPlace::SaveLine) return PathFieldLayout{25, 33, 24, 29};
    return PathFieldLayout{14, 15, 17, 30};
}

// What has to stand between the path and a file name: nothing after "C:" or "C:\", a backslash
// after "C:\FORMS". Without the backslash, the last directory and the file name would run
// together.
std::string separatorFor(const std::string& path) {
    if (path.size() == 2) return "";
    if (path.size() == 3 && path.back() == '\\') return "";
    return "\\";
}

// Only paints the dialog; the keys are handled by editPath. Row 14, column 15 must agree with the
// field position in pathFieldLayout, because editPath writes there.
void changePathDialog(Program& p) {
    Screen& s = p.screen;
    s.setColours(1, 0);
    s.writeAt(12, 50, std::string(29, ' '));
    s.writeAt(24, 1, std::string(80, ' '));
    s.writeAt(25, 15, std::string(66, ' '));
    clearListArea(p);

    s.writeAt(14, 1, "Change Path:  ", 2, 0);
    s.writeAt(14, 15, pathFieldText(p.paths.currentPath), PathColour, 0);

    s.writeAt(17, 1, "Enter ", 3, 0);
    s.writeAt(17, 7, " ? ", PathColour, 0);
    s.writeAt(17, 10, " for", 3, 0);
    s.writeAt(18, 1, "Default Path", 3, 0);
    s.writeAt(20, 1, "Ctrl-E", PathColour, 0);
    s.writeAt(20, 7, "  to", 3, 0);
    s.writeAt(21, 1, "Erase Path", 3, 0);
}

// `buffer` and currentPath change together on each edit, while the separator is worked out only on
// Enter or Tab. A path that fails the check keeps the loop running with its text in place. Away
// from the save line, Esc and Tab are refused with the tone, so only a path that passes ends the
// editing.
PathExit editPath(Program& p, PathPlace place) {
    Screen& s = p.screen;
    const PathFieldLayout l = pathFieldLayout(place);
    const bool saveLine = place == PathPlace::SaveLine;
    std::string buffer = p.paths.currentPath;
    // The last path that passed the check: Esc on the save line goes back to
    // it, so the program never runs on with a half-typed directory.
    std::string acceptedPath = p.paths.currentPath;
    // Saved with the path because Enter stores a new separator before the check, and a refused
    // path would otherwise leave its own behind.
    std::string acceptedSeparator = p.paths.separator;

    showFieldCursor(p, l, buffer);
    for (;;) {
        const KeyCode key = s.waitKey();
        // Handled first, because an extended key's code is a scan code and must not reach the
        // character tests below.
        if (key.extended()) {
            if (key.code == Scan::AltH) {
                showHelp(p, HelpTopics::PathField);
                showFieldCursor(p, l, buffer);
            } else {
                s.errorTone();
            }
            continue;
        }

        uint8_t c = key.code;
        // Clearing bit 0x20 turns 'a' (97) into 'A' (65). Codes 91 to 95, among them the
        // backslash, have the bit clear already and pass unchanged.
        if (c >= 65 && c <= 122) c &= static_cast<uint8_t>(~0x20);

        // Code 5 counts as Ctrl+E only while Ctrl is held; otherwise it ends in the refusal below
        // as a control code.
        if (c == CtrlE && s.readShiftState().ctrlHeld) {
            s.writeAt(l.fieldRow, l.fieldCol, std::string(PathFieldWidth, ' '), PathColour, 0);
            buffer.clear();
            p.paths.currentPath.clear();
            noteChange(p);
            showFieldCursor(p, l, buffer);
        } else if (c == Ascii::Enter && !buffer.empty() && buffer.back() == '?') {
            // Whatever was typed before the '?' is dropped. This branch has to come before the
            // plain Enter, which would check the '?' as part of the path.
            p.paths.currentPath = p.paths.startupPath;
            p.paths.separator = p.paths.startupSeparator;
            buffer = p.paths.currentPath;
            drawField(p, l, buffer);
            const bool valid = validatePath(p, place);
            p.pathEdit.pathModified = false;
            if (valid) {
                acceptedPath = p.paths.currentPath;
                acceptedSeparator = p.paths.separator;
                listFiles(p, ListingKind::Fresh);
                if (!saveLine) return PathExit::Enter;
                // The cursor is put back after listFiles, since editing goes on here on the save
                // line.
                showFieldCursor(p, l, buffer);
            }
        } else if (c == Ascii::Enter || (c == Ascii::Tab && saveLine)) {
            // Both values must be stored before the check, which reads them from p.paths and not
            // from the buffer.
            p.paths.separator = separatorFor(buffer);
            p.paths.currentPath = buffer;
            if (validatePath(p, place)) {
                p.pathEdit.pathModified = false;
                // Tab leaves without a new listing; Enter lists the new directory first.
                if (c == Ascii::Tab) return PathExit::Tab;
                listFiles(p, ListingKind::Fresh);
                return PathExit::Enter;
            }
        } else if (c == Ascii::Esc && saveLine) {
            p.flags.cancelRequested = 1;
            // After an accepted '?' the saved pair is the startup path, so Esc returns to that and
            // not to the path the field opened with.
            if (p.paths.currentPath != acceptedPath || p.paths.separator != acceptedSeparator) {
                p.paths.currentPath = acceptedPath;
                p.paths.separator = acceptedSeparator;
                drawField(p, l, acceptedPath);
            }
            p.pathEdit.pathModified = false;
            validatePath(p, place);  // with Esc as the last key: only clears the message area
            return PathExit::Escape;
        } else if (c == Ascii::Backspace) {
            if (buffer.empty()) {
                s.errorTone();
                continue;
            }
            // Taken before the character goes: a path longer than the field shows its tail, so
            // each removal shifts the whole text and the field is redrawn. Otherwise one cell is
            // enough.
            const bool scrolled = buffer.size() > PathFieldWidth;
            buffer.pop_back();
            p.paths.currentPath = buffer;
            noteChange(p);
            if (scrolled) {
                drawField(p, l, buffer);
                showFieldCursor(p, l, buffer);
            } else {
                s.setColours(PathColour, 0);
                // The buffer is already shorter, so + 1 gives the column after the removed
                // character. With "C:\AB" from column 15, the B stood in column 19 and the cursor
                // goes to 20.
                s.moveCursor(l.fieldRow, fieldEnd(l, buffer) + 1);
                s.rubOut(l.fieldRow);
            }
        } else if (c == '.' || c == '/' || buffer.size() >= PathFieldWidth || c < 33 || c > 126) {
            s.errorTone();
        } else {
            s.setColours(PathColour, 0);
            // The column comes from the buffer before the new character is added; after push_back
            // it would be one too far right.
            s.moveCursor(l.fieldRow, fieldEnd(l, buffer));
            s.writeText(std::string(1, static_cast<char>(c)));
            buffer.push_back(static_cast<char>(c));
            p.paths.currentPath = buffer;
            noteChange(p);
        }
    }
}

// Tests the directory by probing for a file name in it, and leaves the outcome in lastFindResult
// as well as in the return value. It works on currentPath and separator, which must be set as a
// pair beforehand.
bool validatePath(Program& p, PathPlace place) {
    Screen& s = p.screen;
    const PathFieldLayout l = pathFieldLayout(place);
    const bool saveLine = place == PathPlace::SaveLine;

    p.flags.lastFindResult = 0;
    s.setCursorVisible(false);
    if (saveLine) {
        // Restores the bar over columns 27 to 68. The longest message with its hint takes 17 + 10
        // + 1 + 12 = 40 columns from 29, so it ends at 68 too.
        s.writeAt(24, 27, std::string(42, static_cast<char>(MessageBar)), 8, 0);
        if (s.lastKey().isPlain(Ascii::Esc)) return false;
    }

    std::string message = "Not a Valid Drive";
    if (!saveLine) message += std::string(10, ' ');
    bool hint = true;

    const std::string& path = p.paths.currentPath;
    int outcome = 0;
    // A path must start with a drive and colon; an empty or relative one is refused without
    // touching the disk.
    if (path.size() < 2 || path[1] != ':') {
        outcome = ErrorCodes::DeviceUnavailable;
    } else if (path.size() > 3 && path.back() == '\\') {
        // separatorFor would add a second backslash here, so the closing one is refused and
        // marked. "C:\AB\" from column 15 has it in column 20.
        outcome = ErrorCodes::PathNotFound;
        s.putCell(s.activePage(), l.fieldRow, fieldEnd(l, path) - 1, '\\',
                  attributeFor(MarkColour, 0));
    } else {
        outcome = ErrorCodes::FileNotFound;  // the probe file exists: the directory does too
        try {
            p.dos.probe(path + p.paths.separator + ProbeName);
        } catch (const DosError& e) {
            handleError(p, e.code, FailedOp::ProbeDirectory);
            outcome = p.flags.lastFindResult;
        }
    }
    p.flags.lastFindResult = outcome;

    // "File not found" is the good result: the directory could be searched and merely lacks the
    // probe name.
    const bool valid = outcome == ErrorCodes::FileNotFound;
    if (!valid) {
        if (outcome == ErrorCodes::DiskNotReady) {
            message = "Disk Not Ready   ";
            hint = false;
        } else if (outcome == ErrorCodes::PathNotFound || outcome == ErrorCodes::BadFileName) {
            // The blank at the end makes this 17 characters like the other two texts, so each
            // covers the one before it. Outcomes not named here keep the drive message.
            message = "Not a Valid Path ";
        }
        s.errorTone();
        s.writeAt(l.messageRow, l.messageCol, message, MessageColour, 0);
        if (saveLine && hint) {
            s.writeText("    Enter ");
            s.setColours(PathColour, 0);
            s.writeText("?");
            s.setColours(MessageColour, 0);
            s.writeText(" For Default");
        }
        if (outcome == ErrorCodes::DeviceUnavailable) {
            const uint8_t mark = attributeFor(MarkColour, 0);
            // Recolours the first two cells of the field, where the drive letter and colon stand,
            // and leaves their characters alone.
            s.putAttribute(s.activePage(), l.fieldRow, l.fieldCol, mark);
            s.putAttribute(s.activePage(), l.fieldRow, l.fieldCol + 1, mark);
        }
    }

    // Printer selection gets the cursor back hidden; the other places get it at the end of the
    // path, whether the path passed or not.
    if (place == PathPlace::PrinterSelection) return valid;
    showFieldCursor(p, l, path);
    return valid;
}

// The text follows the 34 blanks directly, so it starts in column 35 and its 31 columns end at 65;
// the rest of row 25 stays. The editor's colours are set again at the end.
void showPleaseWait(Program& p) {
    Screen& s = p.screen;
    s.setCursorVisible(false);
    s.moveCursor(25, 1);
    s.writeText(std::string(34, ' '));
    s.setColours(19, s.background());  // cyan with the blink bit
    s.writeText(printField("Please Wait", 31));
    s.setColours(p.editor.style.fg, p.editor.style.bg);
}

// Clears the screen only, not the form, and leaves rows 24 and 25 alone. The caller's active page
// is restored, but the cursor stays hidden.
void clearWorkPages(Program& p) {
    Screen& s = p.screen;
    s.setColours(Keep, 0);
    s.setCursorVisible(false);
    const int active = s.activePage();
    s.setPages(ScreenPage::Editor);
    s.clearRows(1, 23);
    s.setPages(ScreenPage::Shadow);
    s.clearRows(1, 23);
    s.setPages(active);
    s.setColours(p.editor.style.fg, p.editor.style.bg);
}

}  // namespace kestra
