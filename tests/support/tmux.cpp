/*
 * Runs a program in a private tmux server through shell commands and judges the text that tmux
 * prints back. The constructor starts the session, keys go in through send or sendText, and each
 * look at the screen captures the pane afresh, so waiting means polling captures. For exact
 * checks, readReplay turns the replay tool's output into rows, attributes and a cursor, and
 * paneDifference compares them with a coloured capture split into cells by parseLine. All tmux
 * calls share the socket name, which is also the name of the scratch folder holding the
 * configuration.
 */
#include "tests/support/tmux.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

namespace kestra::test {

namespace fs = std::filesystem;

// An inner quote closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'. An empty word still yields a pair of quotes, so the shell sees an argument.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string run(const std::string& command, int* status) {
    std::string out;
    const fs::path errors = scratchDirectory("kestra-run-") / "stderr";
    // The redirect goes at the end of the text, so in a list or pipeline it covers the last
    // command alone; callers that want more covered group the commands in parentheses.
    FILE* p = popen((command + " 2>" + quote(errors.string())).c_str(), "r");
    if (p == nullptr) {
        if (status) *status = -1;
        return out;
    }
    char buf[4096];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = pclose(p);
    // pclose returns a wait status, not an exit code. A shell ended by a signal has no exit code
    // and is reported as -1, the same as a failed popen.
    const int code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    if (status) *status = code;
    if (code != 0) {
        std::ifstream in(errors);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (!text.empty()) std::cerr << "[" << command << "] exit " << code << ": " << text;
    }
    std::error_code ec;
    fs::remove_all(errors.parent_path(), ec);
    return out;
}

fs::path scratchDirectory(const std::string& prefix) {
    // Atomic, so that threads of one process draw different numbers; the process id keeps
    // processes apart.
    static std::atomic<int> counter{0};
    for (;;) {
        fs::path dir = fs::temp_directory_path() /
                       (prefix + std::to_string(getpid()) + "-" + std::to_string(++counter));
        // create_directory returns false for a folder that already exists, for instance one left
        // by an earlier process with the same id, and the loop then tries the next number. Other
        // failures throw.
        if (fs::create_directory(dir)) return dir;
    }
}

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // One last look after the deadline: the condition may have come true during the final sleep,
    // and a timeout of 0 still tests once.
    return done();
}

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string binary(const char* name) {
    // The tests run in a folder of the build tree when the variable is unset.
    const char* dir = std::getenv("KESTRA_BINARY_DIR");
    fs::path root = dir ? fs::path(dir) : fs::current_path().parent_path();
    return (root / "app" / name).string();
}

Tmux::Tmux(const std::string& command, const fs::path& workDir) {
    const fs::path confDir = scratchDirectory("kestra-tmux-");
    // The folder name is unique, so as a socket name it gives each object its own server, and the
    // destructor can find the folder again from it.
    socket_ = confDir.filename().string();
    if (workDir.empty()) {
        dir_ = confDir;
    } else {
        dir_ = workDir;
        ownDir_ = false;
    }
    // The temporary stream is closed at the end of this statement, so the settings are on disk
    // before tmux reads them.
    std::ofstream(confDir / "tmux.conf") << "set -s extended-keys on\n"
                                            "set -s escape-time 10\n"
                                            "set -g remain-on-exit off\n";
    int status = 0;
    run(tmux() + " -f " + quote((confDir / "tmux.conf").string()) +
            " new-session -d -x 80 -y 25 -s main -c " + quote(dir_.string()) + " " + quote(command),
        &status);
    started_ = status == 0;
}

Tmux::~Tmux() {
    // The server goes first, so the program no longer runs when its folder is removed. A workDir
    // passed in by the caller is left alone.
    run(tmux() + " kill-server");
    std::error_code ec;
    fs::remove_all(fs::temp_directory_path() / socket_, ec);
}

void Tmux::send(const std::string& keys) {
    // The keys are deliberately unquoted: the shell splits "Down Down Enter" into three arguments,
    // one per key. Characters special to the shell must be quoted by the caller.
    run(tmux() + " send-keys -t main " + keys);
}

void Tmux::sendText(const std::string& text) {
    run(tmux() + " send-keys -t main -l " + quote(text));
}

