// How many bytes the terminal renderer sends, and how soon the first frame
// appears.
//
// The real TerminalConsole draws into a pseudo-terminal (terminal type
// xterm-256color, 80 x 25); a thread counts what arrives on the other side.
// Figures: the start-up time to the first complete frame, and the bytes for
// the first frame, one changed cell, a one-row scroll of rows 1 to 23, and a
// repaint of all 23 rows. Each figure is the median of several runs.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/terminal_console.h"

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

}  // namespace

int main() {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("pseudo-terminal");
        return 1;
    }
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        std::perror("pseudo-terminal");
        return 1;
    }
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ioctl(slave, TIOCSWINSZ, &ws);
    fcntl(master, F_SETFL, O_NONBLOCK);
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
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
    stop = true;
    reader.join();

    std::printf("terminal renderer, xterm-256color 80x25, median of %d runs\n", runs);
    std::printf("  start-up to first frame:  %.2f ms\n", median(startMs) / 1000.0);
    std::printf("  first frame:              %ld bytes\n", median(firstFrame));
    std::printf("  one cell changed:         %ld bytes\n", median(oneCell));
    std::printf("  scroll of rows 1-23:      %ld bytes\n", median(scroll));
    std::printf("  repaint of 23 rows:       %ld bytes\n", median(repaint));
    return 0;
}
