// The line tools on screen: DRAW GRID of the whole 136 x 63 form, and the
// drawing steps of DRAW LINES and DUPLICATE.
//
// DRAW GRID: a master form of 136 columns full of text (bench_common.h),
// the anchor at form row 1, column 1, a marker every 4 columns along row 1
// (34 markers, the view scrolling to the right edge) and every 2 rows down
// column 1 (31 more, the view scrolling back left and down to row 63), then
// End. Through the real renderer (the TerminalConsole on a pseudo-terminal,
// as render_bench does): the bytes the terminal receives for defining the
// coordinates and for End, and how soon after End its first byte arrives.
// Headless: the time of End itself, as the difference between whole runs
// with and without it.
//
// Drawing steps, headless: keys per second through the whole tool, a square
// drawn over and over (so most steps find junctions with the lines already
// there), in DRAW LINES and in DUPLICATE.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "dev/bench/bench_common.h"
#include "dev/bench/pseudo_terminal.h"
#include "dev/bench/terminal_session.h"
#include "platform/terminal/terminal_console.h"
#include "screens/editor/view.h"
#include "screens/session/editor_loop.h"
#include "shell/program.h"
#include "tests/support/test_program.h"

namespace {

using bench::TempDrive;
using bench::TerminalReader;
using Clock = std::chrono::steady_clock;

// The coordinates of the whole-form grid, as key-script tokens and as the
// bytes xterm sends for them.
struct GridKeys {
    std::string script;
    std::vector<std::string> terminal;
    void add(const char* token, const char* bytes) {
        script += std::string(token) + " ";
        terminal.emplace_back(bytes);
    }
};

GridKeys wholeFormGrid() {
    GridKeys k;
    k.add("C-F4", "\x1b[1;5S");
    // The anchor's marker is placed by the tool; the next ones every 4
    // columns up to column 133.
    for (int col = 5; col <= kestra::FormMaxColumns; col += 4) {
        for (int i = 0; i < 3; ++i) k.add("Right", "\x1b[C");
        k.add("\"*\"", "*");
    }
    for (int row = 3; row <= kestra::FormRows; row += 2) {
        k.add("Down", "\x1b[B");
        k.add("Down", "\x1b[B");
        k.add("\"*\"", "*");
    }
    return k;
}
const char* const EndScript = "End";
const char* const EndBytes = "\x1b[F";
const char* const EscBytes = "\x1b";

// A master of 136 columns, blank or full of text (bench_common.h).
enum class Content { Blank, Text };

void setUpForm(kestra::Program& p, Content content) {
    if (content == Content::Text) {
        p.doc = kestra::bench::fullForm();
    } else {
        p.doc.reset();
        p.doc.setWidth(4);
    }
    p.doc.extension = ".FM_";
    p.formMode = kestra::FormMode::NewMaster;
    p.workPage = kestra::ScreenPage::Editor;
    p.screen.setPages(kestra::ScreenPage::Editor, kestra::ScreenPage::Editor);
}

struct TerminalFigures {
    long definitionBytes = 0;
    long endBytes = 0;
    double endFirstByteMs = 0;
    bool tableDrawn = false;
};

// One editor session on the pseudo-terminal: the grid defined key by key,
// each key sent once the program has answered the one before, as a
// typist's keys arrive (keys sent in one burst would be drawn once at the
// end, the renderer letting waiting keys go first), then End.
TerminalFigures terminalGrid(const TerminalReader& reader, int slave, const TempDrive& drive,
                             Content content) {
    TerminalFigures f;
    bench::TerminalProgram t(slave, drive);
    kestra::Program& p = t.program;
    setUpForm(p, content);

    long before = reader.received();
    std::thread editor = bench::editorThread(p);
    reader.afterKey(before);  // the first frame
    before = reader.received();
    for (const std::string& key : wholeFormGrid().terminal) {
        const long sentAt = reader.received();
        reader.send(key);
        reader.firstByteAfter(sentAt, Clock::now());
    }
    f.definitionBytes = reader.settle(before);
    before = reader.received();
    const auto sent = Clock::now();
    reader.send(EndBytes);
    f.endFirstByteMs = reader.firstByteAfter(before, sent);
    f.endBytes = reader.settle(before);
    f.tableDrawn = p.doc.ch(1, 1) == 218 && p.doc.ch(63, 133) == 217 && !p.editor.gridMode;
    reader.send(EscBytes);
    editor.join();
    t.console.shutdown();
    reader.settle(reader.received());
    return f;
}

// Seconds for the whole program headless to run `script` in the editor of
// a 136-column form; `ended` tells where the cursor stood at the end.
double headlessSeconds(const std::string& script, Content content,
                       kestra::CellPos* ended = nullptr) {
    kestra::test::TestProgram tp;
    kestra::Program& p = tp.program();
    setUpForm(p, content);
    tp.keys(script);
    const double seconds = bench::headlessEditorSeconds(tp);
    if (ended != nullptr) *ended = {p.editor.formRow(), p.editor.formCol()};
    return seconds;
}

using kestra::bench::median;

// A square of 40 x 10 cells, its path `rounds` times over.
std::string squares(int rounds) {
    std::string round;
    for (const auto& [key, n] : {std::pair{"Right", 40}, {"Down", 10}, {"Left", 40}, {"Up", 10}})
        for (int i = 0; i < n; ++i) round += std::string(key) + " ";
    std::string script;
    for (int i = 0; i < rounds; ++i) script += round;
    return script;
}
constexpr int StepsPerSquare = 100;

void gridFigures(const TerminalReader& reader, int slave, const TempDrive& drive, Content content) {
    const int terminalRuns = 5;
    std::vector<long> definition, end;
    std::vector<double> firstByte;
    bool drawn = true;
    for (int run = 0; run < terminalRuns; ++run) {
        const TerminalFigures f = terminalGrid(reader, slave, drive, content);
        definition.push_back(f.definitionBytes);
        end.push_back(f.endBytes);
        firstByte.push_back(f.endFirstByteMs);
        drawn = drawn && f.tableDrawn;
    }
    const GridKeys grid = wholeFormGrid();
    const int headlessRuns = 1001;
    std::vector<double> with, without;
    for (int run = 0; run < headlessRuns; ++run) {
        without.push_back(headlessSeconds(grid.script, content));
        with.push_back(headlessSeconds(grid.script + EndScript, content));
    }

    std::printf("on a %s%s\n", content == Content::Text ? "form full of text" : "blank form",
                drawn ? "" : "  -- THE TABLE WAS NOT DRAWN AS EXPECTED");
    std::printf("  terminal (xterm-256color 80x25), median of %d runs:\n", terminalRuns);
    std::printf("    defining the coordinates (%zu keys):        %8ld bytes\n",
                grid.terminal.size(), median(definition));
    std::printf("    End:                                        %8ld bytes\n", median(end));
    std::printf("    End to its first byte on the terminal:      %8.2f ms\n", median(firstByte));
    std::printf("  headless, median of %d runs:\n", headlessRuns);
    std::printf("    the whole run, Ctrl+F4 to End:              %8.3f ms\n", median(with) * 1000);
    std::printf("    the same without End:                       %8.3f ms\n",
                median(without) * 1000);
    std::printf("    End (drawGrid and the view painted):        %8.3f ms\n",
                (median(with) - median(without)) * 1000);
}

}  // namespace

