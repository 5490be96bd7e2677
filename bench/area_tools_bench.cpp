// Time per command of the area tools and the row and column commands on a
// full 136 x 63 master, through the form editor's key loop with a headless
// console: the form operation, the repaint of both editor pages and the
// status line, without a terminal (render_bench counts the terminal bytes
// of the same commands).
//
// Each workload is a set-up (keys that bring the editor into place, for
// MOVE the highlighting of the block) and a unit repeated many times. The
// time of the set-up alone is taken off, so the figure is one unit's time.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_common.h"
#include "session/editor_loop.h"
#include "shell/program.h"
#include "tests/support/test_program.h"

namespace {

using kestra::test::TestProgram;

std::string repeated(const std::string& key, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += key + " ";
    return out;
}

// Seconds for the editor to carry out `script` on a full master whose
// cursor stands at form row 1, column 1.
double secondsFor(const std::string& script) {
    TestProgram tp;
    kestra::Program& p = tp.program();
    p.doc = kestra::bench::fullForm();
    p.formMode = kestra::FormMode::EditMaster;
    p.workPage = kestra::ScreenPage::Editor;
    p.screen.setPages(kestra::ScreenPage::Editor, kestra::ScreenPage::Editor);
    tp.keys(script);
    const auto start = std::chrono::steady_clock::now();
    tp.run([&] { kestra::enterEditor(p); });
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    if (tp.unreadKeys() != 0) std::printf("  (%zu keys left unread)\n", tp.unreadKeys());
    return spent.count();
}

struct Workload {
    const char* name;
    std::string setUp;
    std::string unit;
    int commandsPerUnit;
    int units;
};

}  // namespace

int main() {
    // MOVE of the block of rows 1-62, columns 1-135: highlighted, then
    // moved one cell down-right and back up-left by turns (each Insert
    // with its two cursor steps). The whole form cannot move down-right:
    // its Insert shows Too Far, and a key takes the message away.
    const std::string highlightBlock =
        "C-F1 " + repeated("Down", 61) + repeated("Right", 134) + "End Down Right";
    const std::string highlightForm =
        "C-F1 " + repeated("Down", 62) + repeated("Right", 135) + "End Down Right";
    const Workload workloads[] = {
        {"MOVE 62 x 135 block one cell diagonally (Insert)", highlightBlock,
         "IC Up Left IC Down Right", 2, 200},
        {"MOVE whole form one cell down-right (Too Far)", highlightForm, "IC \"x\"", 1, 2000},
        {"Shift+Insert (insert a row)", "", "S-IC", 1, 2000},
        {"Shift+Delete (delete a row)", "", "S-DC", 1, 2000},
        {"Ctrl+Shift+F9 (insert a column)", "", "C-S-F9", 1, 2000},
        {"Ctrl+Shift+F10 (delete a column)", "", "C-S-F10", 1, 2000},
    };
    std::printf("full 136 x 63 master, headless editor; time per command\n");
    for (const Workload& w : workloads) {
        const double setUp = secondsFor(w.setUp);
        const double all = secondsFor(w.setUp + " " + repeated(w.unit, w.units));
        const int commands = w.commandsPerUnit * w.units;
        std::printf("  %-52s %9.1f us/command  (%d commands)\n", w.name,
                    (all - setUp) * 1e6 / commands, commands);
    }
    return 0;
}
