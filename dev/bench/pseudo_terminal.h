// A pseudo-terminal of 80 x 25 for benchmarks that run the real terminal
// console: the console gets the slave side, the benchmark reads what it
// draws from the master side (non-blocking).
#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

struct PseudoTerminal {
    int master = -1;
    int slave = -1;
};

// Opens the pair and sizes it 80 x 25 (LINES and COLUMNS too, as ncurses
// reads them first). False, after a message on stderr, when it cannot.
inline bool openPseudoTerminal(PseudoTerminal& pty) {
    pty.master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (pty.master < 0 || ::grantpt(pty.master) != 0 || ::unlockpt(pty.master) != 0) {
        std::perror("pseudo-terminal");
        return false;
    }
    pty.slave = ::open(::ptsname(pty.master), O_RDWR | O_NOCTTY);
    if (pty.slave < 0) {
        std::perror("pseudo-terminal");
        return false;
    }
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ::ioctl(pty.slave, TIOCSWINSZ, &ws);
    ::fcntl(pty.master, F_SETFL, O_NONBLOCK);
    ::setenv("LINES", "25", 1);
    ::setenv("COLUMNS", "80", 1);
    return true;
}

}  // namespace bench
