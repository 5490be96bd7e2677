// Prints how fast the print preview lays out and draws a full 136 x 63
// form in mixed styles (text in every style, fields, condensed runs, ruled
// lines), and the size of its PDF, on each shipped printer definition.
//
//   bench_preview_bench [printers directory]   (default: the build's data/)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "models/preview/print_preview.h"
#include "models/preview/tests/support/engine_rows.h"
#include "models/print/printer_definition.h"

using namespace kestra;
namespace fs = std::filesystem;

namespace {

constexpr int FormColumns = FormMaxColumns;
constexpr double MinimumSeconds = 1.0;

// Runs `op` until a second has passed and gives runs per second.
double perSecond(const std::function<void()>& op) {
    op();  // warm-up
    int runs = 0;
    const auto start = std::chrono::steady_clock::now();
    std::chrono::duration<double> spent{};
    do {
        op();
        ++runs;
        spent = std::chrono::steady_clock::now() - start;
    } while (spent.count() < MinimumSeconds);
    return runs / spent.count();
}

// A row of the form: every few rows a ruled line, otherwise text in turn
// normal, bold, italic, underlined, double width, double height, scripts,
// with a field and a condensed run in each.
test::StreamRow formRow(int r) {
    test::StreamRow row;
    if (r % 6 == 1) {
        std::string rule(FormColumns, '\xc4');
        rule.front() = '\xc3';
        rule.back() = '\xb4';
        for (int c = 20; c < FormColumns - 1; c += 20) rule[static_cast<size_t>(c)] = '\xc5';
        test::appendText(row, rule, 3);
        return row;
    }
    const uint8_t styles[] = {2, 18, 4, 10, 6, 5, 9, 1, 26, 12, 22};
    size_t i = static_cast<size_t>(r);
    while (row.size() < FormColumns - 24) {
        const uint8_t style = styles[i++ % std::size(styles)];
        test::appendText(row, "Text" + std::to_string(r) + " ", style);
    }
    test::appendText(row, "________", 3);
    test::appendText(row, "condensed", 8);
    row.resize(FormColumns, {' ', 2, false});
    return row;
}

PrinterProfile load(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    return parsePrinterDefinition(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path printers =
        argc > 1 ? fs::path(argv[1]) : fs::path(argv[0]).parent_path().parent_path() / "data";
    std::vector<test::StreamRow> rows;
    for (int r = 1; r <= FormRows; ++r) rows.push_back(formRow(r));
    const auto fonts = PreviewFonts::load();

    std::printf("%-14s %9s %6s %13s %11s %9s %9s %9s\n", "definition", "stream", "pages",
                "sheet (in)", "layout/s", "draw/s", "pages/s", "PDF");
    for (const char* name : {"EPSONFX.PRT", "EPSONLQ.PRT", "HPPCL5.PRT", "IBMPRO.PRT", "PLAIN"}) {
        PrinterProfile profile = plainPrinterProfile();
        if (std::string(name) != "PLAIN") {
            try {
                profile = load(printers / name);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s: %s\n", (printers / name).c_str(), e.what());
                return 1;
            }
        }
        const std::vector<uint8_t> stream = test::engineStream(profile, rows);
        const PreviewOptions options;
        const PrintedJob job = previewJob(stream, profile, options);
        if (job.pages.empty()) {
            std::fprintf(stderr, "%s: no page laid out\n", name);
            return 1;
        }
        const std::vector<uint8_t> pdf = renderPdf(job.pages, *fonts);
        const double layouts = perSecond([&] { (void)previewJob(stream, profile, options); });
        const double draws = perSecond([&] { (void)renderPdf(job.pages, *fonts); });
        const double pages =
            perSecond([&] { (void)printToPdf(stream, profile, options, *fonts); }) *
            job.pages.size();
        const PaperSize sheet = job.pages.front().paper;
        std::printf("%-14s %7zu B %6zu %6.2f x %5.2f %11.0f %9.1f %9.1f %7zu B\n", name,
                    stream.size(), job.pages.size(), double(sheet.width) / UnitsPerInch,
                    double(sheet.length) / UnitsPerInch, layouts, draws, pages, pdf.size());
    }
    return 0;
}
