// Prints the peak memory and time of kestra-print-pdf for streams of 1, 8
// and 64 MB of 80-column text (CR LF lines, a form feed every 66 lines), in
// the plain language and as an Epson job: the preview lays out page by page,
// so the peak should not grow with the stream.
//   bench_print_pdf_memory_bench [PATH-TO-kestra-print-pdf]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int LinesPerPage = 66;
constexpr int Columns = 80;

// The size is tested only before a line, so the stream always ends on a whole line and may pass
// the requested size by less than one line and form feed. The Epson prefix is not counted in it.
void writeStream(const fs::path& path, size_t bytes, bool epson) {
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (int c = 0; c < Columns; ++c) line += static_cast<char>('A' + c % 26);
    line += "\r\n";
    size_t written = 0;
    int row = 0;
    // ESC @ resets the printer and ESC E turns on bold. The literal is split because E is a hex
    // digit and would otherwise be read as part of \x1b.
    if (epson)
        out << "\x1b@\x1b"
               "E";
    while (written < bytes) {
        out << line;
        written += line.size();
        if (++row == LinesPerPage) {
            out << '\f';
            ++written;
            row = 0;
        }
    }
}

struct Run {
    long peakKb = 0;
    double seconds = 0;
    int status = 0;
};

// The time covers fork, exec and the tool's whole run. wait4 gives the usage of this one child, so
// an earlier, larger run cannot raise a later peak.
Run run(const std::string& tool, const fs::path& in, const fs::path& out, const char* language) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(tool.c_str(), tool.c_str(), "--paper", "letter", "--language", language, in.c_str(),
                out.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    Run r;
    struct rusage usage {};
    ::wait4(pid, &r.status, 0, &usage);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in kilobytes, which the table divides by 1024 for MB.
    r.peakKb = usage.ru_maxrss;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string tool =
        argc > 1 ? argv[1] : (fs::path(argv[0]).parent_path() / "../app/kestra-print-pdf").string();
    const fs::path dir =
        fs::temp_directory_path() / ("kestra-print-pdf-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::printf("kestra-print-pdf: peak memory (max RSS) and time per stream size\n");
    std::printf("%-8s %8s %10s %12s %10s %10s\n", "language", "stream", "pages", "peak MB",
                "seconds", "PDF MB");
    for (const bool epson : {false, true}) {
        for (const size_t megabytes : {1, 8, 64}) {
            const fs::path in = dir / "stream.prn";
            const fs::path out = dir / "out.pdf";
            const size_t bytes = megabytes << 20;
            writeStream(in, bytes, epson);
            const Run r = run(tool, in, out, epson ? "escp" : "plain");
            // Computed from the stream's layout, not read from the PDF. A full page is 66 * 82 + 1
            // = 5413 bytes, so 1 MB (1048576) gives 193 full pages and a part page, 194.
            const size_t pages = bytes / (LinesPerPage * (Columns + 2) + 1) + 1;
            // A tool that could not be started exits with 127, shown here as the raw wait status
            // 32512. Skipping the row also avoids file_size, which throws when there is no PDF.
            if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) {
                std::printf("%-8s %5zu MB  failed (status %d)\n", epson ? "escp" : "plain",
                            megabytes, r.status);
                continue;
            }
            std::printf("%-8s %5zu MB %10zu %12.1f %10.2f %10.1f\n", epson ? "escp" : "plain",
                        megabytes, pages, r.peakKb / 1024.0, r.seconds,
                        static_cast<double>(fs::file_size(out)) / (1 << 20));
        }
    }
    fs::remove_all(dir);
    return 0;
}
