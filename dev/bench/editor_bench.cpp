// Keys per second through the form editor, headless: typing, cursor moves,
// paging and column scrolls on a 136-column master. Prints one line per
// workload.
#include <chrono>
#include <cstdio>
#include <string>

#include "screen/input_loop.h"
#include "screens/editor/view.h"
#include "screens/session/editor_loop.h"
#include "shell/program.h"
#include "tests/support/test_program.h"

namespace {

using kestra::test::TestProgram;

struct Workload {
    const char* name;
    std::string unit;  // the script of one round
    int rounds;
    int keysPerRound;
};

double keysPerSecond(const Workload& w) {
    TestProgram tp;
    kestra::Program& p = tp.program();
    p.doc.reset();
    p.doc.setWidth(4);
    p.formMode = kestra::FormMode::NewMaster;
    p.screen.setPages(kestra::ScreenPage::Editor, kestra::ScreenPage::Editor);
    std::string script;
    for (int i = 0; i < w.rounds; ++i) script += w.unit + " ";
    tp.keys(script);
    const auto start = std::chrono::steady_clock::now();
    tp.run([&] { kestra::runScreens(p.screen, kestra::enterEditor(p.editing(), p.formOpen)); });
    const auto end = std::chrono::steady_clock::now();
    if (tp.unreadKeys() != 0) std::printf("  (%zu keys left unread)\n", tp.unreadKeys());
    const double seconds = std::chrono::duration<double>(end - start).count();
    return static_cast<double>(w.rounds) * w.keysPerRound / seconds;
}

}  // namespace

int main() {
    const Workload workloads[] = {
        // 70 characters, then Enter; every 23rd line scrolls one row.
        {"typing",
         "\"The quick brown fox jumps over the lazy dog, 0123456789 ____ ABCDEFGHIJKL\" Enter", 600,
         71},
        {"cursor moves", "Right Right Down Down Left Left Up Up", 5000, 8},
        {"PgDn/PgUp", "PgDn PgDn PgUp PgUp", 5000, 4},
        {"column scroll", "C-Right C-Left", 10000, 2},
        {"Tab across the form",
         "Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab "
         "Tab Tab Enter",
         3000, 19},
    };
    for (const Workload& w : workloads)
        std::printf("%-22s %12.0f keys/s\n", w.name, keysPerSecond(w));
    return 0;
}
