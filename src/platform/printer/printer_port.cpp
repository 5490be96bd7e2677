// The first parallel port on the host: a file or device written in blocks
// (KESTRA_LPT1, and the replay tool's --lpt), or a spooler, which takes each
// job whole once the job is complete.
#include "platform/printer/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "platform/dos/dos.h"

namespace kestra {

namespace {

using Clock = std::chrono::steady_clock;

// Character-device majors of the kernel's printer drivers: the parallel
// port (lp) and USB printers (usblp).
constexpr unsigned ParallelPrinterMajor = 6;
constexpr unsigned UsbPrinterMajor = 180;

// How long to pause before writing again to a driver that says it is ready
// but still takes nothing (the parallel port driver cannot be polled).
constexpr std::chrono::milliseconds RetryPause{10};

// The title of a job whose caller named none.
constexpr const char* DefaultJobTitle = "Kestra form";

// The last component of a path: "lp0" for "/dev/usb/lp0".
std::string shortName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void fail(int code, const std::string& reason) {
    throw DosError(code, printerDetail(reason));
}

// A file or device opened for appending. It is opened at the first byte of
// a job and closed when the job ends or fails, so a printer switched on
// late, or unplugged and plugged in again, is found at the next job. The
// bytes are written in blocks of DeviceBlockBytes (and the rest at the end
// of the job): each block is written whole before the next is taken, a
// block the device takes in parts goes on from where it stopped, and the
// first failure ends the job with nothing more written.
class DevicePrinterPort : public PrinterPort {
  public:
    DevicePrinterPort(std::string device, int timeoutMs)
        : device_(std::move(device)), name_(shortName(device_)), timeout_(timeoutMs) {
        block_.reserve(DeviceBlockBytes);
    }
    ~DevicePrinterPort() override { closeDevice(); }

    void send(uint8_t byte) override {
        block_.push_back(byte);
        if (block_.size() >= DeviceBlockBytes) writeBlock();
    }
    // The same blocks as byte by byte: each filled up and written in turn.
    void sendBytes(std::span<const uint8_t> bytes) override {
        while (!bytes.empty()) {
            const size_t n = std::min(bytes.size(), DeviceBlockBytes - block_.size());
            block_.insert(block_.end(), bytes.begin(),
                          bytes.begin() + static_cast<std::ptrdiff_t>(n));
            bytes = bytes.subspan(n);
            if (block_.size() >= DeviceBlockBytes) writeBlock();
        }
    }

    void endJob() override {
        if (!block_.empty()) writeBlock();
        closeDevice();
    }
    void abandonJob() override {
        block_.clear();
        closeDevice();
    }

  private:
    // Writes the collected block. A write that makes no progress for the
    // time-out is a time-out (or the printer's own report); every write
    // that takes some bytes starts the time-out again.
    void writeBlock() {
        if (fd_ < 0) openDevice();
        const uint8_t* next = block_.data();
        size_t left = block_.size();
        std::optional<Clock::time_point> deadline;
        bool readyButFull = false;
        while (left > 0) {
            ssize_t n = writeSome(next, left);
            if (n > 0) {
                next += n;
                left -= static_cast<size_t>(n);
                deadline.reset();
                readyButFull = false;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                const Clock::time_point now = Clock::now();
                if (!deadline) {
                    deadline = now + timeout_;
                } else if (now >= *deadline) {
                    block_.clear();
                    failTimedOut();
                }
                waitForRoom(*deadline, readyButFull);
                continue;
            }
            block_.clear();
            failWrite(n < 0 ? errno : EIO);
        }
        block_.clear();
    }

    void openDevice() {
        // A file to collect the output is created; a device node that is
        // missing (a printer unplugged) must not be replaced by a file.
        int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        if (device_.rfind("/dev/", 0) != 0) flags |= O_CREAT;
        fd_ = ::open(device_.c_str(), flags, 0666);
        if (fd_ < 0) {
            block_.clear();
            fail(ErrorCodes::DeviceFault, name_ + ": " + std::strerror(errno));
        }
        struct stat st {};
        if (::fstat(fd_, &st) == 0) {
            regularFile_ = S_ISREG(st.st_mode);
            pipeLike_ = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
            printerDevice_ = S_ISCHR(st.st_mode) && (major(st.st_rdev) == ParallelPrinterMajor ||
                                                     major(st.st_rdev) == UsbPrinterMajor);
        }
        // Without LPABORT the parallel port driver retries a printer that is
        // out of paper or off-line for ever instead of reporting it.
        if (printerDevice_) ::ioctl(fd_, LPABORT, 1);
    }

    // A FIFO whose reader went away must give an error here, not a SIGPIPE
    // that ends the program.
    ssize_t writeSome(const uint8_t* bytes, size_t count) {
        if (!pipeLike_) return ::write(fd_, bytes, count);
        struct sigaction ignore {
        }, old{};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &old);
        ssize_t n = ::write(fd_, bytes, count);
        int err = errno;
        ::sigaction(SIGPIPE, &old, nullptr);
        errno = err;
        return n;
    }

