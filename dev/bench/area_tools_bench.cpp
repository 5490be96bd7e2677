// MOVE and the row and column commands on a full 136 x 63 master form
// (bench_common.h): the bytes the terminal receives per command and the
// time per command.
//
// MOVE: the block of rows 1-62, columns 1-135 is highlighted, then each
// Insert moves it one cell diagonally, down-right and back up-left by turns
// (two cursor steps between the Inserts are sent but not counted); the
// whole form, which cannot move down-right, gives Too Far on each Insert
// (a key then takes the message away, not counted). Shift+Insert,
// Shift+Delete, Ctrl+Shift+F9 and Ctrl+Shift+F10 are repeated at the
// form's top-left cell.
//
// Terminal bytes: through the real renderer, the TerminalConsole on a
// pseudo-terminal (xterm-256color, 80 x 25), as render_bench measures them:
// each counted key is sent once the program has answered the one before.
// Time: the whole program headless, the run with the commands less the
// run without them, per command (the cursor steps of MOVE included).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "dev/bench/bench_common.h"
#include "dev/bench/pseudo_terminal.h"
#include "dev/bench/terminal_session.h"
#include "screens/editor/view.h"
#include "screens/session/editor_loop.h"
#include "shell/program.h"
#include "tests/support/test_program.h"

namespace {

using bench::TempDrive;
using bench::TerminalReader;
using Clock = std::chrono::steady_clock;

// Keys as key-script tokens and as the bytes xterm sends for them.
struct Keys {
    std::string script;
    std::string bytes;
    Keys& add(const char* token, const char* sent, int times = 1) {
        for (int i = 0; i < times; ++i) {
            script += std::string(token) + " ";
            bytes += sent;
        }
        return *this;
    }
};

const char* const Up = "\x1b[A";
const char* const Down = "\x1b[B";
const char* const Right = "\x1b[C";
const char* const Left = "\x1b[D";
const char* const EndKey = "\x1b[F";
const char* const Esc = "\x1b";

// One counted key and the keys sent after it without being counted.
struct Unit {
    Keys counted;
    Keys after;
};

struct Workload {
    const char* name;
    Keys setUp;
    std::vector<Unit> cycle;  // the units, taken in turn
    Keys finish;              // ends a tool still running
    // Where the program must end up after `units` units: the cursor's form
    // cell, and for MOVE the block back at the top-left corner.
    kestra::CellPos cursor;
    bool blockBack = false;
};

// MOVE highlighting a block of `rows` x `cols` from the top-left corner,
// End, and the cursor one cell down-right of the anchor.
Keys highlighted(int rows, int cols) {
    Keys k;
    k.add("C-F1", "\x1b[1;5P").add("Down", Down, rows - 1).add("Right", Right, cols - 1);
    k.add("End", EndKey).add("Down", Down).add("Right", Right);
    return k;
}

void setUpForm(kestra::Program& p) {
    p.doc = kestra::bench::fullForm();
    p.doc.extension = ".FM_";
    p.formMode = kestra::FormMode::EditMaster;
    p.workPage = kestra::ScreenPage::Editor;
    p.screen.setPages(kestra::ScreenPage::Editor, kestra::ScreenPage::Editor);
}

// The program ended as the workload says it must.
bool endedWell(const kestra::Program& p, const Workload& w) {
    const kestra::EditorState& e = p.editor;
    if (e.formRow() != w.cursor.row || e.formCol() != w.cursor.col || e.areaActive()) return false;
    if (!w.blockBack) return true;
    const kestra::FormDocument full = kestra::bench::fullForm();
    // The block stands where it started; the cells it left on its way
    // (row 63, column 136) are cleared.
    return p.doc.ch(1, 1) == full.ch(1, 1) && p.doc.ch(62, 135) == full.ch(62, 135) &&
           p.doc.style(30, 70) == full.style(30, 70) && p.doc.ch(63, 10) == kestra::BlankChar &&
           p.doc.ch(10, 136) == kestra::BlankChar;
}

struct TerminalFigures {
    std::vector<long> bytes;  // per counted key
    bool ended = false;
};

TerminalFigures onTerminal(const TerminalReader& reader, int slave, const TempDrive& drive,
                           const Workload& w, int units) {
    TerminalFigures f;
    bench::TerminalProgram t(slave, drive);
    kestra::Program& p = t.program;
    setUpForm(p);
    long before = reader.received();
    std::thread editor = bench::editorThread(p);
    reader.afterKey(before);  // the first frame
    const auto unmeasured = [&](const std::string& bytes) {
        if (bytes.empty()) return;
        const long from = reader.received();
        reader.send(bytes);
        reader.afterKey(from);
    };
    unmeasured(w.setUp.bytes);
    for (int i = 0; i < units; ++i) {
        const Unit& u = w.cycle[static_cast<size_t>(i) % w.cycle.size()];
        before = reader.received();
        reader.send(u.counted.bytes);
        f.bytes.push_back(reader.afterKey(before));
        unmeasured(u.after.bytes);
    }
    unmeasured(w.finish.bytes);
    f.ended = endedWell(p, w);
    reader.send(Esc);
    editor.join();
    t.console.shutdown();
    reader.settle(reader.received());
    return f;
}

// Seconds for the whole program headless to run `script` in the editor.
double headlessSeconds(const std::string& script, const Workload* check = nullptr,
                       bool* ended = nullptr) {
    kestra::test::TestProgram tp;
    kestra::Program& p = tp.program();
    setUpForm(p);
    tp.keys(script);
    const double seconds = bench::headlessEditorSeconds(tp);
    if (check != nullptr && ended != nullptr) *ended = endedWell(p, *check);
    return seconds;
}

using kestra::bench::median;

std::string unitsScript(const Workload& w, int units) {
    std::string s;
    for (int i = 0; i < units; ++i) {
        const Unit& u = w.cycle[static_cast<size_t>(i) % w.cycle.size()];
        s += u.counted.script + u.after.script;
    }
    return s;
}

}  // namespace

