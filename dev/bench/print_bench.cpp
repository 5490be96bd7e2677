// How fast the print engine builds a job, and what the key check before
// every cell costs.
//
// The form is a full 136 x 63 master in mixed styles: runs of Normal, bold,
// italic, underlined and double-width text, fill-in fields and condensed
// runs, so style changes, underlining and the condensed pass all occur. The
// printer is an ESC/P-like definition built here; the port counts bytes.
// Figures: microseconds per job and bytes per second with no key check, then
// the same job with the program's real check (Screen::checkKey) over the
// headless console and over the terminal console on a pseudo-terminal; the
// difference per cell is the key check's cost. For comparison, the check
// that shows the screen before every cell whether it changed or not (what
// the check did before it learned to skip an unchanged screen). Last, the
// program's own print job (printOpenForm: the row lengths, the engine, the
// check) on the pseudo-terminal, with the PRINTING line drawn first as the
// print options leave it. Each figure is the median of several runs.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "dev/bench/bench_common.h"
#include "dev/bench/pseudo_terminal.h"
#include "models/form/form_document.h"
#include "models/print/print_engine.h"
#include "platform/dos/dos.h"
#include "platform/printer/printer_port.h"
#include "platform/terminal/headless_console.h"
#include "platform/terminal/terminal_console.h"
#include "screen/input_loop.h"
#include "screen/screen.h"
#include "screens/dialogs/ui.h"
#include "screens/printing/print_job.h"

namespace {

using namespace kestra;
using Clock = std::chrono::steady_clock;

constexpr int Runs = 15;

// Counts bytes and keeps none.
class CountingPort : public PrinterPort {
  public:
    void send(uint8_t) override { ++bytes; }
    void endJob() override {}
    long bytes = 0;
};

// Every cell holds a character; styles change in runs of eight columns.
FormDocument mixedForm() {
    const uint16_t runStyles[] = {2, 18, 4, 10, 6, 3, 8, 12, 26, 8};
    FormDocument doc;
    doc.setWidth(4);
    for (int row = 1; row <= FormRows; ++row) {
        for (int col = 1; col <= FormMaxColumns; ++col) {
            const uint16_t style = runStyles[((col - 1) / 8 + row) % std::size(runStyles)];
            doc.style(row, col) = style;
            if (style == 3) {
                doc.ch(row, col) = UnderscoreChar;
                doc.kind(row, col) = FieldKind::FieldPosition;
            } else if (style == 6 && col % 2 == 0) {
                doc.ch(row, col) = WideFiller;
                doc.kind(row, col) = FieldKind::MasterText;
            } else {
                doc.ch(row, col) = static_cast<uint16_t>('A' + (row + col) % 26);
                doc.kind(row, col) = FieldKind::MasterText;
            }
        }
    }
    doc.recomputeRowLengths();
    return doc;
}

struct Figures {
    double microsPerJob = 0;
    long bytesPerJob = 0;
};

// The median time of one job over Runs runs, after a warm-up.
Figures measureJob(const std::function<void(PrinterPort&)>& job) {
    std::vector<double> times;
    long bytes = 0;
    for (int run = 0; run <= Runs; ++run) {
        CountingPort port;
        const auto start = Clock::now();
        job(port);
        const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
        if (run > 0) times.push_back(spent.count());
        bytes = port.bytes;
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], bytes};
}

Figures measure(const FormDocument& doc, const PrinterProfile& profile, const KeyCheck& keys) {
    return measureJob([&](PrinterPort& port) { printForm(doc, profile, port, keys); });
}

// The program's own check: a key already waiting is taken, Esc stops.
// With `presentEveryCell` the screen is shown before every check whether it
// changed or not.
KeyCheck screenCheck(Screen& screen, bool presentEveryCell = false) {
    return [&screen, presentEveryCell] {
        if (presentEveryCell) screen.present();
        std::optional<KeyCode> key = screen.checkKey();
        if (!key) return PendingKey::None;
        return key->code == 27 ? PendingKey::Esc : PendingKey::Other;
    };
}

