// Prints what printing 1, 10 and 100 jobs into one PDF costs through the
// program's PDF printer port (KESTRA_LPT1=FILE.pdf): the time of the whole
// run, the time per job and the file's size. Each job is the demo invoice
// printed with the Epson LQ definition; a job adds its pages to the file
// without the earlier jobs being laid out again, so the time per job should
// stay flat.
//   bench_pdf_port_bench
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "models/preview/pdf_printer_port.h"
#include "models/preview/tests/support/engine_rows.h"
#include "models/print/printer_definition.h"
#include "models/print/tests/shipped_files.h"

using namespace kestra;
namespace fs = std::filesystem;

int main() {
    // The source tree, for the demo form and the definition.
    const fs::path source = fs::path(__FILE__).parent_path().parent_path().parent_path();
    ::setenv("KESTRA_SOURCE_DIR", source.c_str(), 0);
    const PrinterProfile profile = test::shippedProfile("EPSONLQ.PRT");
    const FormDocument invoice = test::demoForm("INVOICE.FM_");
    const std::string job = test::printedBytes(invoice, profile);
    const auto fonts = PreviewFonts::load();
    const fs::path dir =
        fs::temp_directory_path() / ("kestra-pdf-port-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::printf(
        "PDF port: the demo invoice (%zu bytes a job, Epson LQ) printed N times into one PDF\n",
        job.size());
    std::printf("%6s %12s %14s %12s\n", "jobs", "total ms", "ms per job", "PDF KB");
    for (const int jobs : {1, 10, 100}) {
        const fs::path out = dir / "out.pdf";
        fs::remove(out);
        auto port = makePdfPrinterPort(
            out.string(), [&] { return profile; }, PaperKind::A4, fonts);
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < jobs; ++i) {
            for (char c : job) port->send(static_cast<uint8_t>(c));
            port->endJob();
        }
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::printf("%6d %12.1f %14.2f %12.1f\n", jobs, ms, ms / jobs,
                    static_cast<double>(fs::file_size(out)) / 1024);
    }
    fs::remove_all(dir);
    return 0;
}
