// Printing from the command bar through a real CUPS: the whole program with
// the port `kestra` makes when KESTRA_LPT1 is not set, a private cupsd whose
// raw queue writes to a file, and a demo form opened from the main menu.
// The job must arrive byte for byte under the form's file name; without a
// server or a destination the printer error names the cause and the
// program goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/preview/cups_pages.h"
#include "models/preview/tests/support/form_text.h"
#include "models/print/printer_definition.h"
#include "models/print/tests/cupsd/private_cupsd.h"
#include "models/print/tests/shipped_files.h"
#include "platform/terminal/cp437.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

constexpr int JobTimeoutMs = 30000;
// Main menu, Edit Master Form, the first (only) form, the command bar, P,
// Enter.
constexpr const char* PrintFirstForm = "Space Down Down Enter Enter Escape p Enter";

const std::string Bar =
    cp437ToUtf8("   S - Save \xDE  Q - Quit \xDE  P - Print \xDE  T - Tabs \xDE   ESC - Cancel   ");

class CupsFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        cupsd = std::make_unique<test::PrivateCupsd>();
        ASSERT_FALSE(cupsd->missing()) << cupsd->failure();
        if (!cupsd->running()) GTEST_SKIP() << "cupsd cannot start here: " << cupsd->failure();
        ScopedEnv noDevice("KESTRA_LPT1", nullptr);
        port = makeHostPrinterPort(cupsSubmit());
    }

    // A fresh program printing to the one port, in a forms directory that
    // holds INVOICE.FM_ and the Epson 9-pin definition, which KS.INI names.
    std::unique_ptr<test::TestProgram> program() const {
        auto t = std::make_unique<test::TestProgram>("C:\\FORMS", false, port.get());
        fs::copy_file(test::sourceDir() / "data" / "samples" / "INVOICE.FM_",
                      t->startDir() / "INVOICE.FM_");
        fs::copy_file(test::sourceDir() / "data" / "printers" / "EPSONFX.PRT",
                      t->startDir() / "EPSONFX.PRT");
        t->writeFile("KS.INI", "EPSONFX .PRT\r\n\x1A");
        return t;
    }

    void addQueue(const std::string& queue, bool makeDefault) {
        ASSERT_EQ(cupsd->addRawQueue(queue, cupsd->dir() / (queue + ".out"), makeDefault), "");
    }
    std::string outputOf(const std::string& queue) const {
        const std::vector<uint8_t> bytes = test::readBytes(cupsd->dir() / (queue + ".out"));
        return {bytes.begin(), bytes.end()};
    }
    // Prints the form from the command bar in a fresh program and waits for
    // the queue's job; the bar must be back.
    void printAndExpectJob(const std::string& queue) {
        auto t = program();
        t->keys(PrintFirstForm);
        ASSERT_TRUE(t->runProgram().waiting);
        EXPECT_TRUE(t->row(25).ends_with(Bar)) << t->row(25);
        EXPECT_EQ(t->takeTones(), "");
        auto jobs = cupsd->waitForJobs(queue, 1, JobTimeoutMs);
        ASSERT_TRUE(jobs) << "the job did not complete\n" << cupsd->log();
        ASSERT_EQ(jobs->size(), 1u);
        EXPECT_EQ(jobs->front().title, "INVOICE.FM_");
        // The engine's stream of the form on that definition, whole.
        EXPECT_EQ(outputOf(queue), test::printedBytes(test::demoForm("INVOICE.FM_"),
                                                      test::shippedProfile("EPSONFX.PRT")));
    }

    std::unique_ptr<test::PrivateCupsd> cupsd;
    std::unique_ptr<PrinterPort> port;
};

TEST_F(CupsFlow, AFormPrintedFromTheCommandBarArrivesByteForByte) {
    addQueue("forms", true);
    printAndExpectJob("forms");
}

TEST_F(CupsFlow, WithoutAServerOrADestinationTheCauseIsNamedAndTheProgramGoesOn) {
    struct Case {
        const char* server;  // CUPS_SERVER for the run; nullptr: the private cupsd
        const char* cause;
    } cases[] = {
        {"/nonexistent/kestra-cups.sock", "CUPS server not running"},
        {nullptr, "No printer set up in CUPS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        std::optional<ScopedEnv> server;
        if (c.server) server.emplace("CUPS_SERVER", c.server);
        auto t = program();
        t->keys(PrintFirstForm);
        ASSERT_TRUE(t->runProgram().waiting);
        EXPECT_EQ(t->text(25, 15, 66),
                  " PRINTER ERROR  " + printField(c.cause, 30) + " Any Key to Continue");
        EXPECT_EQ(t->takeTones(), "alert");
        // A key, and the bar is back for the next command.
        t = program();
        t->keys(std::string(PrintFirstForm) + " Space");
        ASSERT_TRUE(t->runProgram().waiting);
        EXPECT_TRUE(t->row(25).ends_with(Bar)) << t->row(25);
    }
    // With a queue the next job goes through, and none of the failed jobs
    // was kept to go with it.
    addQueue("office", true);
    printAndExpectJob("office");
}

// The port kestra makes for a printer that wants pages (a queue with a
// driver): the form arrives as a PDF whose words stand where the character
// printer prints them, laid out with the definition the program has active
// (EPSONFX.PRT, which KS.INI names); a raw queue beside it still gets the
// bytes.
TEST_F(CupsFlow, AQueueWithADriverGetsThePagesARawQueueTheBytes) {
    ASSERT_EQ(cupsd->addPdfQueue("office", cupsd->dir() / "office.out", true), "");
    addQueue("dotmatrix", false);
    const PrinterProfile epson = test::shippedProfile("EPSONFX.PRT");
    {
        ScopedEnv noDevice("KESTRA_LPT1", nullptr);
        port = makeHostPrinterPort(cupsSubmit(), [&epson] { return definitionStrings(epson); });
    }
    auto t = program();
    t->keys(PrintFirstForm);
    ASSERT_TRUE(t->runProgram().waiting);
    EXPECT_TRUE(t->row(25).ends_with(Bar)) << t->row(25);
    ASSERT_TRUE(cupsd->waitForJobs("office", 1, JobTimeoutMs)) << cupsd->log();
    const std::vector<uint8_t> pdf = test::pdfPart(test::readBytes(cupsd->dir() / "office.out"));
    ASSERT_FALSE(pdf.empty()) << "no PDF reached the printer";
    EXPECT_EQ(test::pdfFormText(pdf),
              test::textGrid(test::formWords(test::demoForm("INVOICE.FM_"), epson)));

    ScopedEnv lpdest("LPDEST", "dotmatrix");
    printAndExpectJob("dotmatrix");
}

}  // namespace
}  // namespace kestra