// A forwarding port, so that the program's job can print to a fresh
// counting port on every run.
class PortSlot : public PrinterPort {
  public:
    void send(uint8_t byte) override { target->send(byte); }
    void endJob() override { target->endJob(); }
    PrinterPort* target = nullptr;
};

// The program's whole print job on `console`, as the command bar runs it.
Figures measureProgramJob(Console& console, const FormDocument& form,
                          const PrinterProfile& profile) {
    DriveMap drives;
    drives.map('C', std::filesystem::temp_directory_path());
    DosFileSystem dos(drives, "C:\\");
    PortSlot slot;
    // What the job's notices would use.
    Screen screen(console);
    AppSettings settings;
    PathState paths;
    HelpState help;
    int workPage = ScreenPage::Shell;
    const std::string installedDataDir;
    const Ui ui{screen, dos, settings, paths, help, workPage, installedDataDir};
    FormDocument doc = form;
    return measureJob([&](PrinterPort& port) {
        slot.target = &port;
        screen.writeAt(25, 15, "            PRINTING             ", 27, 5);
        runScreens(screen, printOpenForm(ui, slot, profile, doc));
    });
}

std::atomic<bool> stopDrain{false};

// Reads what the terminal console writes, so the pseudo-terminal never fills.
void drain(int master) {
    char buf[8192];
    while (!stopDrain) {
        if (::read(master, buf, sizeof buf) <= 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void report(const char* what, const Figures& f, const Figures& base, long cells) {
    std::printf("%-46s %9.1f us/job  %7.2f MB/s", what, f.microsPerJob,
                static_cast<double>(f.bytesPerJob) / f.microsPerJob);
    if (&f != &base)
        std::printf("  %6.3f us/cell for the check", (f.microsPerJob - base.microsPerJob) / cells);
    std::printf("\n");
}

}  // namespace

int main() {
    const FormDocument doc = mixedForm();
    const PrinterProfile profile = kestra::bench::escpLikeProfile();
    long cells = 0;
    for (int row = 1; row <= FormRows; ++row) cells += doc.rowLength[row];

    const Figures none = measure(doc, profile, {});
    std::printf("full form: %d x %d, %ld cells, %ld bytes per job\n", FormMaxColumns, FormRows,
                cells, none.bytesPerJob);
    report("no key check", none, none, cells);

    const Figures lambda = measure(doc, profile, [] { return PendingKey::None; });
    report("a check that finds nothing (call cost only)", lambda, none, cells);

    HeadlessConsole headless;
    Screen headlessScreen(headless);
    report("Screen::checkKey, headless console", measure(doc, profile, screenCheck(headlessScreen)),
           none, cells);
    report("showing the screen every cell, headless",
           measure(doc, profile, screenCheck(headlessScreen, true)), none, cells);

    ::bench::PseudoTerminal pty;
    if (!::bench::openPseudoTerminal(pty)) return 1;
    std::thread reader(drain, pty.master);
    {
        TerminalConsole terminal(TerminalOptions{pty.slave, pty.slave, "xterm-256color"});
        Screen terminalScreen(terminal);
        const Figures checked = measure(doc, profile, screenCheck(terminalScreen));
        report("Screen::checkKey, terminal on a pseudo-tty", checked, none, cells);
        // The terminal is read once a block of checks, not at every cell.
        const double ratio = checked.microsPerJob / none.microsPerJob;
        std::printf(
            "  the job with the check on a pseudo-tty: %.2f x the job without it"
            "   goal <= 2: %s\n",
            ratio, ratio <= 2 ? "met" : "MISSED");
        report("showing the screen every cell, pseudo-tty",
               measure(doc, profile, screenCheck(terminalScreen, true)), none, cells);
        report("the program's print job, pseudo-tty", measureProgramJob(terminal, doc, profile),
               none, cells);
    }
    stopDrain = true;
    reader.join();
    ::close(pty.slave);
    ::close(pty.master);
    return 0;
}
