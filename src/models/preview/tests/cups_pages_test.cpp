// Printing on the printers a Linux desktop has, through a real CUPS: a
// private cupsd with the system's filters, a queue for cups-filters'
// generic PDF driver and a raw queue, each writing what its printer gets to
// a file. A queue with a driver gets the pages as the character printer
// would print them, a raw queue the engine's bytes, unless the user forces
// either way; paused, rejecting and busy queues are told apart. Where a
// driverless printer can be had (ippeveprinter), the same against an IPP
// Everywhere queue, and a document the printer refuses is a printer error
// that does not hold up the next job.
#include "models/preview/cups_pages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "models/preview/tests/support/form_text.h"
#include "models/preview/tests/support/pdf_tools.h"
#include "models/print/print_engine.h"
#include "models/print/printer_definition.h"
#include "models/print/tests/cupsd/private_cupsd.h"
#include "models/print/tests/cupsd/private_ipp_printer.h"
#include "models/print/tests/shipped_files.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

constexpr int JobTimeoutMs = 30000;

std::string asText(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(FitToPaper, APageIsTurnedOrScaledNeverCut) {
    PrintedPage page;
    page.paper = LetterPaper;
    // A character at the far right of a Letter line and one at the bottom.
    auto at = [](int32_t x, int32_t top) {
        PrintedChar c;
        c.x = x;
        c.top = top;
        c.width = inches(1, 10);
        c.height = c.em = inches(1, 6);
        c.code = 'X';
        return c;
    };
    page.chars.push_back(at(inches(8), inches(1)));
    page.chars.push_back(at(0, inches(10)));

    // It fits: nothing moves.
    EXPECT_EQ(fitToPaper(page, LetterPaper).chars[0].x, inches(8));

    // Letter on A4, which is narrower: scaled down evenly, the right edge
    // still on the sheet.
    const PrintedPage onA4 = fitToPaper(page, A4Paper);
    EXPECT_EQ(onA4.paper, A4Paper);
    const PrintedChar& right = onA4.chars[0];
    EXPECT_LE(right.x + right.width, A4Paper.width);
    EXPECT_NEAR(double(right.x) / inches(8), double(A4Paper.width) / LetterPaper.width, 1e-4);
    EXPECT_NEAR(double(right.height) / right.width, 10.0 / 6.0, 1e-3);  // not squeezed

    // The wide-carriage fanfold of a 136-column job on Letter: the sheet
    // turned to landscape, the page scaled to its length.
    PrintedPage wide = page;
    wide.paper = WideFanfold;
    wide.chars[0].x = inches(14);
    const PrintedPage turned = fitToPaper(wide, LetterPaper);
    EXPECT_EQ(turned.paper, (PaperSize{LetterPaper.length, LetterPaper.width}));
    EXPECT_LE(turned.chars[0].x + turned.chars[0].width, turned.paper.width);
    EXPECT_LE(turned.chars[1].top + turned.chars[1].height, turned.paper.length);
}

class CupsPages : public ::testing::Test {
  protected:
    void SetUp() override {
        cupsd = std::make_unique<test::PrivateCupsd>();
        ASSERT_FALSE(cupsd->missing()) << cupsd->failure();
        if (!cupsd->running()) GTEST_SKIP() << "cupsd cannot start here: " << cupsd->failure();
    }

    std::filesystem::path outputOf(const std::string& queue) const {
        return cupsd->dir() / (queue + ".out");
    }
    // A queue with cups-filters' PDF driver ("office") and a raw one.
    void addPdfQueue(const std::string& queue, bool makeDefault) {
        ASSERT_EQ(cupsd->addPdfQueue(queue, outputOf(queue), makeDefault), "");
    }
    void addRawQueue(const std::string& queue, bool makeDefault) {
        ASSERT_EQ(cupsd->addRawQueue(queue, outputOf(queue), makeDefault), "");
    }

    // The invoice printed on the Epson 9-pin definition through the port
    // kestra makes when KESTRA_LPT1 is not set.
    PrintResult printInvoice(CupsSendChoice choice = CupsSendChoice::Auto) {
        ScopedEnv noDevice("KESTRA_LPT1", nullptr);
        auto port =
            makeHostPrinterPort(cupsSubmit(choice), [this] { return definitionStrings(epson); });
        port->setJobTitle("INVOICE.FM_");
        return printForm(invoice, epson, *port, {});
    }
    // What the queue's printer received for its only job.
    std::vector<uint8_t> receivedBy(const std::string& queue) {
        auto jobs = cupsd->waitForJobs(queue, 1, JobTimeoutMs);
        if (!jobs) ADD_FAILURE() << queue << ": the job did not complete\n" << cupsd->log();
        return test::readBytes(outputOf(queue));
    }

    const FormDocument invoice = test::demoForm("INVOICE.FM_");
    const PrinterProfile epson = test::shippedProfile("EPSONFX.PRT");
    std::unique_ptr<test::PrivateCupsd> cupsd;
};

TEST_F(CupsPages, AQueueWithADriverGetsThePagesARawQueueTheBytes) {
    addPdfQueue("office", true);
    addRawQueue("dotmatrix", false);

    PrintResult r = printInvoice();
    ASSERT_EQ(r.outcome, PrintOutcome::Completed) << r.detail << "\n" << cupsd->log();
    EXPECT_EQ(r.note, "");
    const std::vector<uint8_t> pdf = test::pdfPart(receivedBy("office"));
    ASSERT_FALSE(pdf.empty()) << "no PDF reached the printer";
    ASSERT_EQ(test::pdfPages(pdf).size(), 1u);
    // Every word at the row and column the character printer puts it.
    EXPECT_EQ(test::pdfFormText(pdf), test::textGrid(test::formWords(invoice, epson)));

    ScopedEnv lpdest("LPDEST", "dotmatrix");
    r = printInvoice();
    ASSERT_EQ(r.outcome, PrintOutcome::Completed) << r.detail;
    EXPECT_EQ(asText(receivedBy("dotmatrix")), test::printedBytes(invoice, epson));
}

TEST_F(CupsPages, TheUserForcesEitherWay) {
    addPdfQueue("office", true);
    addRawQueue("dotmatrix", false);
    ASSERT_EQ(printInvoice(CupsSendChoice::Raw).outcome, PrintOutcome::Completed);
    // The driver passes a raw job on untouched.
    EXPECT_EQ(asText(receivedBy("office")), test::printedBytes(invoice, epson));

    ScopedEnv lpdest("LPDEST", "dotmatrix");
    ASSERT_EQ(printInvoice(CupsSendChoice::Pages).outcome, PrintOutcome::Completed);
    const std::vector<uint8_t> pdf = test::pdfPart(receivedBy("dotmatrix"));
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(test::pdfFormText(pdf), test::textGrid(test::formWords(invoice, epson)));

    // The environment's word, as kestra reads it.
    for (const auto& [word, choice] :
         std::vector<std::pair<const char*, CupsSendChoice>>{{"", CupsSendChoice::Auto},
                                                             {"auto", CupsSendChoice::Auto},
                                                             {"raw", CupsSendChoice::Raw},
                                                             {"pages", CupsSendChoice::Pages}}) {
        ScopedEnv env(CupsChoiceVariable, word);
        EXPECT_EQ(cupsSendChoiceFromEnvironment(), choice) << word;
    }
    ScopedEnv wrong(CupsChoiceVariable, "pdf");
    EXPECT_EQ(cupsSendChoiceFromEnvironment(), std::nullopt);
}

TEST_F(CupsPages, ThePagesAreOnTheDestinationsPaper) {
    ASSERT_EQ(cupsd->addPdfQueue("office", outputOf("office"), true), "");
    ASSERT_EQ(cupsd->runTool("lpadmin", {"-p", "office", "-o", "PageSize=A4"}), "");
    ScopedEnv letter("PAPERSIZE", "letter");  // the system's paper is not used
    ASSERT_EQ(printInvoice().outcome, PrintOutcome::Completed);
    const auto pages = test::pdfPages(test::pdfPart(receivedBy("office")));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].widthPt, 595.3, 0.5);
    EXPECT_NEAR(pages[0].heightPt, 841.9, 0.5);
}

