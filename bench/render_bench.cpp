// How many bytes the terminal renderer sends, and how soon the first frame
// appears.
//
// The real TerminalConsole draws into a pseudo-terminal (terminal type
// xterm-256color, 80 x 25); a thread counts what arrives on the other side.
// Figures: the start-up time to the first complete frame, and the bytes for
// the first frame, one changed cell, a one-row scroll of rows 1 to 23, and a
// repaint of all 23 rows. Each figure is the median of several runs.
//
// Then the form editor itself runs on that terminal: a Program with the
// TerminalConsole, a drive C in a temporary directory and a printer port in
// memory, a master form full of text, and enterEditor() on a thread of its
// own. Keys are written to the pseudo-terminal's other side as a terminal
// sends them, one at a time; the editor draws at each key wait exactly as the
// program does, and the bytes that follow each key are one operation's cost:
// a typed character (overwrite and insert), a one-row scroll (Down on row 23)
// and a one-column scroll (Right on column 80 of a 132-column form).
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bench/pseudo_terminal.h"
#include "editor/view.h"
#include "platform/dos.h"
#include "platform/printer_port.h"
#include "platform/terminal_console.h"
#include "session/editor_loop.h"
#include "shell/program.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<long> received{0};
std::atomic<bool> stop{false};

void drain(int master) {
    char buf[8192];
    while (!stop) {
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0)
            received += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// Waits until nothing more has arrived for a while; the bytes since `from`.
long settle(long from) {
    long last = -1;
    while (received != last) {
        last = received;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return last - from;
}

// A page that looks like a form: a frame, words in style Normal (2 on 0)
// and a fill-in field (3 on 0) on every row.
void fillRow(std::vector<uint8_t>& page, int row, unsigned seed) {
    for (int c = 0; c < 80; ++c) {
        uint8_t* cell = &page[160 * (row - 1) + 2 * c];
        unsigned v = (seed * 2654435761u + c * 40503u) >> 7;
        bool field = c >= 50 && c < 50 + static_cast<int>(seed % 20);
        cell[0] = c == 0 || c == 79 ? 186
                  : field           ? '_'
                  : c > 45          ? ' '
                                    : static_cast<uint8_t>(v % 6 == 0 ? ' ' : 'a' + v % 26);
        cell[1] = field ? 0x03 : 0x02;
    }
}

long median(std::vector<long> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ---- The form editor on the terminal ----

// Waits for the first byte after `from` (a key that draws nothing gives up
// after a second), then until the output has settled; the bytes since `from`.
long afterKey(long from) {
    const auto limit = Clock::now() + std::chrono::seconds(1);
    while (received == from && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return settle(from);
}

// Sends the bytes a terminal sends for one key.
void sendKey(int master, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

// The keys as xterm sends them with the cursor keys in normal mode (the
// renderer leaves the keypad mode off).
const std::string KeyDown = "\x1b[B";
const std::string KeyRight = "\x1b[C";
const std::string KeyInsert = "\x1b[2~";
const std::string KeyEsc = "\x1b";

// A master form full of text across all 136 columns and 63 rows: words in
// style Normal, blanks between them, and a field of underscores (style 3)
// in every 40 columns.
void fillForm(kestra::FormDocument& d) {
    using kestra::FieldKind;
    for (int row = 1; row <= kestra::FormRows; ++row) {
        for (int col = 1; col <= kestra::FormMaxColumns; ++col) {
            const unsigned v =
                (static_cast<unsigned>(row) * 2654435761u + static_cast<unsigned>(col) * 40503u) >>
                7;
            const int f = col % 40;
            const bool field = f >= 28 && f < 30 + row % 10;
            const bool blank = !field && v % 6 == 0;
            d.ch(row, col) = field   ? kestra::UnderscoreChar
                             : blank ? kestra::BlankChar
                                     : static_cast<uint16_t>('a' + v % 26);
            d.style(row, col) = field ? kestra::LineStyle : kestra::NormalStyle;
            d.kind(row, col) = field   ? FieldKind::FieldPosition
                               : blank ? FieldKind::Blank
                                       : FieldKind::MasterText;
        }
    }
    d.recomputeRowLengths();
}

struct EditorWorkload {
    const char* name;
    int widthChoice;                    // 1: 80 columns, 3: 132 columns
    std::vector<std::string> setUp;     // keys that bring the cursor into place
    std::vector<std::string> measured;  // one operation each
    // Where the editor should stand after all keys: form row, form column
    // and the view's corner, to show that every key was carried out.
    int row, col, viewRow, viewCol;
};

struct SessionResult {
    std::vector<long> bytes;  // per measured key
    std::string problem;      // empty when the editor ended where expected
};

// A directory of its own for drive C, removed at the end.
struct TempDrive {
    std::filesystem::path root;
    TempDrive() {
        root =
            std::filesystem::temp_directory_path() / ("kestra-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "FORMS");
    }
    ~TempDrive() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// One editor session on the pseudo-terminal: the form drawn, the editor
// entered, the set-up keys, then each measured key with the bytes it cost,
// and Esc to leave.
SessionResult editorSession(int master, int slave, const TempDrive& drive,
                            const EditorWorkload& w) {
    SessionResult result;
    kestra::DriveMap drives;
    drives.map('C', drive.root);
    kestra::DosFileSystem dos(drives, "C:\\FORMS");
    kestra::MemoryPrinterPort port;
    kestra::TerminalConsole console(kestra::TerminalOptions{slave, slave, "xterm-256color"});
    kestra::Program p(console, dos, port);

    p.doc.reset();
    p.doc.setWidth(w.widthChoice);
    fillForm(p.doc);
    p.doc.extension = ".FM_";
    p.formMode = kestra::FormMode::NewMaster;
    p.workPage = kestra::ScreenPage::Editor;
    p.screen.setPages(kestra::ScreenPage::Editor, kestra::ScreenPage::Editor);

    long before = received;
    std::string failure;
    std::thread editor([&] {
        try {
            kestra::redrawView(p);
            kestra::enterEditor(p);
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "the editor ended with an exception";
        }
    });
    afterKey(before);  // the first frame
    // The set-up keys go in one write, as a fast typist's would.
    std::string setUp;
    for (const std::string& key : w.setUp) setUp += key;
    before = received;
    sendKey(master, setUp);
    afterKey(before);
    for (const std::string& key : w.measured) {
        before = received;
        sendKey(master, key);
        result.bytes.push_back(afterKey(before));
    }
    sendKey(master, KeyEsc);
    editor.join();
    console.shutdown();
    settle(received);

    const kestra::EditorState& e = p.editor;
    if (!failure.empty()) {
        result.problem = failure;
    } else if (e.formRow() != w.row || e.formCol() != w.col || e.viewRow != w.viewRow ||
               e.viewCol != w.viewCol) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "ended at row %d column %d, view %d/%d, not row %d column %d, view %d/%d",
                      e.formRow(), e.formCol(), e.viewRow, e.viewCol, w.row, w.col, w.viewRow,
                      w.viewCol);
        result.problem = buf;
    }
    return result;
}

std::vector<std::string> repeated(const std::string& key, int n) {
    return std::vector<std::string>(static_cast<size_t>(n), key);
}

// Digits, so that every typed character differs from the letters under it.
std::vector<std::string> digits(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back(std::string(1, static_cast<char>('0' + i % 10)));
    return keys;
}

double meanOf(const std::vector<long>& v) {
    double sum = 0;
    for (long x : v) sum += static_cast<double>(x);
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

}  // namespace

int main() {
    bench::PseudoTerminal pty;
    if (!bench::openPseudoTerminal(pty)) return 1;
    const int master = pty.master;
    const int slave = pty.slave;
    std::thread reader(drain, master);

    std::vector<uint8_t> page(kestra::PageBytes, 0);
    for (int r = 1; r <= 25; ++r) fillRow(page, r, static_cast<unsigned>(r));
    kestra::ScreenView view;
    view.cells = page.data();
    view.cursorVisible = true;

    const int runs = 7;
    std::vector<long> startMs, firstFrame, oneCell, scroll, repaint;
    for (int run = 0; run < runs; ++run) {
        long before = received;
        auto t0 = Clock::now();
        kestra::TerminalConsole console(kestra::TerminalOptions{slave, slave, "xterm-256color"});
        console.present(view);
        auto t1 = Clock::now();
        startMs.push_back(std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count());
        firstFrame.push_back(settle(before));

        // One cell.
        before = received;
        page[160 * 11 + 2 * 40] ^= 1;
        console.present(view);
        oneCell.push_back(settle(before));

        // Rows 1..23 up by one, a new row 23 in attribute 3.
        before = received;
        std::memmove(&page[0], &page[160], 160 * 22);
        fillRow(page, 23, 1000u + static_cast<unsigned>(run));
        console.present(view);
        scroll.push_back(settle(before));

        // All 23 rows new.
        before = received;
        for (int r = 1; r <= 23; ++r) fillRow(page, r, 5000u + static_cast<unsigned>(r + 31 * run));
        console.present(view);
        repaint.push_back(settle(before));
        console.shutdown();
        settle(received);
    }
    // The editor: the cursor is placed with single steps from the form's
    // top left corner (form row 1, column 1, view 0/0).
    const int ops = 20;
    std::vector<std::string> toTypingSpot = repeated(KeyDown, 11);
    for (const std::string& k : repeated(KeyRight, 9)) toTypingSpot.push_back(k);
    std::vector<std::string> toInsertSpot = toTypingSpot;
    toInsertSpot.push_back(KeyInsert);
    const EditorWorkload workloads[] = {
        {"typed character (overwrite)", 1, toTypingSpot, digits(ops), 12, 10 + ops, 0, 0},
        {"typed character (insert)", 1, toInsertSpot, digits(ops), 12, 10 + ops, 0, 0},
        {"one-row scroll (Down on row 23)", 1, repeated(KeyDown, 22), repeated(KeyDown, ops),
         23 + ops, 1, ops, 0},
        {"one-column scroll (Right on column 80, 132 wide)", 3, repeated(KeyRight, 79),
         repeated(KeyRight, ops), 1, 80 + ops, 0, ops},
    };
    const int editorRuns = 5;
    TempDrive drive;
    struct Figures {
        std::vector<long> perRun;  // mean bytes per key of each run, rounded
        long fewest = -1, most = 0;
        std::string problem;
    };
    std::vector<Figures> figures(std::size(workloads));
    for (int run = 0; run < editorRuns; ++run) {
        for (size_t i = 0; i < std::size(workloads); ++i) {
            SessionResult r = editorSession(master, slave, drive, workloads[i]);
            Figures& f = figures[i];
            f.perRun.push_back(std::lround(meanOf(r.bytes)));
            for (long b : r.bytes) {
                f.fewest = f.fewest < 0 ? b : std::min(f.fewest, b);
                f.most = std::max(f.most, b);
            }
            if (f.problem.empty()) f.problem = r.problem;
        }
    }

    stop = true;
    reader.join();

    std::printf("terminal renderer, xterm-256color 80x25, median of %d runs\n", runs);
    std::printf("  start-up to first frame:  %.2f ms\n", median(startMs) / 1000.0);
    std::printf("  first frame:              %ld bytes\n", median(firstFrame));
    std::printf("  one cell changed:         %ld bytes\n", median(oneCell));
    std::printf("  scroll of rows 1-23:      %ld bytes\n", median(scroll));
    std::printf("  repaint of 23 rows:       %ld bytes\n", median(repaint));

    std::printf(
        "\nform editor on the terminal, master form full of text, %d keys a run,\n"
        "bytes per key: median over %d runs of each run's mean; fewest and most of any key\n",
        ops, editorRuns);
    std::printf("  %-50s %8s %8s %8s\n", "operation", "bytes", "fewest", "most");
    for (size_t i = 0; i < std::size(workloads); ++i) {
        const Figures& f = figures[i];
        std::printf("  %-50s %8ld %8ld %8ld\n", workloads[i].name, median(f.perRun), f.fewest,
                    f.most);
        if (!f.problem.empty()) std::printf("    (the editor %s)\n", f.problem.c_str());
    }
    return 0;
}
