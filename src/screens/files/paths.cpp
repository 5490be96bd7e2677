// The forms directory: the Change Path dialog, the path field and the check
// of a typed path.
#include "screens/files/paths.h"

#include <algorithm>
#include <optional>
#include <string>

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

namespace {

// The path field while a path is typed into it: what it holds, and the last
// path that passed the check. currentPath follows the field as it changes.
class PathFieldEditor {
  public:
    PathFieldEditor(FilesUi f, PathPlace place)
        : f_(f),
          place_(place),
          layout_(pathFieldLayout(place)),
          buffer_(f.ui.paths.currentPath),
          acceptedPath_(f.ui.paths.currentPath),
          acceptedSeparator_(f.ui.paths.separator) {}

    void showCursor() { showFieldCursor(screen(), layout_, buffer_); }

    // Whether the field was changed since it was opened.
    bool changed() const { return changed_; }

    // One key press: nothing while the field stays open, else how it was
    // left.
    Task<std::optional<PathExit>> handle(DosKey press) {
        const KeyCode& key = press.key;
        if (key.extended()) {
            if (key.code == Scan::AltH) {
                co_await showHelp(f_.ui, HelpTopics::PathField);
                showCursor();
            } else {
                screen().errorTone();
            }
            co_return std::nullopt;
        }
        const uint8_t c = capitalOf(key.code);
        if (c == Ascii::CtrlE && press.shift.ctrlHeld) {
            erase();
        } else if (c == Ascii::Enter && !buffer_.empty() && buffer_.back() == '?') {
            co_return co_await takeDefaultPath();
        } else if (c == Ascii::Enter || (c == Ascii::Tab && saveLine())) {
            co_return co_await takeTypedPath(c == Ascii::Tab ? PathExit::Tab : PathExit::Enter);
        } else if (c == Ascii::Esc && saveLine()) {
            co_return co_await returnToAcceptedPath();
        } else if (c == Ascii::Backspace) {
            rubOut();
        } else {
            type(c);
        }
        co_return std::nullopt;
    }

  private:
    Screen& screen() { return f_.ui.screen; }
    PathState& paths() { return f_.ui.paths; }
    bool saveLine() const { return place_ == PathPlace::SaveLine; }

    // A change in the field: the next save checks the path first.
    void noteChange() {
        f_.pathEdit.pathModified = true;
        changed_ = true;
    }

    // Ctrl-E: an empty field.
    void erase() {
        screen().writeAt(layout_.fieldRow, layout_.fieldCol, std::string(PathFieldWidth, ' '),
                         PathColour, Colour::Black);
        buffer_.clear();
        paths().currentPath.clear();
        noteChange();
        showCursor();
    }

    // "?" and Enter: the start-up directory, checked and listed. The main
    // menu's field is left with it; the save line's stays open.
    Task<std::optional<PathExit>> takeDefaultPath() {
        paths().currentPath = paths().startupPath;
        paths().separator = paths().startupSeparator;
        buffer_ = paths().currentPath;
        drawField(screen(), layout_, buffer_);
        const bool valid = co_await validatePath(f_.ui, f_.browser, place_);
        f_.pathEdit.pathModified = false;
        if (!valid) co_return std::nullopt;
        acceptedPath_ = paths().currentPath;
        acceptedSeparator_ = paths().separator;
        listFiles(f_.fileList(), ListingKind::Fresh);
        if (!saveLine()) co_return PathExit::Enter;
        showCursor();
        co_return std::nullopt;
    }

    // Enter (or Tab on the save line): the typed path, left with `exit`
    // once it passes the check; Enter lists it.
    Task<std::optional<PathExit>> takeTypedPath(PathExit exit) {
        paths().separator = separatorFor(buffer_);
        paths().currentPath = buffer_;
        const bool valid = co_await validatePath(f_.ui, f_.browser, place_);
        if (!valid) co_return std::nullopt;
        f_.pathEdit.pathModified = false;
        if (exit == PathExit::Tab) co_return PathExit::Tab;
        listFiles(f_.fileList(), ListingKind::Fresh);
        co_return PathExit::Enter;
    }

    // Esc on the save line: back to the last path that passed the check, so
    // that the program never runs on with a half-typed directory.
    Task<std::optional<PathExit>> returnToAcceptedPath() {
        if (paths().currentPath != acceptedPath_ || paths().separator != acceptedSeparator_) {
            paths().currentPath = acceptedPath_;
            paths().separator = acceptedSeparator_;
            drawField(screen(), layout_, acceptedPath_);
        }
        f_.pathEdit.pathModified = false;
        co_await validatePath(f_.ui, f_.browser, place_, true);  // only clears the message area
        co_return PathExit::Escape;
    }

