// What the terminal receives from the program, beside what vim sends for the
// same work.
//
// Everything runs on one pseudo-terminal (terminal type xterm-256color,
// 80 x 25); a thread counts the bytes that arrive on its other side and
// when the last one came.
//
// First the renderer alone: the real TerminalConsole shows synthetic pages
// (start-up to the first frame, the first frame, one changed cell, a scroll
// of rows 1 to 23, a repaint of 23 rows).
//
// Then the form editor itself: a Program with the TerminalConsole, a drive C
// in a temporary directory, a master form full of text, and enterEditor() on
// a thread of its own. Keys are written to the pseudo-terminal's other side
// as a terminal sends them. A measured key is sent alone and its cost is the
// bytes that follow it; a burst (text typed ahead, as a paste or a fast
// typist over a slow line delivers it) is sent in one write, and its cost is
// the bytes and the time until the output goes quiet. The same work is
// done by `vim -u NONE` on the same pseudo-terminal with a file holding the
// same text, and each figure is printed beside vim's with the ratio. Where
// vim is not installed the benchmark says so and prints its own figures.
//
// Last the program itself, build/app/kestra, started on the pseudo-terminal
// as a user starts it, interleaved with vim and with the floor, a C program
// that writes one frame (first_frame.c): the time from the start to its
// first complete frame, and, with a full 136 x 63 master opened from the
// file list, the bytes of opening it and the peak memory (VmHWM) beside vim
// with the same text opened by ":e".
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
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
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "dev/bench/bench_common.h"
#include "dev/bench/pseudo_terminal.h"
#include "models/form/form_file.h"
#include "models/print/settings_file.h"
#include "platform/dos/dos.h"
#include "platform/printer/printer_port.h"
#include "platform/terminal/terminal_console.h"
#include "screen/input_loop.h"
#include "screens/editor/view.h"
#include "screens/session/editor_loop.h"
#include "shell/program.h"

namespace {

using Clock = std::chrono::steady_clock;

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// ---- The other side of the pseudo-terminal ----

std::atomic<long> received{0};
std::atomic<int64_t> lastByteNs{0};
std::atomic<bool> stop{false};

void drain(int master) {
    char buf[16384];
    pollfd p{master, POLLIN, 0};
    while (!stop) {
        if (::poll(&p, 1, 20) <= 0) continue;
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) {
            received += n;
            lastByteNs = nowNs();
        } else if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
            break;
        }
    }
}

struct Cost {
    long bytes = 0;
    double msToQuiet = 0;  // from the keys sent to the last byte
};

