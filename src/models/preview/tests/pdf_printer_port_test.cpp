// The printer port that prints into a PDF: each job is laid out with the
// definition in use when it ends and adds its pages to the file, the first
// job of a run replacing what was there; a file it cannot write is the
// port's device fault.
#include "models/preview/pdf_printer_port.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "models/preview/pdf_appender.h"
#include "models/preview/print_preview.h"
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

// Each job's PDF joins the document as it is (an incremental update), so
// no earlier job is laid out again: every page keeps its own text and
// fonts, in job order, and poppler reads the whole without a complaint.
TEST_F(PdfPort, ManyJobsMakeOneDocumentInJobOrder) {
    auto p = port("out.pdf");
    constexpr int Jobs = 30;
    for (int i = 1; i <= Jobs; ++i) {
        if (i % 3 == 0) profile_ = kestra::test::shippedProfile("HPPCL5.PRT");
        if (i % 3 == 1) profile_ = PrinterProfile{};
        const std::string bold = i % 3 == 0 ? "ESC '(s3B' " : "";
        print(*p, bold + "'job" + std::to_string(i) + "' CR LF" + (i % 5 == 0 ? " FF 'more'" : ""));
    }
    const auto words = kestra::test::pdfWords(read("out.pdf"));
    std::vector<std::string> order;
    int page = 0;
    for (const auto& w : words) {
        if (w.text.rfind("job", 0) != 0) continue;
        EXPECT_GT(w.page, page) << w.text;
        page = w.page;
        order.push_back(w.text);
    }
    ASSERT_EQ(order.size(), size_t{Jobs});
    for (int i = 1; i <= Jobs; ++i) EXPECT_EQ(order[i - 1], "job" + std::to_string(i));
    EXPECT_EQ(kestra::test::pdfPages(read("out.pdf")).size(), size_t{Jobs + Jobs / 5});
    const std::string check = "pdfinfo " + path("out.pdf") + " 2>&1";
    FILE* info = ::popen(check.c_str(), "r");
    ASSERT_NE(info, nullptr);
    std::string said;
    char line[256];
    while (std::fgets(line, sizeof line, info) != nullptr) said += line;
    ::pclose(info);
    EXPECT_EQ(said.find("rror"), std::string::npos) << said;
}

// A long job goes on in a spool file instead of memory, and is laid out
// whole.
TEST_F(PdfPort, AJobLongerThanTheMemoryBufferIsLaidOutWhole) {
    auto p = port("out.pdf");
    constexpr int Pages = 300;  // 60 lines of 80 characters each: 1.5 MB
    const std::string line = std::string(80, 'x') + "\r\n";
    for (int page = 0; page < Pages; ++page) {
        for (int row = 0; row < 60; ++row) {
            for (char c : line) p->send(static_cast<uint8_t>(c));
        }
        for (char c : "page " + std::to_string(page + 1) + "\f") p->send(static_cast<uint8_t>(c));
    }
    p->endJob();
    const auto pdf = read("out.pdf");
    EXPECT_EQ(kestra::test::pdfPages(pdf).size(), size_t{Pages});
    EXPECT_NE(kestra::test::pdfText(pdf).find("page 300"), std::string::npos);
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

// Whole PDFs joined into one, in order, with one page tree and one
// cross-reference table: every page keeps its text and its part's fonts,
// poppler reads the whole without a complaint, and the target stays as it
// was until the end.
TEST_F(PdfPort, PartsJoinIntoOneDocumentInOrder) {
    write("joined.pdf", "an older file");
    const auto fonts = PreviewFonts::load();
    PdfJoiner joiner(path("joined.pdf"));
    int page = 0;
    for (int part = 1; part <= 4; ++part) {
        PdfWriter writer(*fonts);
        std::string stream;
        for (int i = 0; i < part; ++i) stream += " 'page" + std::to_string(++page) + "' CR LF FF";
        if (part % 2 == 0) profile_ = kestra::test::shippedProfile("HPPCL5.PRT");
        PreviewOptions options;
        const std::string bytes = kestra::test::bytesOf(stream);
        const PrintedJob job =
            previewJob(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                       profile_, options);
        for (const PrintedPage& p : job.pages) writer.addPage(p);
        joiner.add(writer.finish());
        const std::string older = "an older file";
        EXPECT_EQ(read("joined.pdf"), std::vector<uint8_t>(older.begin(), older.end()));
    }
    EXPECT_EQ(joiner.pages(), 10u);
    joiner.finish();
    const auto pdf = read("joined.pdf");
    EXPECT_EQ(kestra::test::pdfPages(pdf).size(), 10u);
    const auto words = kestra::test::pdfWords(pdf);
    std::vector<std::string> order;
    for (const auto& w : words)
        if (w.text.rfind("page", 0) == 0) order.push_back(w.text + "@" + std::to_string(w.page));
    ASSERT_EQ(order.size(), 10u);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(order[i - 1], "page" + std::to_string(i) + "@" + std::to_string(i));
    const std::string check = "pdfinfo " + path("joined.pdf") + " 2>&1";
    FILE* info = ::popen(check.c_str(), "r");
    ASSERT_NE(info, nullptr);
    std::string said;
    char line[256];
    while (std::fgets(line, sizeof line, info) != nullptr) said += line;
    ::pclose(info);
    EXPECT_EQ(said.find("rror"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(dir_ / "joined.pdf.part"));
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