int main() {
    bench::PseudoTerminal pty;
    if (!bench::openPseudoTerminal(pty)) return 1;
    const TerminalReader reader(pty.master);
    const TempDrive drive;

    std::printf("DRAW GRID of the whole 136 x 63 form, markers every 4 columns and 2 rows\n");
    std::printf("(34 + 31 markers, the view scrolling right, back left and down)\n");
    gridFigures(reader, pty.slave, drive, Content::Blank);
    gridFigures(reader, pty.slave, drive, Content::Text);

    const int rounds = 400;
    std::printf(
        "\ndrawing steps headless on a blank form, a 40 x 10 square drawn %d times\n"
        "over (%d steps; after the first round every step meets lines)\n",
        rounds, rounds * StepsPerSquare);
    for (const auto& [name, start] : {std::pair{"DRAW LINES", "Down Right C-F5 "},
                                      std::pair{"DUPLICATE", "Down Right C-F6 "}}) {
        kestra::CellPos ended;
        const double seconds = headlessSeconds(start + squares(rounds), Content::Blank, &ended);
        // Every step drew and moved on, so the path closed where it began.
        const bool closed = ended == kestra::CellPos{2, 2};
        std::printf("  %-12s %12.0f steps/s%s\n", name, rounds * StepsPerSquare / seconds,
                    closed ? "" : "  -- SOME STEPS DID NOT MOVE");
    }
    return 0;
}
