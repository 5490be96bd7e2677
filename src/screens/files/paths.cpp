// The forms directory: the Change Path dialog, the path field and the check
// of a typed path.
#include "screens/files/paths.h"

#include <algorithm>

#include "platform/dos/dos.h"
#include "screens/dialogs/error_handler.h"
#include "screens/dialogs/help_viewer.h"
#include "screens/files/file_browser.h"

namespace kestra {

namespace {

constexpr int PathColour = Colour::LightBlue;
constexpr int MessageColour = Colour::Red;
constexpr int MarkColour = Colour::LightRed;
constexpr uint8_t MessageBar = 223;  // upper half block: the save line's separator row

int fieldEnd(const PathFieldLayout& l, const std::string& path) {
    return l.fieldCol + static_cast<int>(std::min<size_t>(path.size(), PathFieldWidth));
}

void drawField(Screen& s, const PathFieldLayout& l, const std::string& path) {
    s.writeAt(l.fieldRow, l.fieldCol, printField(pathFieldText(path), PathFieldWidth), PathColour,
              Colour::Black);
}

void showFieldCursor(Screen& s, const PathFieldLayout& l, const std::string& path) {
    s.setColours(PathColour, Colour::Black);
    s.moveCursor(l.fieldRow, fieldEnd(l, path));
    s.setCursorVisible(true);
}

}  // namespace

std::string pathFieldText(const std::string& path) {
    return path.size() > PathFieldWidth ? path.substr(path.size() - PathFieldWidth) : path;
}

PathFieldLayout pathFieldLayout(PathPlace place) {
    if (place == PathPlace::SaveLine) return PathFieldLayout{25, 33, 24, 29};
    return PathFieldLayout{14, 15, 17, 30};
}

std::string separatorFor(const std::string& path) {
    if (path.size() == 2) return "";
    if (path.size() == 3 && path.back() == '\\') return "";
    return "\\";
}

void changePathDialog(Screen& s, const PathState& paths) {
    s.setColours(Colour::Blue, Colour::Black);
    s.writeAt(12, 50, std::string(29, ' '));
    s.writeAt(24, 1, std::string(80, ' '));
    s.writeAt(25, 15, std::string(66, ' '));
    clearListArea(s);

    s.writeAt(14, 1, "Change Path:  ", Colour::Green, Colour::Black);
    s.writeAt(14, 15, pathFieldText(paths.currentPath), PathColour, Colour::Black);

    s.writeAt(17, 1, "Enter ", Colour::Cyan, Colour::Black);
    s.writeAt(17, 7, " ? ", PathColour, Colour::Black);
    s.writeAt(17, 10, " for", Colour::Cyan, Colour::Black);
    s.writeAt(18, 1, "Default Path", Colour::Cyan, Colour::Black);
    s.writeAt(20, 1, "Ctrl-E", PathColour, Colour::Black);
    s.writeAt(20, 7, "  to", Colour::Cyan, Colour::Black);
    s.writeAt(21, 1, "Erase Path", Colour::Cyan, Colour::Black);
}

Task<PathFieldResult> editPath(FilesUi f, PathPlace place) {
    Screen& s = f.ui.screen;
    PathState& paths = f.ui.paths;
    const PathFieldLayout l = pathFieldLayout(place);
    const bool saveLine = place == PathPlace::SaveLine;
    PathFieldResult result;
    // A change in the field: the next save checks the path first.
    auto noteChange = [&] {
        f.pathEdit.pathModified = true;
        result.changed = true;
    };
    auto leave = [&](PathExit exit) {
        result.exit = exit;
        return result;
    };
    std::string buffer = paths.currentPath;
    // The last path that passed the check: Esc on the save line goes back to
    // it, so the program never runs on with a half-typed directory.
    std::string acceptedPath = paths.currentPath;
    std::string acceptedSeparator = paths.separator;

    showFieldCursor(s, l, buffer);
    for (;;) {
        const DosKey press = co_await s.nextKeyPress();
        const KeyCode& key = press.key;
        if (key.extended()) {
            if (key.code == Scan::AltH) {
                co_await showHelp(f.ui, HelpTopics::PathField);
                showFieldCursor(s, l, buffer);
            } else {
                s.errorTone();
            }
            continue;
        }

        const uint8_t c = capitalOf(key.code);

        if (c == Ascii::CtrlE && press.shift.ctrlHeld) {
            s.writeAt(l.fieldRow, l.fieldCol, std::string(PathFieldWidth, ' '), PathColour,
                      Colour::Black);
            buffer.clear();
            paths.currentPath.clear();
            noteChange();
            showFieldCursor(s, l, buffer);
        } else if (c == Ascii::Enter && !buffer.empty() && buffer.back() == '?') {
            paths.currentPath = paths.startupPath;
            paths.separator = paths.startupSeparator;
            buffer = paths.currentPath;
            drawField(s, l, buffer);
            const bool valid = co_await validatePath(f.ui, f.browser, place);
            f.pathEdit.pathModified = false;
            if (valid) {
                acceptedPath = paths.currentPath;
                acceptedSeparator = paths.separator;
                listFiles(f.fileList(), ListingKind::Fresh);
                if (!saveLine) co_return leave(PathExit::Enter);
                showFieldCursor(s, l, buffer);
            }
        } else if (c == Ascii::Enter || (c == Ascii::Tab && saveLine)) {
            paths.separator = separatorFor(buffer);
            paths.currentPath = buffer;
            if (co_await validatePath(f.ui, f.browser, place)) {
                f.pathEdit.pathModified = false;
                if (c == Ascii::Tab) co_return leave(PathExit::Tab);
                listFiles(f.fileList(), ListingKind::Fresh);
                co_return leave(PathExit::Enter);
            }
        } else if (c == Ascii::Esc && saveLine) {
            if (paths.currentPath != acceptedPath || paths.separator != acceptedSeparator) {
                paths.currentPath = acceptedPath;
                paths.separator = acceptedSeparator;
                drawField(s, l, acceptedPath);
            }
            f.pathEdit.pathModified = false;
            co_await validatePath(f.ui, f.browser, place, true);  // only clears the message area
            co_return leave(PathExit::Escape);
        } else if (c == Ascii::Backspace) {
            if (buffer.empty()) {
                s.errorTone();
                continue;
            }
            const bool scrolled = buffer.size() > PathFieldWidth;
            buffer.pop_back();
            paths.currentPath = buffer;
            noteChange();
            if (scrolled) {
                drawField(s, l, buffer);
                showFieldCursor(s, l, buffer);
            } else {
                s.setColours(PathColour, Colour::Black);
                s.moveCursor(l.fieldRow, fieldEnd(l, buffer) + 1);
                s.rubOut(l.fieldRow);
            }
        } else if (c == '.' || c == '/' || buffer.size() >= PathFieldWidth || c < 33 || c > 126) {
            s.errorTone();
        } else {
            s.setColours(PathColour, Colour::Black);
            s.moveCursor(l.fieldRow, fieldEnd(l, buffer));
            s.writeText(std::string(1, static_cast<char>(c)));
            buffer.push_back(static_cast<char>(c));
            paths.currentPath = buffer;
            noteChange();
        }
    }
}

Task<bool> validatePath(Ui ui, FileBrowser& browser, PathPlace place, bool leftWithEsc) {
    Screen& s = ui.screen;
    const PathFieldLayout l = pathFieldLayout(place);
    const bool saveLine = place == PathPlace::SaveLine;

    browser.findResult = 0;
    s.setCursorVisible(false);
    if (saveLine) {
        s.writeAt(24, 27, std::string(42, static_cast<char>(MessageBar)), Colour::DarkGrey,
                  Colour::Black);
        if (leftWithEsc) co_return false;
    }

    std::string message = "Not a Valid Drive";
    if (!saveLine) message += std::string(10, ' ');
    bool hint = true;

    const std::string& path = ui.paths.currentPath;
    int outcome = 0;
    if (path.size() < 2 || path[1] != ':') {
        outcome = ErrorCodes::DeviceUnavailable;
    } else if (path.size() > 3 && path.back() == '\\') {
        outcome = ErrorCodes::PathNotFound;
        s.putCell(s.activePage(), l.fieldRow, fieldEnd(l, path) - 1, '\\',
                  attributeFor(MarkColour, Colour::Black));
    } else {
        outcome = ErrorCodes::FileNotFound;  // the probe file exists: the directory does too
        int failedCode = 0;
        try {
            ui.dos.probe(path + ui.paths.separator + ProbeName);
        } catch (const DosError& e) {
            failedCode = e.code;
        }
        if (failedCode != 0) {
            co_await handleError(ui, failedCode, FailedOp::ProbeDirectory);
            outcome = failedCode;
        }
    }
    browser.findResult = outcome;

    const bool valid = outcome == ErrorCodes::FileNotFound;
    if (!valid) {
        if (outcome == ErrorCodes::DiskNotReady) {
            message = "Disk Not Ready   ";
            hint = false;
        } else if (outcome == ErrorCodes::PathNotFound || outcome == ErrorCodes::BadFileName) {
            message = "Not a Valid Path ";
        }
        s.errorTone();
        s.writeAt(l.messageRow, l.messageCol, message, MessageColour, Colour::Black);
        if (saveLine && hint) {
            s.writeText("    Enter ");
            s.setColours(PathColour, Colour::Black);
            s.writeText("?");
            s.setColours(MessageColour, Colour::Black);
            s.writeText(" For Default");
        }
        if (outcome == ErrorCodes::DeviceUnavailable) {
            const uint8_t mark = attributeFor(MarkColour, Colour::Black);
            s.putAttribute(s.activePage(), l.fieldRow, l.fieldCol, mark);
            s.putAttribute(s.activePage(), l.fieldRow, l.fieldCol + 1, mark);
        }
    }

    if (place == PathPlace::PrinterSelection) co_return valid;
    showFieldCursor(s, l, path);
    co_return valid;
}

}  // namespace kestra