// Waits for the first byte after `from` (giving up after a second when
// nothing comes), then until nothing more has arrived for `quietMs`.
Cost quiet(long from, int64_t sentNs, int quietMs = 40) {
    const auto limit = Clock::now() + std::chrono::seconds(1);
    while (received == from && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    long last = -1;
    while (received != last) {
        last = received;
        std::this_thread::sleep_for(std::chrono::milliseconds(quietMs));
    }
    Cost c;
    c.bytes = last - from;
    if (c.bytes > 0) c.msToQuiet = static_cast<double>(lastByteNs - sentNs) / 1e6;
    return c;
}

void send(int master, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
        else
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

// ---- The renderer alone ----

// A page that looks like a form: a frame, words in style Normal (2 on 0)
// and a fill-in field (3 on 0) on every row.
void fillRow(std::vector<uint8_t>& page, int row, unsigned seed) {
    for (int c = 0; c < 80; ++c) {
        uint8_t* cell = &page[static_cast<size_t>(160 * (row - 1) + 2 * c)];
        unsigned v = (seed * 2654435761u + static_cast<unsigned>(c) * 40503u) >> 7;
        bool field = c >= 50 && c < 50 + static_cast<int>(seed % 20);
        cell[0] = c == 0 || c == 79 ? 186
                  : field           ? '_'
                  : c > 45          ? ' '
                                    : static_cast<uint8_t>(v % 6 == 0 ? ' ' : 'a' + v % 26);
        cell[1] = field ? 0x03 : 0x02;
    }
}

using kestra::bench::median;

struct RendererFigures {
    long startUs, firstFrame, oneCell, scroll, repaint;
};

RendererFigures rendererAlone(int slave, int runs) {
    std::vector<uint8_t> page(kestra::PageBytes, 0);
    for (int r = 1; r <= 25; ++r) fillRow(page, r, static_cast<unsigned>(r));
    kestra::ScreenView view;
    view.cells = page.data();
    view.cursorVisible = true;
    std::vector<long> startUs, firstFrame, oneCell, scroll, repaint;
    // A frame goes out when the program checks the keyboard and no key waits.
    auto show = [&](kestra::TerminalConsole& console) {
        const long before = received;
        console.present(view);
        console.pollEvent();
        return quiet(before, nowNs()).bytes;
    };
    for (int run = 0; run < runs; ++run) {
        const long before = received;
        const auto t0 = Clock::now();
        kestra::TerminalConsole console(kestra::TerminalOptions{slave, slave, "xterm-256color"});
        console.present(view);
        console.pollEvent();
        startUs.push_back(static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count()));
        firstFrame.push_back(quiet(before, nowNs()).bytes);

        page[160 * 11 + 2 * 40] ^= 1;
        oneCell.push_back(show(console));

        std::memmove(&page[0], &page[160], 160 * 22);
        fillRow(page, 23, 1000u + static_cast<unsigned>(run));
        scroll.push_back(show(console));

        for (int r = 1; r <= 23; ++r) fillRow(page, r, 5000u + static_cast<unsigned>(r + 31 * run));
        repaint.push_back(show(console));
        console.shutdown();
        quiet(received, nowNs());
    }
    return {median(startUs), median(firstFrame), median(oneCell), median(scroll), median(repaint)};
}

// ---- The same work in Kestra's editor and in vim ----

// The form's text: words in style Normal, blanks between them, and a field
// of underscores (style 3) in every 40 columns. Kestra gets it as a master
// form, vim as a file of the same lines.
char formChar(int row, int col) {
    const unsigned v =
        (static_cast<unsigned>(row) * 2654435761u + static_cast<unsigned>(col) * 40503u) >> 7;
    const int f = col % 40;
    if (f >= 28 && f < 30 + row % 10) return '_';
    return v % 6 == 0 ? ' ' : static_cast<char>('a' + v % 26);
}

void fillForm(kestra::FormDocument& d, int width) {
    using kestra::FieldKind;
    for (int row = 1; row <= kestra::FormRows; ++row) {
        for (int col = 1; col <= width; ++col) {
            const char c = formChar(row, col);
            d.ch(row, col) = static_cast<uint8_t>(c);
            d.style(row, col) = c == '_' ? kestra::LineStyle : kestra::NormalStyle;
            d.kind(row, col) = c == '_'   ? FieldKind::FieldPosition
                               : c == ' ' ? FieldKind::Blank
                                          : FieldKind::MasterText;
        }
    }
    d.recomputeRowLengths();
}

// The keys as xterm sends them with the cursor keys in normal mode.
const std::string KeyDown = "\x1b[B";
const std::string KeyRight = "\x1b[C";
const std::string KeyInsert = "\x1b[2~";
const std::string KeyCtrlRight = "\x1b[1;5C";
const std::string KeyCtrlLeft = "\x1b[1;5D";
const std::string KeyEsc = "\x1b";
const std::string KeyPgDn = "\x1b[6~";
const std::string KeyPgUp = "\x1b[5~";

std::vector<std::string> repeated(const std::string& key, int n) {
    return std::vector<std::string>(static_cast<size_t>(n), key);
}

// Digits, so that every typed character differs from the letters under it.
std::vector<std::string> digits(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back(std::string(1, static_cast<char>('0' + i % 10)));
    return keys;
}

std::vector<std::string> alternating(const std::string& a, const std::string& b, int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back(i % 2 == 0 ? a : b);
    return keys;
}

// `keys` characters of typed text: lines of 70 characters, each ended by
// Enter (a carriage return, as a terminal sends it).
std::string typedText(int keys) {
    static const std::string words = "the quick brown fox jumps over the lazy dog and ";
    std::string s;
    int column = 0;
    for (size_t i = 0; static_cast<int>(s.size()) < keys; ++i) {
        if (column == 70) {
            s += '\r';
            column = 0;
            continue;
        }
        s += words[i % words.size()];
        ++column;
    }
    return s;
}

struct Work {
    const char* name;
    int width;   // the form's width, and the file's
    bool blank;  // an empty form, an empty file
    // Kestra: keys to bring the cursor into place, the measured keys, and
    // where the editor should stand at the end (form row, column, view
    // corner) to show that every key was carried out.
    std::vector<std::string> setUp, keys;
    int row, col, viewRow, viewCol;
    // vim: its options, the keys that bring it to the same place, its keys.
    std::string vimOptions;
    std::string vimSetUp;
    std::vector<std::string> vimKeys;
    bool burst = false;  // the keys go in one write
};

struct Result {
    long firstFrame = 0;
    std::vector<long> perKey;      // bytes after each measured key
    std::vector<double> perKeyMs;  // and the time until they were all there
    Cost burst;
    long frames = 0;  // writes the console made for the measured keys
    std::string problem;
};

template <typename T>
double mean(const std::vector<T>& v) {
    double sum = 0;
    for (T x : v) sum += static_cast<double>(x);
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

// A directory of its own for drive C and vim's file, removed at the end.
struct TempDir {
    std::filesystem::path root;
    TempDir() {
        root = std::filesystem::temp_directory_path() /
               ("kestra-render-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "FORMS");
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// Sends the measured keys one by one (or as one burst) and records their cost.
void measure(int master, const Work& w, const std::vector<std::string>& keys, Result& r) {
    if (w.burst) {
        std::string all;
        for (const std::string& k : keys) all += k;
        const long before = received;
        const int64_t sent = nowNs();
        send(master, all);
        r.burst = quiet(before, sent, 60);
        return;
    }
    for (const std::string& key : keys) {
        const long before = received;
        const int64_t sent = nowNs();
        send(master, key);
        const Cost c = quiet(before, sent);
        r.perKey.push_back(c.bytes);
        r.perKeyMs.push_back(c.msToQuiet);
    }
}

Result kestraSession(int master, int slave, const TempDir& dir, const Work& w) {
    Result result;
    kestra::DriveMap drives;
    drives.map('C', dir.root);
    kestra::DosFileSystem dos(drives, "C:\\FORMS");
    kestra::MemoryPrinterPort port;
    const long start = received;
    const int64_t startNs = nowNs();
    kestra::TerminalConsole console(kestra::TerminalOptions{slave, slave, "xterm-256color"});
    kestra::Program p(console, dos, port);

    p.doc.reset();
    p.doc.setWidth(w.width == 80 ? 1 : 4);
    if (!w.blank) fillForm(p.doc, w.width);
    p.doc.extension = ".FM_";
    p.formMode = kestra::FormMode::NewMaster;
    p.workPage = kestra::ScreenPage::Editor;
    p.screen.setPages(kestra::ScreenPage::Editor, kestra::ScreenPage::Editor);

    std::string failure;
    std::thread editor([&] {
        try {
            kestra::redrawView(p.view());
            kestra::runScreens(p.screen, kestra::enterEditor(p.editing(), p.formOpen));
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "the editor ended with an exception";
        }
    });
    result.firstFrame = quiet(start, startNs).bytes;
    // The set-up keys go in one write, as a fast typist's would.
    std::string setUp;
    for (const std::string& key : w.setUp) setUp += key;
    if (!setUp.empty()) {
        const long before = received;
        send(master, setUp);
        quiet(before, nowNs());
    }
    const long framesBefore = console.framesWritten();
    measure(master, w, w.keys, result);
    result.frames = console.framesWritten() - framesBefore;
    send(master, KeyEsc);
    editor.join();
    console.shutdown();
    quiet(received, nowNs());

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

// vim's file of the form's text (or an empty one).
std::filesystem::path vimFile(const TempDir& dir, const Work& w) {
    std::filesystem::path file =
        dir.root / (std::string(w.blank ? "empty" : "form") + std::to_string(w.width) + ".txt");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!w.blank)
        for (int row = 1; row <= kestra::FormRows; ++row) {
            for (int col = 1; col <= w.width; ++col) out << formChar(row, col);
            out << '\n';
        }
    return file;
}

// Starts `argv` (found on PATH when `search`) with the pseudo-terminal as
// its controlling terminal and its standard streams, in `cwd` (unless
// empty), with the terminal type the benchmark's, the size the terminal's
// own and none of `unset` in its environment. It is spawned (posix_spawn,
// no copy of this process) as a shell spawns a program: a fork would copy
// the page tables of the benchmark, grown by the editor sessions run
// before, and the exec would throw them away again, time that belongs to
// neither program.
pid_t spawnOnTerminal(int master, int slave, const std::vector<const char*>& argv, bool search,
                      const std::filesystem::path& cwd,
                      const std::vector<std::string>& unset = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name == "TERM" || name == "LINES" || name == "COLUMNS" ||
            std::find(unset.begin(), unset.end(), name) != unset.end())
            continue;
        env.push_back(entry);
    }
    env.push_back("TERM=xterm-256color");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const char* a : argv) args.push_back(const_cast<char*>(a));
    args.push_back(nullptr);

    // In a session of its own, the first terminal opened (without
    // O_NOCTTY) becomes the controlling terminal.
    const std::string terminal = ptsname(master);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, master);
    if (slave > 2) posix_spawn_file_actions_addclose(&actions, slave);
    posix_spawn_file_actions_addopen(&actions, 0, terminal.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int failed = (search ? posix_spawnp : posix_spawn)(&pid, args[0], &actions, &attributes,
                                                             args.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed != 0 ? -1 : pid;
}

// vim on the pseudo-terminal as its controlling terminal.
pid_t startVim(int master, int slave, const std::string& options, const std::filesystem::path& file,
               const std::filesystem::path& cwd = {}) {
    std::vector<const char*> argv = {"vim", "-u", "NONE", "-i", "NONE", "-n"};
    if (!options.empty()) {
        argv.push_back("-c");
        argv.push_back(options.c_str());
    }
    if (!file.empty()) argv.push_back(file.c_str());
    return spawnOnTerminal(master, slave, argv, true, cwd);
}

Result vimSession(int master, int slave, const TempDir& dir, const Work& w) {
    Result result;
    const std::filesystem::path file = vimFile(dir, w);
    const long start = received;
    const int64_t startNs = nowNs();
    const pid_t pid = startVim(master, slave, w.vimOptions, file);
    if (pid < 0) {
        result.problem = "vim could not be started";
        return result;
    }
    result.firstFrame = quiet(start, startNs, 150).bytes;
    if (!w.vimSetUp.empty()) {
        const long before = received;
        send(master, w.vimSetUp);
        quiet(before, nowNs());
    }
    measure(master, w, w.vimKeys, result);
    send(master, "\x1b:qa!\r");
    int status = 0;
    waitpid(pid, &status, 0);
    quiet(received, nowNs());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result.problem = "vim did not end normally";
    return result;
}

bool vimInstalled() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(at, end - at) + "/vim";
        if (access(candidate.c_str(), X_OK) == 0) return true;
        at = end + 1;
    }
    return false;
}

std::string vimVersion() {
    FILE* p = popen("vim --version 2>/dev/null", "r");
    if (p == nullptr) return "vim";
    char line[200] = {};
    if (std::fgets(line, sizeof line, p) == nullptr) line[0] = '\0';
    pclose(p);
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s.empty() ? "vim" : s.substr(0, s.find(" ("));
}

// ---- The program itself beside vim ----

// build/app/kestra, beside this benchmark's build/bench.
std::filesystem::path programPath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "app" / "kestra";
}