std::vector<std::string> Tmux::screen() const {
    std::vector<std::string> rows;
    std::istringstream in(run(tmux() + " capture-pane -p -t main"));
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

std::vector<std::string> Tmux::screenWithEscapes() const {
    std::vector<std::string> rows;
    std::istringstream in(run(tmux() + " capture-pane -p -e -t main"));
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
}

bool Tmux::sendUntil(const std::string& keys, const std::string& shown, bool literal) {
    // Colours count as a change too: a moved highlight changes no text.
    const std::vector<std::string> before = screenWithEscapes();
    if (literal)
        sendText(keys);
    else
        send(keys);
    if (waitFor([&] { return screenWithEscapes() != before && screenHas(shown); })) return true;
    std::cerr << "after " << keys << ", waiting for \"" << shown << "\":\n";
    dumpScreen();
    return false;
}

bool Tmux::waitUntilShown(const std::string& shown) {
    if (waitFor([&] { return screenHas(shown); })) return true;
    std::cerr << "waiting for \"" << shown << "\":\n";
    dumpScreen();
    return false;
}

void Tmux::dumpScreen() const {
    for (const std::string& r : screen()) std::cerr << "| " << r << "\n";
}

bool Tmux::screenHas(const std::string& s) const {
    // Rows are searched one at a time, so text that wraps from one row to the next is not found.
    for (const std::string& r : screen())
        if (r.find(s) != std::string::npos) return true;
    return false;
}

bool Tmux::alive() const {
    int status = 0;
    // With remain-on-exit off the session ends with its command, so a missing session means the
    // program has exited.
    run(tmux() + " has-session -t main", &status);
    return status == 0;
}

std::vector<PaneCell> parseLine(const std::string& line) {
    std::vector<PaneCell> cells;
    // Colours start at the default on every call; a caller whose colours run on from an earlier
    // row must put them in front of the line.
    int fg = -1, bg = -1;
    for (size_t i = 0; i < line.size();) {
        if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
            size_t end =
                line.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
            // A sequence cut off before its final letter ends the parse; the cells read so far are
            // returned.
            if (end == std::string::npos) break;
            if (line[end] == 'm') {
                std::vector<int> ps;
                std::istringstream in(line.substr(i + 2, end - i - 2));
                for (std::string p; std::getline(in, p, ';');)
                    ps.push_back(p.empty() ? 0 : std::stoi(p));
                // A bare ESC[m has no parameters and means the same as 0, a reset.
                if (ps.empty()) ps.push_back(0);
                for (size_t k = 0; k < ps.size(); ++k) {
                    int p = ps[k];
                    if (p == 0)
                        fg = bg = -1;
                    else if (p == 39)
                        fg = -1;
                    else if (p == 49)
                        bg = -1;
                    else if ((p == 38 || p == 48) && k + 2 < ps.size() && ps[k + 1] == 5) {
                        (p == 38 ? fg : bg) = ps[k + 2];
                        // Steps over the 5 and the index. Otherwise 38;5;34 would set colour 34
                        // and then read 34 again as a plain code, leaving colour 4.
                        k += 2;
                    } else if (p >= 30 && p <= 37)
                        fg = p - 30;
                    else if (p >= 40 && p <= 47)
                        bg = p - 40;
                    else if (p >= 90 && p <= 97)
                        fg = p - 90 + 8;
                }
            }
            i = end + 1;
            continue;
        }
        unsigned char b = static_cast<unsigned char>(line[i]);
        // The lead byte gives the length of the character: 0xE2 starts one of three bytes, which
        // together fill one cell.
        size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        cells.push_back(PaneCell{line.substr(i, len), fg, bg});
        i += len;
    }
    return cells;
}

std::string text(const std::vector<PaneCell>& cells, size_t from, size_t count) {
    std::string s;
    // Stops at the end of the row, so a range reaching past it gives a shorter text.
    for (size_t i = from; i < from + count && i < cells.size(); ++i) s += cells[i].ch;
    return s;
}

ReplayScreen readReplay(const std::string& output) {
    std::istringstream out(output);
    ReplayScreen e;
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("== page", 0) == 0) {
            for (int r = 0; r < 25 && std::getline(out, line); ++r) e.rows.push_back(line);
        } else if (line.rfind("== attrs", 0) == 0) {
            for (int r = 0; r < 25 && std::getline(out, line); ++r) e.attrs.push_back(line);
        } else if (line.rfind("== cursor", 0) == 0) {
            // Skips the nine characters of the tag and the blank after it, leaving for example "5
            // 12 visible".
            std::istringstream in(line.substr(10));
            std::string visible;
            in >> e.cursorRow >> e.cursorCol >> visible;
            e.cursorVisible = visible == "visible";
        }
    }
    return e;
}

