// Prints how fast kestra-fill makes copies of the demo invoice (18 fields,
// tab stops on each) from 10 000 CSV records: saved as .FMS files, printed
// to a file on the Epson FX definition, and previewed as a PDF; records per
// second, the bytes made and the peak memory of the process so far.
//
//   bench_fill_bench [source directory]   (default: this source tree)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/fill_command.h"
#include "platform/printer/printer_port.h"

using namespace kestra;
namespace fs = std::filesystem;

namespace {

constexpr int Records = 10000;

// The peak resident memory of this process, in MiB (VmHWM).
double peakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

std::string invoiceRecord(int i) {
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

void timed(const char* what, const std::function<int()>& run,
           const std::function<uintmax_t()>& size) {
    const auto start = std::chrono::steady_clock::now();
    const int code = run();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    std::printf("%-28s %8.0f records/s  %7.2f s  %10ju bytes  peak %6.1f MiB%s\n", what,
                Records / spent.count(), spent.count(), size(), peakMiB(),
                code == FillExit::Done ? "" : "  FAILED");
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path source =
        argc > 1 ? fs::path(argv[1]) : fs::path(__FILE__).parent_path().parent_path();
    const fs::path work =
        fs::temp_directory_path() / ("kestra-fill-bench-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "out");
    fs::copy_file(source / "data" / "samples" / "INVOICE.FM_", work / "INVOICE.FM_");
    fs::copy_file(source / "data" / "printers" / "EPSONFX.PRT", work / "EPSONFX.PRT");
    std::ofstream(work / "KS.INI", std::ios::binary) << "EPSONFX .PRT\r\n\x1A";
    {
        std::ofstream csv(work / "data.csv", std::ios::binary);
        for (int i = 0; i < Records; ++i) csv << invoiceRecord(i);
    }
    std::printf("kestra-fill, %d records of the demo invoice (%ju bytes of CSV)\n", Records,
                static_cast<uintmax_t>(fs::file_size(work / "data.csv")));

    const std::string master = (work / "INVOICE.FM_").string();
    const std::string data = (work / "data.csv").string();
    std::ostringstream out, err;
    FillEnvironment env;
    timed(
        "--out DIR",
        [&] {
            return runFillCommand({master, data, "--out", (work / "out").string()}, out, err, env);
        },
        [&] { return bytesUnder(work / "out"); });

    const std::string lpt = (work / "jobs.prn").string();
    env.printerPort = [&lpt] { return makeDevicePrinterPort(lpt); };
    timed(
        "--print to a file",
        [&] {
            return runFillCommand({master, data, "--print"}, out, err, env);
        },
        [&] { return fs::file_size(lpt); });

    const std::string pdf = (work / "copies.pdf").string();
    timed(
        "--pdf",
        [&] {
            return runFillCommand({master, data, "--pdf", pdf}, out, err, env);
        },
        [&] { return fs::file_size(pdf); });
    if (!err.str().empty()) std::printf("%s", err.str().c_str());
    fs::remove_all(work);
    return 0;
}
