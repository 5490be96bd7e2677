// The help viewer on video page 3.
//
// Screen layout of page 3: row 1 the topic's title (light cyan on magenta)
// with "n" of the page at column 74 and the page count at columns 78-80;
// rows 3 onwards the page's records in cyan; row 24 a double line; row 25
// "Page Up / Page Down    for more" (only for a topic of several pages) and
// "ESC to Return" at column 68.
#include "screens/dialogs/help_viewer.h"

#include <algorithm>
#include <filesystem>

#include "models/help/help_file.h"
#include "platform/dos/dos.h"

namespace kestra {

namespace {

constexpr const char* HelpFileName = "KSHELP.HLP";
// Every topic lies in the first few hundred records; a megabyte holds them
// many times over, and nothing beyond is ever shown.
constexpr size_t HelpFileMaxBytes = 1 << 20;

// The copy of the help file installed with the program, or nothing. It lies
// on the host, outside the user's DOS drives, so it is read directly.
std::vector<uint8_t> readInstalledHelpFile(const std::string& dir) {
    if (dir.empty()) return {};
    return readInstalledFile(std::filesystem::path(dir) / HelpFileName, HelpFileMaxBytes);
}

// The help file of the start-up directory, else the installed copy, else
// nothing (the topic then shows empty pages). A help file that is missing,
// unreadable or no file at all (a directory, a FIFO), or a start-up
// directory that is gone, never ends the program: help is only ever read,
// and the open form must not be lost for it. A missing file is never
// created: the user's directory is left as it was.
std::vector<uint8_t> loadHelpFile(const DosFileSystem& dos, const PathState& paths,
                                  const std::string& installedDataDir) {
    try {
        return dos.readFile(paths.startupFile(HelpFileName), HelpFileMaxBytes);
    } catch (const DosError&) {
        return readInstalledHelpFile(installedDataDir);
    }
}

void showPage(Screen& s, const std::vector<uint8_t>& file, const HelpTopic& t, int page) {
    const int rows = std::clamp(t.lastLine + 1, 0, 21);  // rows 3..23 at most
    s.setColours(Colour::Cyan, Colour::Black);
    for (int i = 0; i < rows; ++i) s.writeAt(3 + i, 1, helpRecord(file, t.pageStart(page) + i));
}

Task<void> diskNotReady(Screen& s, char drive) {
    s.errorTone();
    s.writeAt(12, 28, std::string("Disk Not Ready     Drive ") + drive + "       ", Colour::Red,
              Colour::Black);
    s.writeAt(14, 31, "Any Key to Continue", Colour::Cyan, Colour::Black);
    co_await s.nextKey();
}

}  // namespace

bool checkDriveReady(const DosFileSystem& dos, char drive) {
    try {
        dos.probe(std::string(1, drive) + ":\\" + ProbeName);
    } catch (const DosError& e) {
        return e.code != ErrorCodes::DiskNotReady;
    }
    return true;
}

Task<void> showHelp(Ui ui, HelpTopic topic) {
    Screen& s = ui.screen;
    topic.pages = std::max(topic.pages, 1);
    ui.help.lastTopic = topic;

    s.setCursorVisible(false);
    s.setPages(ScreenPage::Help, ScreenPage::Help);
    s.clearPage();

    const char drive = ui.paths.startupDrive;
    if (drive != 'C' && !checkDriveReady(ui.dos, drive)) {
        co_await diskNotReady(s, drive);
        s.setPages(ui.workPage, ui.workPage);
        co_return;
    }

    s.setColours(Colour::LightGrey, Colour::Black);
    if (topic.pages > 1) s.writeAt(25, 1, "Page Up / Page Down    for more");
    s.writeAt(24, 1, std::string(80, static_cast<char>(205)));
    s.writeAt(25, 68, "ESC to Return");

    const std::vector<uint8_t> file = loadHelpFile(ui.dos, ui.paths, ui.installedDataDir);
    s.writeAt(1, 1, helpRecord(file, topic.firstRecord), Colour::LightCyan, Colour::Magenta);
    s.writeAt(1, 74, "1");
    s.writeAt(1, 78, " " + std::to_string(topic.pages) + " ");
    int page = 1;
    showPage(s, file, topic, page);

    for (;;) {
        const KeyCode key = co_await s.nextKey();
        if (key.isPlain(Ascii::Esc)) break;
        int next = page;
        if (key.isExtended(Scan::PgDn) && page < topic.pages) next = page + 1;
        if (key.isExtended(Scan::PgUp) && page > 1) next = page - 1;
        if (next == page) continue;
        page = next;
        s.writeAt(1, 73, " " + std::to_string(page) + " ", Colour::LightCyan, Colour::Magenta);
        showPage(s, file, topic, page);
    }
    s.setPages(ui.workPage, ui.workPage);
}

}  // namespace kestra