// The C program that writes one frame, in this benchmark's build/bench.
std::filesystem::path floorPath() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "first_frame";
}

// The program on the pseudo-terminal as its controlling terminal, started in
// `dir` as a user starts it there.
pid_t startProgram(int master, int slave, const std::filesystem::path& exe,
                   const std::filesystem::path& dir) {
    return spawnOnTerminal(master, slave, {exe.c_str()}, false, dir, {"KESTRA_LPT1"});
}

// The peak resident memory of a process so far (VmHWM), in kilobytes.
long peakKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

void endProgram(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    quiet(received, nowNs());
}

void endVim(int master, pid_t pid) {
    send(master, "\x1b:qa!\r");
    int status = 0;
    waitpid(pid, &status, 0);
    quiet(received, nowNs());
}

// The time from `startNs` to the last byte of the first frame: the output
// is taken as complete when nothing more comes for a tenth of a second.
double firstFrameMs(long from, int64_t startNs) {
    const Cost c = quiet(from, startNs, 100);
    return c.bytes > 0 ? c.msToQuiet : 0;
}

struct ProgramFigures {
    std::vector<double> startMs, vimStartMs, floorStartMs, openBytes, vimOpenBytes, peakKb,
        vimPeakKb;
    std::string problem;
};

// A forms directory with the full 136 x 63 master FULL.FM_ and a settings
// file (the PLAIN printer).
void prepareForms(const std::filesystem::path& forms) {
    std::filesystem::create_directories(forms);
    kestra::FormDocument d;
    d.reset();
    d.setWidth(4);
    fillForm(d, 136);
    const std::vector<uint8_t> form = kestra::encodeForm(d);
    std::ofstream(forms / "FULL.FM_", std::ios::binary)
        .write(reinterpret_cast<const char*>(form.data()),
               static_cast<std::streamsize>(form.size()));
    const std::vector<uint8_t> ini = kestra::settingsFileBytes(kestra::PlainPrinterFile);
    std::ofstream(forms / kestra::SettingsFileName, std::ios::binary)
        .write(reinterpret_cast<const char*>(ini.data()), static_cast<std::streamsize>(ini.size()));
}

