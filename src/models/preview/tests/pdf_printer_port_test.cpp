// The printer port that prints into a PDF: each job is laid out with the
// definition in use when it ends and adds its pages to the file, the first
// job of a run replacing what was there; a file it cannot write is the
// port's device fault.
#include "models/preview/pdf_printer_port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "models/preview/tests/scratch_test.h"
#include "models/preview/tests/support/engine_rows.h"
#include "models/preview/tests/support/pdf_tools.h"
#include "models/print/tests/shipped_files.h"
#include "platform/dos/dos.h"

namespace {

using namespace kestra;
namespace fs = std::filesystem;

class PdfPort : public kestra::test::ScratchTest {
  protected:
    std::unique_ptr<PrinterPort> port(const std::string& file) {
        return makePdfPrinterPort((dir_ / file).string(), [this] { return profile_; },
                                  PaperKind::Letter, PreviewFonts::load());
    }
    static void print(PrinterPort& port, const std::string& tokens) {
        for (char c : kestra::test::bytesOf(tokens)) port.send(static_cast<uint8_t>(c));
        port.endJob();
    }
    PrinterProfile profile_;
};

TEST_F(PdfPort, EachJobAddsItsPagesAndTheFirstReplacesTheFile) {
    write("out.pdf", "an older file");
    auto p = port("out.pdf");
    print(*p, "'first' CR LF FF");
    auto pdf = read("out.pdf");
    EXPECT_EQ(kestra::test::pdfPages(pdf).size(), 1u);
    print(*p, "'second' CR LF FF 'third' CR LF FF");
    pdf = read("out.pdf");
    EXPECT_EQ(kestra::test::pdfPages(pdf).size(), 3u);
    const std::string text = kestra::test::pdfText(pdf);
    EXPECT_LT(text.find("first"), text.find("second"));
    EXPECT_LT(text.find("second"), text.find("third"));
    EXPECT_FALSE(fs::exists(dir_ / "out.pdf.part"));
}

TEST_F(PdfPort, AJobIsLaidOutWithTheDefinitionInUseWhenItEnds) {
    auto p = port("out.pdf");
    const std::string job = "ESC '(s3B' 'Total' CR LF FF";
    print(*p, job);  // PLAIN: ESC ( is skipped with one byte, "s3B" printed
    profile_ = kestra::test::shippedProfile("HPPCL5.PRT");
    print(*p, job);  // PCL: a bold font
    const auto words = kestra::test::pdfWords(read("out.pdf"));
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].text, "s3BTotal");
    EXPECT_EQ(words[1].text, "Total");
    EXPECT_EQ(words[1].page, 2);
}

TEST_F(PdfPort, AnEmptyOrAbandonedJobWritesNothing) {
    auto p = port("out.pdf");
    p->endJob();
    EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
    p->send('x');
    p->abandonJob();
    p->endJob();
    EXPECT_FALSE(fs::exists(dir_ / "out.pdf"));
    print(*p, "'kept' FF");
    EXPECT_EQ(kestra::test::pdfText(read("out.pdf")).substr(0, 4), "kept");
}

TEST_F(PdfPort, AFileThatCannotBeWrittenIsADeviceFault) {
    auto p = port("missing/out.pdf");
    p->send('x');
    try {
        p->endJob();
        ADD_FAILURE() << "no error";
    } catch (const DosError& e) {
        EXPECT_EQ(e.code, ErrorCodes::DeviceFault);
        EXPECT_EQ(std::string(e.what()), "PDF not written: No such file or directory");
    }
}

TEST(PdfPortNames, PdfFileAndPaperNames) {
    for (const char* yes : {"out.pdf", "OUT.PDF", "a/b.Pdf"}) EXPECT_TRUE(namesPdfFile(yes)) << yes;
    for (const char* no : {"pdf", ".pdf", "out.pdf.txt", "/dev/usb/lp0", "outpdf"}) {
        EXPECT_FALSE(namesPdfFile(no)) << no;
    }
    EXPECT_EQ(paperFromName("A4"), PaperKind::A4);
    EXPECT_EQ(paperFromName("letter"), PaperKind::Letter);
    EXPECT_EQ(paperFromName("legal"), std::nullopt);

    const char* old = std::getenv("PAPERSIZE");
    const std::string saved = old != nullptr ? old : "";
    ::setenv("PAPERSIZE", "a4", 1);
    EXPECT_EQ(systemPaper(), PaperKind::A4);
    ::setenv("PAPERSIZE", "Letter", 1);
    EXPECT_EQ(systemPaper(), PaperKind::Letter);
    if (old != nullptr) {
        ::setenv("PAPERSIZE", saved.c_str(), 1);
    } else {
        ::unsetenv("PAPERSIZE");
    }
}

}  // namespace
