// Prints how kestra-fill's cost grows with the data: copies of the demo
// invoice (18 fields, tab stops on each) from 1 000, 10 000 and 100 000 CSV
// records, saved as .FMS files, printed to a file on the Epson FX
// definition and previewed as a PDF, on one core and on every core; for
// each, the time per record, records per second, the bytes made and the
// peak memory of that run alone (where the PDF is drawn in worker
// processes, the largest worker's peak beside it). Beside them a plain writer of the same
// files: each copy's bytes written under a temporary name and renamed into
// place, one sync at the end; and the same print jobs appended to one file.
//
//   bench_fill_bench [source directory] [largest count]
//   (default: this source tree, 100000)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/fill_command.h"
#include "platform/printer/printer_port.h"

using namespace kestra;
namespace fs = std::filesystem;

namespace {

constexpr size_t Counts[] = {1000, 10000, 100000};

// The peak resident memory since the last resetPeak(), in MiB (VmHWM).
double peakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Starts the peak afresh at the memory in use now (Linux: "5" to
// clear_refs).
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string invoiceRecord(size_t i) {
    std::ostringstream r;
    r << (100000 + i) << ",2026-12-" << (1 + i % 28) << ",\"Customer " << i << ", Ltd\","
      << (i % 97) << " Quay Street,Port Ellen,\"Printed forms, " << (i % 900) << " sheets\","
      << (1 + i % 9) << ",14.50," << (i % 1000) << ".00,Ruled ledger paper,1,22.00,22.00,"
      << ",,,," << (i % 5000) << ".50\r\n";
    return r.str();
}

uintmax_t bytesUnder(const fs::path& dir) {
    uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(dir)) total += e.file_size();
    return total;
}

// The largest peak of the processes this one waited for (the worker
// processes of a run), in MiB.
double childrenPeakMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void report(const char* what, size_t records, double seconds, uintmax_t bytes, double peak, bool ok,
            double workersPeak = 0) {
    std::printf("%-26s %7zu  %9.1f us/rec  %9.0f rec/s  %8.2f s  %11ju bytes  peak %7.1f MiB", what,
                records, seconds * 1e6 / static_cast<double>(records),
                static_cast<double>(records) / seconds, seconds, bytes, peak);
    if (workersPeak > 0) std::printf(", each worker at most %.1f MiB", workersPeak);
    std::printf("%s\n", ok ? "" : "  FAILED");
    std::fflush(stdout);
}

double timed(const std::function<bool()>& run, bool& ok) {
    const auto start = std::chrono::steady_clock::now();
    ok = run();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count();
}

// Runs `measure` in a child process, so that its peak memory is its own.
void apart(const std::function<void()>& measure) {
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        resetPeak();
        measure();
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

// The plain writer: the files of `from` written again into `to`, each
// under a temporary name and renamed into place, one sync at the end.
bool plainWriter(const fs::path& from, const fs::path& to) {
    std::vector<std::pair<std::string, std::vector<char>>> files;
    for (const auto& e : fs::directory_iterator(from)) {
        std::ifstream in(e.path(), std::ios::binary);
        files.emplace_back(e.path().filename().string(),
                           std::vector<char>(std::istreambuf_iterator<char>(in), {}));
    }
    bool ok = true;
    const auto start = std::chrono::steady_clock::now();
    const int dir = ::open(to.c_str(), O_RDONLY | O_DIRECTORY);
    for (const auto& [name, bytes] : files) {
        const std::string temp = "." + name + ".tmp";
        const int fd = ::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        ok &= fd >= 0 &&
              ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ok &= ::close(fd) == 0;
        ok &= ::renameat(dir, temp.c_str(), dir, name.c_str()) == 0;
    }
    ok &= ::syncfs(dir) == 0;
    ::close(dir);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    report("  plain writer", files.size(), took.count(), bytesUnder(to), peakMiB(), ok);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path source =
        argc > 1 ? fs::path(argv[1]) : fs::path(__FILE__).parent_path().parent_path().parent_path();
    const size_t largest = argc > 2 ? std::stoul(argv[2]) : Counts[2];
    const fs::path work =
        fs::temp_directory_path() / ("kestra-fill-bench-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy_file(source / "data" / "samples" / "INVOICE.FM_", work / "INVOICE.FM_");
    fs::copy_file(source / "data" / "printers" / "EPSONFX.PRT", work / "EPSONFX.PRT");
    std::ofstream(work / "KS.INI", std::ios::binary) << "EPSONFX .PRT\r\n\x1A";
    const unsigned cores = std::thread::hardware_concurrency();
    std::printf(
        "kestra-fill on the demo invoice, %u cores (--jobs default = the cores available)\n",
        cores);

    const std::string master = (work / "INVOICE.FM_").string();
    for (size_t count : Counts) {
        if (count > largest) break;
        const std::string data = (work / "data.csv").string();
        {
            std::ofstream csv(data, std::ios::binary);
            for (size_t i = 0; i < count; ++i) csv << invoiceRecord(i);
        }
        std::printf("\n%zu records (%ju bytes of CSV)\n", count,
                    static_cast<uintmax_t>(fs::file_size(data)));
        for (const char* jobs : {"1", "default"}) {
            std::vector<std::string> jobArgs;
            if (std::string(jobs) == "1") jobArgs = {"--jobs", "1"};
            const auto args = [&](std::vector<std::string> a) {
                a.insert(a.end(), jobArgs.begin(), jobArgs.end());
                return a;
            };
            const std::string label = std::string("--jobs ") + jobs;
            const bool single = std::string(jobs) == "1";
            const auto fill = [&](const char* what, std::vector<std::string> a,
                                  const std::function<uintmax_t()>& size, FillEnvironment env) {
                apart([&] {
                    std::ostringstream out, err;
                    bool ok = false;
                    const double s = timed(
                        [&] { return runFillCommand(args(a), out, err, env) == FillExit::Done; },
                        ok);
                    report((std::string(what) + ", " + label).c_str(), count, s, size(), peakMiB(),
                           ok, childrenPeakMiB());
                    if (!err.str().empty()) std::printf("%s", err.str().c_str());
                });
            };

            const fs::path outDir = work / "out";
            fs::remove_all(outDir);
            fs::create_directories(outDir);
            fill("--out", {master, data, "--out", outDir.string()},
                 [&] { return bytesUnder(outDir); }, {});
            if (single) {
                const fs::path plain = work / "plain";
                fs::remove_all(plain);
                fs::create_directories(plain);
                apart([&] { plainWriter(outDir, plain); });
                fs::remove_all(plain);
            }
            fs::remove_all(outDir);

            const std::string lpt = (work / "jobs.prn").string();
            fs::remove(lpt);
            FillEnvironment toFile;
            toFile.printerPort = [&lpt](const PrinterProfile&, CupsSendChoice) {
                return makeDevicePrinterPort(lpt);
            };
            fill(
                "--print to a file", {master, data, "--print"}, [&] { return fs::file_size(lpt); },
                toFile);
            if (single) {
                // The same jobs' bytes appended to one file by a plain loop.
                apart([&] {
                    std::ifstream in(lpt, std::ios::binary);
                    const std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
                    const size_t each = bytes.size() / count;
                    bool ok = false;
                    const double s = timed(
                        [&] {
                            const int fd = ::open((work / "plain.prn").c_str(),
                                                  O_WRONLY | O_CREAT | O_TRUNC, 0666);
                            bool wrote = fd >= 0;
                            for (size_t i = 0; i < count; ++i)
                                wrote &= ::write(fd, bytes.data() + i * each, each) ==
                                         static_cast<ssize_t>(each);
                            return ::close(fd) == 0 && wrote;
                        },
                        ok);
                    report("  plain writer", count, s, fs::file_size(work / "plain.prn"), peakMiB(),
                           ok);
                });
                fs::remove(work / "plain.prn");
            }
            fs::remove(lpt);

            const std::string pdf = (work / "copies.pdf").string();
            fill("--pdf", {master, data, "--pdf", pdf}, [&] { return fs::file_size(pdf); }, {});
            fs::remove(pdf);
        }
    }
    fs::remove_all(work);
    return 0;
}