ProgramFigures programBesideVim(int master, int slave, const TempDir& dir, bool haveVim,
                                int startRuns, int openRuns) {
    ProgramFigures f;
    const std::filesystem::path exe = programPath();
    if (access(exe.c_str(), X_OK) != 0) {
        f.problem = exe.string() + " is not built";
        return f;
    }
    const std::filesystem::path forms = dir.root / "PROGRAM";
    prepareForms(forms);
    Work text{};
    text.width = 136;
    const std::filesystem::path file = vimFile(dir, text);
    const std::string vimOptions = "set ruler nowrap sidescroll=1";

    // Start-up, interleaved: the program to its About screen, the floor to
    // its one frame, vim to the text.
    const std::filesystem::path floor = floorPath();
    const bool haveFloor = access(floor.c_str(), X_OK) == 0;
    for (int run = 0; run < startRuns; ++run) {
        long before = received;
        int64_t t0 = nowNs();
        pid_t pid = startProgram(master, slave, exe, forms);
        f.startMs.push_back(firstFrameMs(before, t0));
        endProgram(pid);
        if (haveFloor) {
            before = received;
            t0 = nowNs();
            pid = startProgram(master, slave, floor, forms);
            f.floorStartMs.push_back(firstFrameMs(before, t0));
            endProgram(pid);
        }
        if (!haveVim) continue;
        before = received;
        t0 = nowNs();
        pid = startVim(master, slave, vimOptions, file);
        f.vimStartMs.push_back(firstFrameMs(before, t0));
        endVim(master, pid);
    }

    // Opening the full form: the About screen, Edit Master Form, the file
    // list; the measured key is the Enter that opens the form. vim, started
    // without a file, opens the same text with ":e".
    for (int run = 0; run < openRuns; ++run) {
        long before = received;
        pid_t pid = startProgram(master, slave, exe, forms);
        quiet(before, nowNs(), 100);
        for (const std::string& keys : {std::string(" "), KeyDown + KeyDown, std::string("\r")}) {
            before = received;
            send(master, keys);
            quiet(before, nowNs(), 60);
        }
        before = received;
        send(master, "\r");
        f.openBytes.push_back(static_cast<double>(quiet(before, nowNs(), 100).bytes));
        f.peakKb.push_back(static_cast<double>(peakKb(pid)));
        endProgram(pid);
        if (!haveVim) continue;
        before = received;
        // In the file's directory: a long path would make vim ask for Enter.
        pid = startVim(master, slave, vimOptions, {}, file.parent_path());
        quiet(before, nowNs(), 100);
        before = received;
        send(master, ":e " + file.filename().string());
        quiet(before, nowNs(), 60);
        before = received;
        send(master, "\r");
        f.vimOpenBytes.push_back(static_cast<double>(quiet(before, nowNs(), 100).bytes));
        f.vimPeakKb.push_back(static_cast<double>(peakKb(pid)));
        endVim(master, pid);
    }
    return f;
}