    // Waits until the device may take data again, at most until `deadline`.
    // A driver that reports room but still takes nothing is retried after a
    // short pause instead of being polled in a busy loop.
    void waitForRoom(Clock::time_point deadline, bool& readyButFull) {
        auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(deadline - Clock::now(), Clock::duration::zero()));
        if (readyButFull) {
            std::this_thread::sleep_for(std::min(remaining, RetryPause));
            return;
        }
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(remaining.count()) + 1) > 0) readyButFull = true;
    }

    // The printer's own report, for a printer device that failed or stopped
    // taking data: 27, 25, or 0 when it reports nothing wrong.
    int reportedError() const {
        int status = 0;
        if (!printerDevice_ || ::ioctl(fd_, LPGETSTATUS, &status) != 0) return 0;
        return printerStatusError(static_cast<uint8_t>(status));
    }

    [[noreturn]] void failTimedOut() {
        int code = reportedError();
        closeDevice();
        if (code == ErrorCodes::OutOfPaper) fail(code, name_ + ": Paper out");
        if (code == ErrorCodes::DeviceFault) fail(code, name_ + ": Printer off-line or fault");
        fail(ErrorCodes::PrinterTimeout, name_ + ": Printer not responding");
    }

    [[noreturn]] void failWrite(int err) {
        int reported = reportedError();
        closeDevice();
        if (err == ENOSPC && regularFile_) fail(ErrorCodes::DeviceFault, name_ + ": Disk full");
        // The kernel's parallel and USB printer drivers report paper out as
        // ENOSPC.
        if (err == ENOSPC || reported == ErrorCodes::OutOfPaper)
            fail(ErrorCodes::OutOfPaper, name_ + ": Paper out");
        if (reported == ErrorCodes::DeviceFault)
            fail(ErrorCodes::DeviceFault, name_ + ": Printer off-line or fault");
        fail(ErrorCodes::DeviceFault, name_ + ": " + std::strerror(err));
    }

    void closeDevice() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    std::string device_;
    std::string name_;  // for messages
    std::chrono::milliseconds timeout_;
    std::vector<uint8_t> block_;  // the bytes not yet written
    int fd_ = -1;
    bool regularFile_ = false;
    bool pipeLike_ = false;
    bool printerDevice_ = false;
};

// The spooler: a job is collected in memory and handed to CUPS whole when
// it is complete, so a job stopped by a printer error never reaches the
// queue.
class SpoolerPrinterPort : public PrinterPort {
  public:
    SpoolerPrinterPort(SpoolSubmit submit, DefinitionSource definition)
        : submit_(std::move(submit)), definition_(std::move(definition)) {}

    void send(uint8_t byte) override { job_.push_back(byte); }

    void endJob() override {
        note_.clear();
        std::vector<uint8_t> job;
        job.swap(job_);
        if (job.empty()) return;
        SpoolJob spooled{job, title_.empty() ? DefaultJobTitle : title_, {}};
        if (definition_) spooled.definition = definition_();
        note_ = printerDetail(submit_(spooled));
    }

    void abandonJob() override { job_.clear(); }
    void setJobTitle(const std::string& title) override { title_ = title; }
    std::string jobNote() const override { return note_; }

  private:
    SpoolSubmit submit_;
    DefinitionSource definition_;
    std::vector<uint8_t> job_;
    std::string title_;
    std::string note_;  // what submit_ said of the last job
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
        // The failure stands for a parallel port's status lines, which give
        // a code and no reason.
        if (failAtByte_ >= 0 && sent_ >= failAtByte_) throw DosError(errorCode_);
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

std::optional<CupsSendChoice> cupsSendChoiceFromName(std::string_view name) {
    if (name == "auto") return CupsSendChoice::Auto;
    if (name == "raw") return CupsSendChoice::Raw;
    if (name == "pages") return CupsSendChoice::Pages;
    return std::nullopt;
}

std::optional<CupsSendChoice> cupsSendChoiceFromEnvironment() {
    const char* value = std::getenv(CupsChoiceVariable);
    if (value == nullptr || *value == '\0') return CupsSendChoice::Auto;
    return cupsSendChoiceFromName(value);
}

int printerStatusError(uint8_t status) {
    if (status & LP_POUTPA) return ErrorCodes::OutOfPaper;
    // Selected and no error are active high on the port's status lines.
    if (!(status & LP_PSELECD) || !(status & LP_PERRORP)) return ErrorCodes::DeviceFault;
    return 0;
}

std::string printerDetail(const std::string& reason) {
    std::string out = reason.substr(0, MaxPrinterDetail);
    for (char& c : out) {
        if (c < ' ' || c > '~') c = '?';
    }
    return out;
}

std::unique_ptr<PrinterPort> makeDevicePrinterPort(std::string device, int timeoutMs) {
    return std::make_unique<DevicePrinterPort>(std::move(device), timeoutMs);
}

std::unique_ptr<PrinterPort> makeSpoolerPrinterPort(SpoolSubmit submit,
                                                    DefinitionSource definition) {
    return std::make_unique<SpoolerPrinterPort>(std::move(submit), std::move(definition));
}

std::unique_ptr<PrinterPort> makeHostPrinterPort(SpoolSubmit spooler, DefinitionSource definition) {
    const char* device = std::getenv("KESTRA_LPT1");
    if (device != nullptr && *device != '\0') return makeDevicePrinterPort(device);
    return makeSpoolerPrinterPort(std::move(spooler), std::move(definition));
}

bool namesPdfFile(std::string_view path) {
    constexpr std::string_view Suffix = ".pdf";
    if (path.size() <= Suffix.size()) return false;
    const std::string_view tail = path.substr(path.size() - Suffix.size());
    for (size_t i = 0; i < Suffix.size(); ++i) {
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] + 32) : tail[i];
        if (c != Suffix[i]) return false;
    }
    return true;
}

std::unique_ptr<PrinterPort> makeFilePrinterPort(std::string file, long failAtByte, int errorCode) {
    return std::make_unique<FilePrinterPort>(std::move(file), failAtByte, errorCode);
}

}  // namespace kestra