TEST_F(CupsPages, PausedAndRejectingQueuesArePrinterErrors) {
    addPdfQueue("office", true);
    struct Case {
        const char* stop;
        const char* resume;
        const char* detail;
    } cases[] = {
        {"cupsdisable", "cupsenable", "CUPS printer office is paused"},
        {"cupsreject", "cupsaccept", "CUPS printer office rejects jobs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        ASSERT_EQ(cupsd->runTool(c.stop, {"office"}), "");
        const PrintResult r = printInvoice();
        EXPECT_EQ(r.outcome, PrintOutcome::PrinterError);
        EXPECT_EQ(r.errorCode, 25);
        EXPECT_EQ(r.detail, c.detail);
        EXPECT_TRUE(cupsd->jobs("office").empty()) << "a job was left in the queue";
        ASSERT_EQ(cupsd->runTool(c.resume, {"office"}), "");
    }
    EXPECT_EQ(printInvoice().outcome, PrintOutcome::Completed);
}

// A printer busy with a job that takes its time (its device is a FIFO no
// one reads yet): the next job waits in the queue, which is no error.
TEST_F(CupsPages, AJobBehindABusyPrinterIsQueued) {
    ASSERT_EQ(::mkfifo(outputOf("office").c_str(), 0600), 0);
    addPdfQueue("office", true);
    const PrintResult first = printInvoice();
    EXPECT_EQ(first.outcome, PrintOutcome::Completed) << first.detail;
    EXPECT_EQ(first.note, "");  // being printed: the printer has it
    const PrintResult second = printInvoice();
    EXPECT_EQ(second.outcome, PrintOutcome::Completed) << second.detail;
    EXPECT_EQ(second.note, "Queued on office");
    // The printer takes both in the end.
    std::thread drain([this] {
        for (int job = 0; job < 2; ++job) {
            std::ifstream fifo(outputOf("office"), std::ios::binary);
            std::string all((std::istreambuf_iterator<char>(fifo)), {});
        }
    });
    const auto jobs = cupsd->waitForJobs("office", 2, JobTimeoutMs);
    drain.join();
    ASSERT_TRUE(jobs) << cupsd->log();
}

// A driverless printer that takes only PWG raster, as ippeveprinter makes
// one.
class CupsDriverlessPrinter : public CupsPages {
  protected:
    void SetUp() override {
        CupsPages::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        printer = std::make_unique<test::PrivateIppPrinter>(cupsd->dir(), "image/pwg-raster");
        if (!printer->running())
            GTEST_SKIP() << "no driverless printer can run here, so this part is skipped: "
                         << printer->failure();
    }
    std::unique_ptr<test::PrivateIppPrinter> printer;
};

TEST_F(CupsDriverlessPrinter, AnEverywhereQueueGetsPagesAndARefusedDocumentIsAnError) {
    ASSERT_EQ(cupsd->addIppQueue("everywhere", printer->uri(), "everywhere", true), "");
    // A queue that passes documents to the printer as they are.
    ASSERT_EQ(cupsd->addIppQueue("direct", printer->uri(), "raw", false), "");

    PrintResult r = printInvoice();
    ASSERT_EQ(r.outcome, PrintOutcome::Completed) << r.detail << "\n" << cupsd->log();
    ASSERT_TRUE(cupsd->waitForJobs("everywhere", 1, JobTimeoutMs)) << cupsd->log();
    ASSERT_EQ(printer->documents().size(), 1u) << printer->log();
    // CUPS made the printer's raster of the pages.
    EXPECT_EQ(asText(test::readBytes(printer->documents()[0])).substr(0, 4), "RaS2");

    // The pages as a PDF, which this printer does not take.
    {
        ScopedEnv lpdest("LPDEST", "direct");
        r = printInvoice(CupsSendChoice::Pages);
        EXPECT_EQ(r.outcome, PrintOutcome::PrinterError);
        EXPECT_EQ(r.errorCode, 25);
        EXPECT_EQ(r.detail.rfind("CUPS: ", 0), 0u) << r.detail;
    }
    // The refused job was cancelled at the printer too: the next one
    // goes through.
    r = printInvoice();
    ASSERT_EQ(r.outcome, PrintOutcome::Completed) << r.detail << "\n" << cupsd->log();
    EXPECT_EQ(r.note, "");
    EXPECT_EQ(printer->documents().size(), 2u) << printer->log();
}

}  // namespace
}  // namespace kestra