int main() {
    bench::PseudoTerminal pty;
    if (!bench::openPseudoTerminal(pty)) return 1;
    const TerminalReader reader(pty.master);
    const TempDrive drive;

    const auto keys = [](const char* token, const char* bytes) { return Keys{}.add(token, bytes); };
    const Keys insert = keys("IC", "\x1b[2~");
    const Keys end = keys("End", EndKey);
    Keys upLeft, downRight;
    upLeft.add("Up", Up).add("Left", Left);
    downRight.add("Down", Down).add("Right", Right);
    const auto atCorner = [&](const char* name, const char* token, const char* bytes) {
        return Workload{name, {}, {{keys(token, bytes), {}}}, {}, {1, 1}};
    };
    const std::vector<Workload> workloads = {
        {"MOVE 62 x 135 block one cell diagonally (Insert)",
         highlighted(62, 135),
         {{insert, upLeft}, {insert, downRight}},
         end,
         {2, 2},
         true},
        {"MOVE whole form one down-right (Too Far)",
         highlighted(63, 136),
         {{insert, keys("\"x\"", "x")}},
         end,
         {2, 2}},
        atCorner("Shift+Insert (insert a row)", "S-IC", "\x1b[2;2~"),
        atCorner("Shift+Delete (delete a row)", "S-DC", "\x1b[3;2~"),
        atCorner("Ctrl+Shift+F9 (insert a column)", "C-S-F9", "\x1b[20;6~"),
        atCorner("Ctrl+Shift+F10 (delete a column)", "C-S-F10", "\x1b[21;6~"),
    };

    const int terminalRuns = 3, terminalUnits = 20;
    const int headlessRuns = 21, headlessUnits = 200;
    std::printf("a full 136 x 63 master form\n");
    std::printf("  terminal bytes per command (xterm-256color 80x25), median of %d runs of %d\n",
                terminalRuns, terminalUnits);
    std::printf("  time per command headless, median of %d runs of %d\n\n", headlessRuns,
                headlessUnits);
    std::printf("  %-50s %8s %8s %8s %12s\n", "command", "bytes", "fewest", "most", "us/command");
    for (const Workload& w : workloads) {
        std::vector<long> bytes;
        bool ended = true;
        for (int run = 0; run < terminalRuns; ++run) {
            const TerminalFigures f = onTerminal(reader, pty.slave, drive, w, terminalUnits);
            bytes.insert(bytes.end(), f.bytes.begin(), f.bytes.end());
            ended = ended && f.ended;
        }
        std::vector<double> with, without;
        for (int run = 0; run < headlessRuns; ++run) {
            bool headlessEnded = false;
            with.push_back(
                headlessSeconds(w.setUp.script + unitsScript(w, headlessUnits) + w.finish.script,
                                &w, &headlessEnded));
            ended = ended && headlessEnded;
            without.push_back(headlessSeconds(w.setUp.script + w.finish.script));
        }
        const double perCommandUs = (median(with) - median(without)) * 1e6 / headlessUnits;
        std::printf("  %-50s %8ld %8ld %8ld %12.1f%s\n", w.name, median(bytes),
                    *std::min_element(bytes.begin(), bytes.end()),
                    *std::max_element(bytes.begin(), bytes.end()), perCommandUs,
                    ended ? "" : "  -- DID NOT END AS EXPECTED");
    }
    return 0;
}
