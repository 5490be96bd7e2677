// The first parallel port on the host: a file or device written byte by byte
// (KESTRA_LPT1, and the replay tool's --lpt), or the CUPS spooler, which
// takes each job whole from `lp -o raw`.
#include "platform/printer_port.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"

extern char** environ;

namespace kestra {

namespace {

// A file or device opened for appending. It is opened at the first byte
// (and opened again after a failure), so a printer switched on late is
// found.
class DevicePrinterPort : public PrinterPort {
  public:
    DevicePrinterPort(std::string device, int timeoutMs)
        : device_(std::move(device)), timeoutMs_(timeoutMs) {}
    ~DevicePrinterPort() override { closeDevice(); }

    void send(uint8_t byte) override {
        if (fd_ < 0) openDevice();
        for (;;) {
            ssize_t n = writeByte(byte);
            if (n == 1) return;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == EAGAIN) {
                waitWritable();
                continue;
            }
            int err = n < 0 ? errno : EIO;
            closeDevice();
            // The kernel's parallel and USB printer drivers report paper out
            // as ENOSPC.
            throw DosError(err == ENOSPC ? ErrorCodes::OutOfPaper : ErrorCodes::DeviceFault,
                           "printer " + device_ + ": " + std::strerror(err));
        }
    }

    void endJob() override {}

  private:
    void openDevice() {
        // A file to collect the output is created; a device node that is
        // missing (a printer unplugged) must not be replaced by a file.
        int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC;
        if (device_.rfind("/dev/", 0) != 0) flags |= O_CREAT;
        fd_ = ::open(device_.c_str(), flags, 0666);
        if (fd_ < 0) {
            throw DosError(ErrorCodes::DeviceFault,
                           "printer " + device_ + ": " + std::strerror(errno));
        }
        struct stat st {};
        pipeLike_ = ::fstat(fd_, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
    }

    // A FIFO whose reader went away must give an error here, not a SIGPIPE
    // that ends the program.
    ssize_t writeByte(uint8_t byte) {
        if (!pipeLike_) return ::write(fd_, &byte, 1);
        struct sigaction ignore {
        }, old{};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &old);
        ssize_t n = ::write(fd_, &byte, 1);
        int err = errno;
        ::sigaction(SIGPIPE, &old, nullptr);
        errno = err;
        return n;
    }

    void closeDevice() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // Waits until the device takes data again; no progress within the time
    // limit is a time-out.
    void waitWritable() {
        pollfd p{fd_, POLLOUT, 0};
        for (;;) {
            int r = ::poll(&p, 1, timeoutMs_);
            if (r < 0 && errno == EINTR) continue;
            if (r > 0 && (p.revents & POLLOUT)) return;
            closeDevice();
            if (r == 0)
                throw DosError(ErrorCodes::PrinterTimeout, "printer " + device_ + " timed out");
            throw DosError(ErrorCodes::DeviceFault, "printer " + device_ + " failed");
        }
    }

    std::string device_;
    int timeoutMs_;
    int fd_ = -1;
    bool pipeLike_ = false;
};

// The spooler: the job's bytes are collected and handed to `lp -o raw` when
// the job ends. lp is started with an argument vector (no shell) and the
// program's own environment, so LPDEST and PRINTER choose the printer.
class SpoolerPrinterPort : public PrinterPort {
  public:
    void send(uint8_t byte) override { job_.push_back(byte); }

    void endJob() override {
        std::vector<uint8_t> job;
        job.swap(job_);
        if (job.empty()) return;
        runLp(job);
    }

  private:
    static void runLp(const std::vector<uint8_t>& job) {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            throw DosError(ErrorCodes::DeviceFault, "spooler: no pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
        // lp's "request id is ..." and its complaints would land on the
        // program's screen.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char arg0[] = "lp", arg1[] = "-o", arg2[] = "raw";
        char* argv[] = {arg0, arg1, arg2, nullptr};
        pid_t pid = 0;
        int rc = ::posix_spawnp(&pid, "lp", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[0]);
        if (rc != 0) {
            ::close(pipeFds[1]);
            throw DosError(ErrorCodes::DeviceFault, std::string("lp: ") + std::strerror(rc));
        }

        // lp may end before reading everything; that must be a write error
        // here, not a signal that ends the program.
        struct sigaction ignore {
        }, old{};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &old);
        bool written = true;
        size_t done = 0;
        while (done < job.size()) {
            ssize_t n = ::write(pipeFds[1], job.data() + done, job.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                written = false;
                break;
            }
            done += static_cast<size_t>(n);
        }
        ::close(pipeFds[1]);
        ::sigaction(SIGPIPE, &old, nullptr);

        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) {
                throw DosError(ErrorCodes::DeviceFault, "lp: lost");
            }
        }
        if (!written || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            throw DosError(ErrorCodes::DeviceFault, "lp refused the job");
        }
    }

    std::vector<uint8_t> job_;
};

// The replay tool's port: every byte appended and flushed at once, so the
// file is complete whenever the tool reads it; optionally failing for good
// from a given byte on.
class FilePrinterPort : public PrinterPort {
  public:
    FilePrinterPort(std::string file, long failAtByte, int errorCode)
        : file_(std::move(file)), failAtByte_(failAtByte), errorCode_(errorCode) {}
    ~FilePrinterPort() override {
        if (fd_ >= 0) ::close(fd_);
    }

    void send(uint8_t byte) override {
        if (failAtByte_ >= 0 && sent_ >= failAtByte_) {
            throw DosError(errorCode_, "printer failure after byte " + std::to_string(failAtByte_));
        }
        if (fd_ < 0) {
            fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
            if (fd_ < 0) {
                throw DosError(ErrorCodes::DeviceFault,
                               "printer file: " + std::string(std::strerror(errno)));
            }
        }
        for (;;) {
            ssize_t n = ::write(fd_, &byte, 1);
            if (n == 1) break;
            if (n < 0 && errno == EINTR) continue;
            throw DosError(ErrorCodes::DeviceFault, "printer file: write failed");
        }
        ++sent_;
    }

    void endJob() override {}

  private:
    std::string file_;
    long failAtByte_;
    int errorCode_;
    long sent_ = 0;
    int fd_ = -1;
};

}  // namespace

std::unique_ptr<PrinterPort> makeDevicePrinterPort(std::string device, int timeoutMs) {
    return std::make_unique<DevicePrinterPort>(std::move(device), timeoutMs);
}

std::unique_ptr<PrinterPort> makeSpoolerPrinterPort() {
    return std::make_unique<SpoolerPrinterPort>();
}

std::unique_ptr<PrinterPort> makeHostPrinterPort() {
    const char* device = std::getenv("KESTRA_LPT1");
    if (device != nullptr && *device != '\0') return makeDevicePrinterPort(device);
    return makeSpoolerPrinterPort();
}

std::unique_ptr<PrinterPort> makeFilePrinterPort(std::string file, long failAtByte, int errorCode) {
    return std::make_unique<FilePrinterPort>(std::move(file), failAtByte, errorCode);
}

}  // namespace kestra
