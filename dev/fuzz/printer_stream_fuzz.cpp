// Feeds arbitrary bytes to the print preview's virtual printer. The first
// byte chooses the command language (its value modulo 5: plain, ESC/P,
// ESC/P2, Proprinter, PCL) and the paper (the next bit: Letter or A4); the
// rest is the printer stream. Every character laid out must stand on its
// sheet, the count of skipped commands stay below the stream's length, and
// a short job must render to a PDF.
#include <cstdint>
#include <memory>
#include <vector>

#include "check.h"
#include "models/preview/interpreter.h"
#include "models/preview/pdf_renderer.h"

namespace {

using namespace kestra;
using kestra::fuzz::check;

constexpr PrinterLanguage Languages[] = {PrinterLanguage::Plain, PrinterLanguage::EscP,
                                         PrinterLanguage::EscP2, PrinterLanguage::Proprinter,
                                         PrinterLanguage::Pcl};
// Rendering costs far more than reading; only short jobs are drawn.
constexpr size_t MaxRenderedBytes = 2048;

}  // namespace

// fontconfig keeps a little memory for good from its first match (any
// program that matches a font does), which the leak checker would report
// at exit; it is not the preview's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const std::shared_ptr<const PreviewFonts> fonts = PreviewFonts::load();
    InterpreterOptions options;
    options.paper = (data[0] / 5) % 2 ? A4Paper : LetterPaper;
    const std::vector<uint8_t> stream(data + 1, data + size);
    const PrintedJob job = interpretStream(stream, Languages[data[0] % 5], options);

    check(job.pageCount == job.pages.size(), "every page counted");
    check(job.skippedCommands >= 0 && static_cast<size_t>(job.skippedCommands) <= stream.size(),
          "a skipped command takes a byte");
    for (const PrintedPage& page : job.pages) {
        check(page.paper.width > 0 && page.paper.length > 0, "a sheet has a size");
        for (const PrintedChar& c : page.chars) {
            check(c.x >= 0 && c.width > 0 && c.x + c.width <= page.paper.width, "across the sheet");
            check(c.top >= 0 && c.top < page.paper.length, "down the sheet");
        }
    }
    if (stream.size() <= MaxRenderedBytes) {
        const std::vector<uint8_t> pdf = renderPdf(job.pages, *fonts);
        check(pdf.size() > 4 && pdf[0] == '%' && pdf[1] == 'P', "a PDF");
    }
    return 0;
}