    // Backspace: the last character goes; a path longer than the field
    // shifts back into view.
    void rubOut() {
        if (buffer_.empty()) {
            screen().errorTone();
            return;
        }
        const bool scrolled = buffer_.size() > PathFieldWidth;
        buffer_.pop_back();
        paths().currentPath = buffer_;
        noteChange();
        if (scrolled) {
            drawField(screen(), layout_, buffer_);
            showCursor();
        } else {
            screen().setColours(PathColour, Colour::Black);
            screen().moveCursor(layout_.fieldRow, fieldEnd(layout_, buffer_) + 1);
            screen().rubOut(layout_.fieldRow);
        }
    }

    // A typed character joins the path, unless the field is full or the
    // character has no place in a path.
    void type(uint8_t c) {
        if (c == '.' || c == '/' || buffer_.size() >= PathFieldWidth || c < 33 || c > 126) {
            screen().errorTone();
            return;
        }
        screen().setColours(PathColour, Colour::Black);
        screen().moveCursor(layout_.fieldRow, fieldEnd(layout_, buffer_));
        screen().writeText(std::string(1, static_cast<char>(c)));
        buffer_.push_back(static_cast<char>(c));
        paths().currentPath = buffer_;
        noteChange();
    }

    FilesUi f_;
    PathPlace place_;
    PathFieldLayout layout_;
    std::string buffer_;  // what the field holds
    std::string acceptedPath_;
    std::string acceptedSeparator_;
    bool changed_ = false;
};

// The outcome of checking the current path: a malformed one is refused as
// it stands, a well-formed one is probed (a failed probe goes to the error
// handler). A trailing "\" after a directory is marked in the field.
Task<int> probePath(Ui ui, PathFieldLayout l) {
    Screen& s = ui.screen;
    const std::string& path = ui.paths.currentPath;
    if (path.size() < 2 || path[1] != ':') co_return ErrorCodes::DeviceUnavailable;
    if (path.size() > 3 && path.back() == '\\') {
        s.putCell(s.activePage(), l.fieldRow, fieldEnd(l, path) - 1, '\\',
                  attributeFor(MarkColour, Colour::Black));
        co_return ErrorCodes::PathNotFound;
    }
    int failedCode = 0;
    try {
        ui.dos.probe(path + ui.paths.separator + ProbeName);
    } catch (const DosError& e) {
        failedCode = e.code;
    }
    if (failedCode == 0)
        co_return ErrorCodes::FileNotFound;  // the probe file exists: the directory does too
    co_await handleError(ui, failedCode, FailedOp::ProbeDirectory);
    co_return failedCode;
}

// The message for a path that failed the check with `outcome`.
std::string pathFaultMessage(int outcome, bool saveLine) {
    if (outcome == ErrorCodes::DiskNotReady) return "Disk Not Ready   ";
    if (outcome == ErrorCodes::PathNotFound || outcome == ErrorCodes::BadFileName)
        return "Not a Valid Path ";
    return saveLine ? "Not a Valid Drive" : "Not a Valid Drive" + std::string(10, ' ');
}

// The error tone and the message at the message place; on the save line
// also the hint that "?" gives the default path (not for a disk that is not
// ready). A drive that does not exist is marked in the field.
void showPathFault(Screen& s, const PathFieldLayout& l, bool saveLine, int outcome) {
    s.errorTone();
    s.writeAt(l.messageRow, l.messageCol, pathFaultMessage(outcome, saveLine), MessageColour,
              Colour::Black);
    if (saveLine && outcome != ErrorCodes::DiskNotReady) {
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

}  // namespace

Task<PathFieldResult> editPath(FilesUi f, PathPlace place) {
    PathFieldEditor field(f, place);
    field.showCursor();
    for (;;) {
        const DosKey press = co_await f.ui.screen.nextKeyPress();
        const std::optional<PathExit> exit = co_await field.handle(press);
        if (exit) co_return PathFieldResult{*exit, field.changed()};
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

    const int outcome = co_await probePath(ui, l);
    browser.findResult = outcome;
    const bool valid = outcome == ErrorCodes::FileNotFound;
    if (!valid) showPathFault(s, l, saveLine, outcome);

    if (place == PathPlace::PrinterSelection) co_return valid;
    showFieldCursor(s, l, ui.paths.currentPath);
    co_return valid;
}

}  // namespace kestra
