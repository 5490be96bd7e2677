// What a print job costs on the device port: write calls and microseconds
// per job, on two stand-ins for a printer device: /dev/null (a character
// device that takes everything at once) and a FIFO drained by a reader
// thread (a device that takes what its buffer holds and makes the writer
// wait for the rest). For comparison, the same jobs through a port that
// writes one byte a call, as the device port did before it wrote blocks.
//
// The jobs are the print engine's stream of a full 136 x 63 form on an
// ESC/P-like definition (about 100 kB) and of a short form of five rows
// (a few hundred bytes). Write calls are the kernel's own count for the
// benchmark's thread (syscw in /proc/thread-self/io); each figure is the
// median of several runs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dev/bench/bench_common.h"
#include "models/print/print_engine.h"
#include "platform/printer/printer_port.h"

namespace {

using namespace kestra;
using Clock = std::chrono::steady_clock;

constexpr int Runs = 21;

// The write calls this thread has made so far, or -1 where the kernel
// does not count them.
long writeCalls() {
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    long value = 0;
    while (io >> key >> value) {
        if (key == "syscw:") return value;
    }
    return -1;
}

// One write call per byte: the device port as it was.
class BytewisePort : public PrinterPort {
  public:
    explicit BytewisePort(std::string path) : path_(std::move(path)) {}
    ~BytewisePort() override { endJob(); }
    void send(uint8_t byte) override {
        if (fd_ < 0) fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        while (::write(fd_, &byte, 1) != 1) {
        }
    }
    void endJob() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

  private:
    std::string path_;
    int fd_ = -1;
};

FormDocument shortForm() {
    FormDocument doc;
    const std::string lines[] = {"INVOICE", "Customer: ____________", "Date: ________",
                                 "Item            Qty   Price", "Total: ________"};
    int row = 1;
    for (const std::string& line : lines) {
        for (size_t i = 0; i < line.size(); ++i) {
            const int col = static_cast<int>(i) + 1;
            doc.ch(row, col) = static_cast<uint8_t>(line[i]);
            if (line[i] == '_') doc.kind(row, col) = FieldKind::FieldPosition;
        }
        row += 2;
    }
    doc.recomputeRowLengths();
    return doc;
}

struct Figures {
    double microsPerJob = 0;
    long writesPerJob = 0;
    long bytesPerJob = 0;
};

Figures measure(const FormDocument& doc, const PrinterProfile& profile, PrinterPort& port) {
    std::vector<double> times;
    std::vector<long> writes;
    for (int run = 0; run <= Runs; ++run) {
        const long before = writeCalls();
        const auto start = Clock::now();
        const PrintResult r = printForm(doc, profile, port, {});
        const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
        const long after = writeCalls();
        if (r.outcome != PrintOutcome::Completed) {
            std::fprintf(stderr, "the job failed: %s\n", r.detail.c_str());
            std::exit(1);
        }
        if (run == 0) continue;  // warm-up
        times.push_back(spent.count());
        writes.push_back(before < 0 ? -1 : after - before);
    }
    MemoryPrinterPort bytes;
    printForm(doc, profile, bytes, {});
    return {bench::median(times), bench::median(writes), static_cast<long>(bytes.bytes.size())};
}

// A FIFO with a reader thread that drains it as a printer would take its
// data, until the benchmark is done.
class DrainedFifo {
  public:
    explicit DrainedFifo(std::filesystem::path path) : path_(std::move(path)) {
        ::mkfifo(path_.c_str(), 0600);
        fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        reader_ = std::thread([this] {
            char buffer[65536];
            while (!done_) {
                if (::read(fd_, buffer, sizeof buffer) <= 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    }
    ~DrainedFifo() {
        done_ = true;
        reader_.join();
        ::close(fd_);
        std::filesystem::remove(path_);
    }
    std::string path() const { return path_.string(); }

  private:
    std::filesystem::path path_;
    int fd_ = -1;
    std::atomic<bool> done_{false};
    std::thread reader_;
};

void report(const char* device, const char* job, const char* port, const Figures& f) {
    std::printf("%-10s %-12s %-22s %8ld bytes %8ld writes %10.1f us/job\n", device, job, port,
                f.bytesPerJob, f.writesPerJob, f.microsPerJob);
}

}  // namespace

int main() {
    if (writeCalls() < 0) std::printf("(this kernel does not count write calls: -1 below)\n");
    const PrinterProfile profile = bench::escpLikeProfile();
    const struct {
        const char* name;
        FormDocument doc;
    } jobs[] = {{"short form", shortForm()}, {"full form", bench::fullForm()}};

    const std::filesystem::path fifoPath =
        std::filesystem::temp_directory_path() / ("kestra-bench-lp0-" + std::to_string(::getpid()));
    DrainedFifo fifo(fifoPath);
    const struct {
        const char* name;
        std::string path;
    } devices[] = {{"/dev/null", "/dev/null"}, {"FIFO", fifo.path()}};

    for (const auto& device : devices) {
        for (const auto& job : jobs) {
            auto blocks = makeDevicePrinterPort(device.path);
            report(device.name, job.name, "device port (blocks)",
                   measure(job.doc, profile, *blocks));
            BytewisePort bytewise(device.path);
            report(device.name, job.name, "one write per byte",
                   measure(job.doc, profile, bytewise));
        }
    }
    return 0;
}