namespace {

// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string> characters(const std::string& utf8) {
    std::vector<std::string> chars;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        chars.push_back(utf8.substr(i, len));
        i += len;
    }
    return chars;
}

}  // namespace

// Expects e to hold at least 25 rows of 80 characters and 25 attribute rows of 160 digits; they
// are indexed without a check, so a caller should confirm that the replay produced them.
std::string paneDifference(const Tmux& t, const ReplayScreen& e) {
    static const int vga[16] = {16,  19, 34, 37, 124, 127, 130, 145,
                                240, 63, 83, 87, 203, 207, 227, 231};
    // -N keeps the blanks at the ends of the rows (coloured ones too); the
    // colours run on from row to row. Cells the program erased (rather than
    // wrote) are not in the capture at all: they stand as blanks whose
    // colour the capture cannot tell (-2).
    std::vector<PaneCell> cells;
    std::istringstream capture(run(t.tmux() + " capture-pane -p -e -N -t main"));
    int fg = -1, bg = -1;
    for (std::string line; std::getline(capture, line) && cells.size() < 25 * 80;) {
        // parseLine forgets colours between calls, so the last ones are put in front of the next
        // row: foreground 124 on 19 becomes ESC[38;5;124;48;5;19m, and -1 becomes 39 or 49.
        const std::string carried =
            "\x1b[" + (fg < 0 ? std::string("39") : "38;5;" + std::to_string(fg)) + ";" +
            (bg < 0 ? std::string("49") : "48;5;" + std::to_string(bg)) + "m";
        std::vector<PaneCell> row = parseLine(carried + line);
        // An empty row has no last cell, so the colours carried so far stay in force. This comes
        // before the padding, whose -2 must not be carried on.
        if (!row.empty()) {
            fg = row.back().fg;
            bg = row.back().bg;
        }
        // Exactly 80 cells per row keep the index 80 * r + c valid below.
        row.resize(80, PaneCell{" ", -2, -2});
        cells.insert(cells.end(), row.begin(), row.begin() + 80);
    }
    if (cells.size() < 25 * 80) return "the pane has " + std::to_string(cells.size()) + " cells";
    for (int r = 0; r < 25; ++r) {
        const std::vector<std::string> want = characters(e.rows[static_cast<size_t>(r)]);
        for (int c = 0; c < 80; ++c) {
            const PaneCell& got = cells[static_cast<size_t>(80 * r + c)];
            // Two hex digits per cell: "1F" is 31, whose low four bits pick entry 15 for the
            // foreground and whose next three pick entry 1 for the background. The top bit is not
            // compared.
            const int attr =
                std::stoi(e.attrs[static_cast<size_t>(r)].substr(2 * c, 2), nullptr, 16);
            const std::string& ch = want[static_cast<size_t>(c)];
            const bool blank = ch == " ";
            const bool erased = got.bg == -2;
            // An erased cell skips the background check but must still match as a blank. The
            // foreground of a blank cannot be seen, so it is not compared.
            if (got.ch != ch || (!erased && got.bg != vga[(attr >> 4) & 7]) ||
                (!blank && got.fg != vga[attr & 15])) {
                std::ostringstream s;
                s << "row " << r + 1 << " column " << c + 1 << ": '" << got.ch << "' " << got.fg
                  << "/" << got.bg << ", not '" << ch << "' attribute " << attr;
                return s.str();
            }
        }
    }
    std::istringstream cursor(
        run(t.tmux() + " display-message -p -t main '#{cursor_y} #{cursor_x} #{cursor_flag}'"));
    int row = -1, col = -1, flag = -1;
    cursor >> row >> col >> flag;
    if ((flag == 1) != e.cursorVisible) return "cursor visibility " + std::to_string(flag);
    // tmux counts rows and columns from 0, the replay from 1. The position matters only while the
    // cursor is visible.
    if (e.cursorVisible && (row + 1 != e.cursorRow || col + 1 != e.cursorCol))
        return "cursor at " + std::to_string(row + 1) + "," + std::to_string(col + 1);
    return "";
}

}  // namespace kestra::test
