// What the benchmarks of the real terminal renderer share: a reader that
// counts the bytes a program draws on a pseudo-terminal (a thread reads the
// master side), the key bytes sent the other way, a drive C in a temporary
// directory of its own, and the program itself on the terminal.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "platform/dos/dos.h"
#include "platform/printer/printer_port.h"
#include "platform/terminal/terminal_console.h"
#include "screen/input_loop.h"
#include "screens/editor/view.h"
#include "screens/session/editor_loop.h"
#include "shell/program.h"
#include "tests/support/test_program.h"

namespace bench {

class TerminalReader {
  public:
    using Clock = std::chrono::steady_clock;

    // Starts reading `master` (non-blocking) until the reader is destroyed.
    explicit TerminalReader(int master) : master_(master), thread_([this] { drain(); }) {}
    ~TerminalReader() {
        stop_ = true;
        thread_.join();
    }
    TerminalReader(const TerminalReader&) = delete;
    TerminalReader& operator=(const TerminalReader&) = delete;

    // Every byte read so far.
    long received() const { return received_; }

    // Waits until nothing more has arrived for a while; the bytes since `from`.
    long settle(long from) const {
        long last = -1;
        while (received_ != last) {
            last = received_;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return last - from;
    }

    // Waits for the first byte after `from` (a key that draws nothing gives
    // up after a second), then until the output has settled; the bytes
    // since `from`.
    long afterKey(long from) const {
        const auto limit = Clock::now() + std::chrono::seconds(1);
        while (received_ == from && Clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        return settle(from);
    }

    // How long after `sent` the first byte after `from` arrived, in
    // milliseconds (a second at most).
    double firstByteAfter(long from, Clock::time_point sent) const {
        const auto limit = sent + std::chrono::seconds(1);
        while (received_ == from && Clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        return std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    }

    // Sends the bytes a terminal sends for one key (or several).
    void send(const std::string& bytes) const {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0)
                done += static_cast<size_t>(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
    }

  private:
    void drain() {
        char buf[8192];
        while (!stop_) {
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n > 0)
                received_ += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                break;
            else
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    const int master_;
    std::atomic<long> received_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A directory of its own for drive C (with its FORMS folder), removed at the
// end.
struct TempDrive {
    std::filesystem::path root;
    TempDrive() {
        root =
            std::filesystem::temp_directory_path() / ("kestra-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "FORMS");
    }
    ~TempDrive() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    TempDrive(const TempDrive&) = delete;
    TempDrive& operator=(const TempDrive&) = delete;
};

// The whole program with the real TerminalConsole on the pseudo-terminal's
// slave side (xterm-256color), drive C in `drive`, started in C:\FORMS,
// with a printer port in memory.
struct TerminalProgram {
    kestra::DriveMap drives;
    kestra::DosFileSystem dos;
    kestra::MemoryPrinterPort port;
    kestra::TerminalConsole console;
    kestra::Program program;

    TerminalProgram(int slave, const TempDrive& drive)
        : drives(driveC(drive)),
          dos(drives, "C:\\FORMS"),
          console(kestra::TerminalOptions{slave, slave, "xterm-256color"}),
          program(console, dos, port) {}

  private:
    static kestra::DriveMap driveC(const TempDrive& drive) {
        kestra::DriveMap map;
        map.map('C', drive.root);
        return map;
    }
};

// The form editor on the program's open form, on a thread of its own: the
// view drawn, then the editor entered; a failure is told on standard
// error. Join the thread after the Esc that leaves the editor.
inline std::thread editorThread(kestra::Program& p) {
    return std::thread([&p] {
        try {
            kestra::redrawView(p.view());
            kestra::runScreens(p.screen, kestra::enterEditor(p.editing(), p.formOpen));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "editor ended: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "editor ended with an exception\n");
        }
    });
}

// Seconds for the whole program headless (no terminal) to run the keys given
// to `tp` in the editor of its open form, entered as editorThread enters it;
// keys the editor left unread are told on standard output.
inline double headlessEditorSeconds(kestra::test::TestProgram& tp) {
    kestra::Program& p = tp.program();
    const auto start = std::chrono::steady_clock::now();
    tp.run([&p] {
        kestra::redrawView(p.view());
        kestra::runScreens(p.screen, kestra::enterEditor(p.editing(), p.formOpen));
    });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (tp.unreadKeys() != 0) std::printf("  (%zu keys left unread)\n", tp.unreadKeys());
    return seconds;
}

}  // namespace bench