// One line of the table: Kestra's figure, vim's, the ratio, and the goal
// the ratio should meet (0: none).
void row(const char* name, double kestra, bool haveVim, double vim, double goal, const char* unit) {
    std::printf("  %-48s %9.1f", name, kestra);
    if (haveVim) {
        std::printf(" %9.1f", vim);
        if (vim > 0) {
            const double ratio = kestra / vim;
            std::printf(" %7.2f", ratio);
            if (goal > 0)
                std::printf("   goal <= %.1f: %s", goal, ratio <= goal ? "met" : "MISSED");
        }
    }
    std::printf("  %s\n", unit);
}

}  // namespace

int main() {
    bench::PseudoTerminal pty;
    if (!bench::openPseudoTerminal(pty)) return 1;
    const int master = pty.master;
    const int slave = pty.slave;
    // vim ends with the terminal as a session leader's: no hang-up for us.
    signal(SIGHUP, SIG_IGN);
    std::thread reader(drain, master);

    const int runs = 7;
    const RendererFigures alone = rendererAlone(slave, runs);

    // The editor: the cursor is placed with single steps from the form's
    // top left corner (form row 1, column 1, view 0/0). vim's keys do the
    // same on the same text ("R" types over, "i" inserts).
    const int ops = 20;
    std::vector<std::string> toTypingSpot = repeated(KeyDown, 11);
    for (const std::string& k : repeated(KeyRight, 9)) toTypingSpot.push_back(k);
    std::vector<std::string> toInsertSpot = toTypingSpot;
    toInsertSpot.push_back(KeyInsert);
    const std::string burst1000 = typedText(1000), burst4000 = typedText(4000);
    auto burstKeys = [](const std::string& text) {
        std::vector<std::string> keys;
        for (char c : text) keys.push_back(std::string(1, c));
        return keys;
    };
    auto lineCount = [](const std::string& text) {
        return static_cast<int>(std::count(text.begin(), text.end(), '\r'));
    };
    auto lastLine = [](const std::string& text) {
        return static_cast<int>(text.size() - text.rfind('\r') - 1);
    };
    const std::vector<Work> works = {
        {"typed character (overwrite)", 80, false, toTypingSpot, digits(ops), 12, 10 + ops, 0, 0,
         "set ruler", "12G09lR", digits(ops)},
        {"typed character (insert)", 80, false, toInsertSpot, digits(ops), 12, 10 + ops, 0, 0,
         "set ruler", "12G09li", digits(ops)},
        {"one-row scroll (Down on row 23)", 80, false, repeated(KeyDown, 22),
         repeated(KeyDown, ops), 23 + ops, 1, ops, 0, "set ruler", "L", repeated("j", ops)},
        {"one-column scroll (Right on column 80, 136 wide)", 136, false, repeated(KeyRight, 79),
         repeated(KeyRight, ops), 1, 80 + ops, 0, ops, "set ruler nowrap sidescroll=1", "80|",
         repeated("l", ops)},
        {"typing past column 80 (136 wide)", 136, false, repeated(KeyRight, 79), digits(ops), 1,
         80 + ops, 0, ops, "set ruler nowrap sidescroll=1", "80|R", digits(ops)},
        {"Ctrl+Right and Ctrl+Left (136 wide)",
         136,
         false,
         {},
         alternating(KeyCtrlRight, KeyCtrlLeft, ops),
         1,
         1,
         0,
         0,
         "set ruler nowrap sidescroll=1",
         "",
         alternating("$", "0", ops)},
        {"PgDn and PgUp (136 wide)",
         136,
         false,
         {},
         alternating(KeyPgDn, KeyPgUp, ops),
         1,
         1,
         0,
         0,
         "set ruler nowrap sidescroll=1",
         "",
         alternating(KeyPgDn, KeyPgUp, ops)},
        {"1000 keys typed ahead",
         80,
         true,
         {},
         burstKeys(burst1000),
         1 + lineCount(burst1000),
         1 + lastLine(burst1000),
         std::max(0, lineCount(burst1000) - 22),
         0,
         "set ruler",
         "i",
         burstKeys(burst1000),
         true},
        {"4000 keys typed ahead",
         80,
         true,
         {},
         burstKeys(burst4000),
         1 + lineCount(burst4000),
         1 + lastLine(burst4000),
         std::max(0, lineCount(burst4000) - 22),
         0,
         "set ruler",
         "i",
         burstKeys(burst4000),
         true},
    };

    const bool haveVim = vimInstalled();
    const int editorRuns = 3;
    TempDir dir;
    struct Figures {
        std::vector<double> perKey, perKeyMs, firstFrame, burstBytes, burstMs, frames;
        std::string problem;
        void add(const Result& r) {
            perKey.push_back(mean(r.perKey));
            perKeyMs.push_back(median(r.perKeyMs));
            firstFrame.push_back(static_cast<double>(r.firstFrame));
            burstBytes.push_back(static_cast<double>(r.burst.bytes));
            burstMs.push_back(r.burst.msToQuiet);
            frames.push_back(static_cast<double>(r.frames));
            if (problem.empty()) problem = r.problem;
        }
    };
    std::vector<Figures> kestra(works.size()), vim(works.size());
    for (int run = 0; run < editorRuns; ++run) {
        for (size_t i = 0; i < works.size(); ++i) {
            kestra[i].add(kestraSession(master, slave, dir, works[i]));
            if (haveVim) vim[i].add(vimSession(master, slave, dir, works[i]));
        }
    }
    const ProgramFigures program =
        programBesideVim(master, slave, dir, haveVim, std::getenv("KESTRA_BENCH_QUICK") ? 5 : 21,
                         std::getenv("KESTRA_BENCH_QUICK") ? 2 : 5);
    stop = true;
    reader.join();

    std::printf("terminal output, xterm-256color 80x25\n\n");
    std::printf("the renderer alone, synthetic pages, median of %d runs\n", runs);
    std::printf("  start-up to first frame:  %.2f ms\n", static_cast<double>(alone.startUs) / 1000);
    std::printf("  first frame:              %ld bytes\n", alone.firstFrame);
    std::printf("  one cell changed:         %ld bytes\n", alone.oneCell);
    std::printf("  scroll of rows 1-23:      %ld bytes (%.2f rows of output)\n", alone.scroll,
                static_cast<double>(alone.scroll) / (static_cast<double>(alone.repaint) / 23));
    std::printf("  repaint of 23 rows:       %ld bytes\n", alone.repaint);

    std::printf("\nthe form editor beside vim -u NONE (%s) on the same pseudo-terminal;\n",
                haveVim ? vimVersion().c_str() : "not installed here: Kestra's figures only");
    std::printf("a form (a file) full of text; medians of %d runs\n", editorRuns);
    std::printf("  %-48s %9s %9s %7s\n", "work", "Kestra", haveVim ? "vim" : "",
                haveVim ? "ratio" : "");
    row("first frame (80 wide)", median(kestra[0].firstFrame), haveVim, median(vim[0].firstFrame),
        0, "bytes");
    row("first frame (136 wide)", median(kestra[3].firstFrame), haveVim, median(vim[3].firstFrame),
        0, "bytes");
    for (size_t i = 0; i < works.size(); ++i) {
        const Work& w = works[i];
        std::string name = w.name;
        if (!w.burst) {
            // A typed character goal is vim's bytes with its ruler, a column
            // scroll's vim's bytes; the pan to the right edge (vim's "$")
            // half as much again.
            const bool pan = w.keys.front() == KeyCtrlRight;
            const bool page = w.keys.front() == KeyPgDn;
            const double goal = i == 0 || i == 3 || i == 4 ? 1.0 : pan ? 1.5 : 0;
            row(w.name, median(kestra[i].perKey), haveVim, median(vim[i].perKey), goal,
                "bytes a key");
            if (page)
                row((name + ": time to quiet").c_str(), median(kestra[i].perKeyMs), haveVim,
                    median(vim[i].perKeyMs), 1.0, "ms a key");
        } else {
            row((name + ": bytes").c_str(), median(kestra[i].burstBytes), haveVim,
                median(vim[i].burstBytes), 2.0, "bytes");
            row((name + ": time to quiet").c_str(), median(kestra[i].burstMs), haveVim,
                median(vim[i].burstMs), 1.5, "ms");
            std::printf("  %-48s %9.0f\n", (name + ": frames written").c_str(),
                        median(kestra[i].frames));
        }
        if (!kestra[i].problem.empty())
            std::printf("    (the editor %s)\n", kestra[i].problem.c_str());
        if (!vim[i].problem.empty()) std::printf("    (%s)\n", vim[i].problem.c_str());
    }
    std::printf("\nthe program (%s) beside vim, medians of %zu interleaved runs\n",
                programPath().string().c_str(), program.startMs.size());
    if (!program.problem.empty()) {
        std::printf("  (%s)\n", program.problem.c_str());
    } else {
        row("start-up to the first complete frame", median(program.startMs), haveVim,
            median(program.vimStartMs), 0.5, "ms");
        if (!program.floorStartMs.empty())
            row("  the floor: a C program writing one frame", median(program.floorStartMs), haveVim,
                median(program.vimStartMs), 0, "ms");
        row("opening the full 136 x 63 form (vim: :e)", median(program.openBytes), haveVim,
            median(program.vimOpenBytes), 1.5, "bytes");
        row("peak memory with that form open (VmHWM)", median(program.peakKb), haveVim,
            median(program.vimPeakKb), 1.0, "kB");
    }
    // A row of the editor's output: its first frame shares 25 rows.
    const double oneRow = median(kestra[2].firstFrame) / kestra::ScreenRows;
    const double rows = median(kestra[2].perKey) / oneRow;
    std::printf("  %-48s %9.2f   goal <= 2: %s  (a row: first frame / 25 = %.0f bytes)\n",
                "one-row scroll in rows of output", rows, rows <= 2 ? "met" : "MISSED", oneRow);
    return 0;
}
