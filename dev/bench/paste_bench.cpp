// A 10,000-character bracketed paste into the form editor of the real
// program on a pseudo-terminal (xterm-256color, 80 x 25): the time from the
// paste's bytes being written until the screen is quiet again, and the
// bytes the program wrote for it. The paste is 79 lines of 125 characters
// (words and fields), typed into a new 136-column master; the rows past the
// form's 63 go on typing into its last row, as keys would.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "dev/bench/pseudo_terminal.h"
#include "dev/bench/terminal_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string pasteText(size_t characters) {
    static const char* const words[] = {"invoice", "delivery", "____", "name", "date", "total"};
    std::string text;
    size_t lineLength = 0, w = 0;
    while (text.size() < characters) {
        if (lineLength >= 125) {
            text += '\n';
            lineLength = 0;
            continue;
        }
        std::string word = std::string(words[w++ % 6]) + " ";
        word = word.substr(0, std::min(word.size(), 125 - lineLength));
        word = word.substr(0, std::min(word.size(), characters - text.size()));
        text += word;
        lineLength += word.size();
    }
    return text;
}

}  // namespace

int main(int, char** argv) {
    const fs::path kestra =
        fs::canonical(fs::path(argv[0])).parent_path().parent_path() / "app" / "kestra";
    bench::PseudoTerminal pty;
    if (!bench::openPseudoTerminal(pty)) return 1;
    const fs::path dir = fs::temp_directory_path() / ("kestra-paste-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "KS.INI", std::ios::binary) << "PLAIN   .PRT\r\n\x1A";
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        ::ioctl(pty.slave, TIOCSCTTY, 0);
        ::dup2(pty.slave, 0);
        ::dup2(pty.slave, 1);
        ::dup2(pty.slave, 2);
        if (::chdir(dir.c_str()) != 0) ::_exit(126);
        ::setenv("TERM", "xterm-256color", 1);
        ::execl(kestra.c_str(), "kestra", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    bench::TerminalReader reader(pty.master);
    auto step = [&](const std::string& keys) {
        const long before = reader.received();
        reader.send(keys);
        reader.afterKey(before);
    };
    reader.settle(0);
    step(" ");                     // the About screen
    step("\x1b[B\r");              // New Master Form
    step("\x1b[B\x1b[B\x1b[B\r");  // 136 columns
    const std::string text = pasteText(10000);
    const std::string paste = "\x1b[200~" + text + "\x1b[201~";
    const long before = reader.received();
    const auto sent = Clock::now();
    reader.send(paste);
    // The time of the last byte before 300 ms without one.
    long seen = before;
    auto lastByte = sent;
    while (Clock::now() - lastByte < std::chrono::milliseconds(300)) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (const long now = reader.received(); now != seen) {
            seen = now;
            lastByte = Clock::now();
        }
    }
    const long bytes = seen - before;
    const double ms = std::chrono::duration<double, std::milli>(lastByte - sent).count();
    std::printf(
        "paste of %zu characters (%zu bytes with its marks): %.1f ms to a quiet screen, "
        "%ld bytes written\n",
        text.size(), paste.size(), ms, bytes);
    // Undo: the whole paste is one step.
    const long beforeUndo = reader.received();
    reader.send("\x1b\x7f");  // Alt+Backspace
    std::printf("one undo: %ld bytes written\n", reader.afterKey(beforeUndo));
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
