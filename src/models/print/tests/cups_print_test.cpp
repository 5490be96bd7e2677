// Printing through a real CUPS: a private cupsd with raw queues whose
// printer is a file. A demo form goes through the print engine and the
// program's own spooler port; the file must hold exactly the engine's
// stream. Without a destination the port names the cause and the next job
// still goes through.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "models/print/tests/cupsd/private_cupsd.h"
#include "models/print/tests/shipped_files.h"
#include "platform/cups/cups_job.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;

// Waiting for a job through a real scheduler: generous, it is usually
// done in a few milliseconds.
constexpr int JobTimeoutMs = 30000;

using test::ScopedEnv;

class RealCups : public ::testing::Test {
  protected:
    void SetUp() override {
        cupsd = std::make_unique<test::PrivateCupsd>();
        ASSERT_FALSE(cupsd->missing()) << cupsd->failure();
        if (!cupsd->running()) GTEST_SKIP() << "cupsd cannot start here: " << cupsd->failure();
    }

    // The port `kestra` makes when KESTRA_LPT1 is not set.
    std::unique_ptr<PrinterPort> hostPort() {
        ScopedEnv noDevice("KESTRA_LPT1", nullptr);
        return makeHostPrinterPort(submitRawCupsJob);
    }

    std::string outputOf(const std::string& queue) const {
        const std::vector<uint8_t> bytes = test::readBytes(cupsd->dir() / (queue + ".out"));
        return {bytes.begin(), bytes.end()};
    }

    void addQueue(const std::string& queue, bool makeDefault) {
        ASSERT_EQ(cupsd->addRawQueue(queue, cupsd->dir() / (queue + ".out"), makeDefault), "");
    }

    std::unique_ptr<test::PrivateCupsd> cupsd;
};

TEST_F(RealCups, FormReachesTheDefaultQueueByteForByte) {
    addQueue("kestra-test", true);
    const FormDocument doc = test::demoForm("INVOICE.FM_");
    const PrinterProfile profile = test::shippedProfile("EPSONFX.PRT");
    const std::string expected = test::printedBytes(doc, profile);

    auto port = hostPort();
    port->setJobTitle("INVOICE.FM_");
    PrintResult r = printForm(doc, profile, *port, {});
    ASSERT_EQ(r.outcome, PrintOutcome::Completed) << r.detail << "\n" << cupsd->log();

    auto jobs = cupsd->waitForJobs("kestra-test", 1, JobTimeoutMs);
    ASSERT_TRUE(jobs) << "the job did not complete\n" << cupsd->log();
    ASSERT_EQ(jobs->size(), 1u);
    EXPECT_EQ(jobs->front().title, "INVOICE.FM_");
    // Raw: no line ends, form feeds or anything else added.
    EXPECT_EQ(outputOf("kestra-test"), expected);
}

TEST_F(RealCups, LpdestChoosesTheQueue) {
    addQueue("first", true);
    addQueue("second", false);
    ScopedEnv lpdest("LPDEST", "second");
    const FormDocument doc = test::demoForm("TIMESHT.FM_");
    const PrinterProfile plain = plainPrinterProfile();

    auto port = hostPort();
    PrintResult r = printForm(doc, plain, *port, {});
    ASSERT_EQ(r.outcome, PrintOutcome::Completed) << r.detail;
    ASSERT_TRUE(cupsd->waitForJobs("second", 1, JobTimeoutMs)) << cupsd->log();
    EXPECT_EQ(outputOf("second"), test::printedBytes(doc, plain));
    EXPECT_TRUE(cupsd->jobs("first").empty());
}

TEST_F(RealCups, NoDestinationNamesTheCauseAndTheNextJobGoesThrough) {
    const FormDocument doc = test::demoForm("INVOICE.FMS");
    const PrinterProfile profile = test::shippedProfile("IBMPRO.PRT");
    auto port = hostPort();
    auto printOnce = [&] { return printForm(doc, profile, *port, {}); };

    PrintResult none = printOnce();
    EXPECT_EQ(none.outcome, PrintOutcome::PrinterError);
    EXPECT_EQ(none.errorCode, 25);
    EXPECT_EQ(none.detail, "No printer set up in CUPS");

    addQueue("office", false);
    EXPECT_EQ(printOnce().detail, "No default printer in CUPS");
    {
        ScopedEnv lpdest("LPDEST", "basement");
        EXPECT_EQ(printOnce().detail, "CUPS printer basement not found");
    }
    // None of the failed jobs was kept for later: the next one is whole.
    ScopedEnv lpdest("LPDEST", "office");
    PrintResult r = printOnce();
    ASSERT_EQ(r.outcome, PrintOutcome::Completed) << r.detail;
    auto jobs = cupsd->waitForJobs("office", 1, JobTimeoutMs);
    ASSERT_TRUE(jobs) << cupsd->log();
    EXPECT_EQ(jobs->size(), 1u);
    EXPECT_EQ(outputOf("office"), test::printedBytes(doc, profile));
}

}  // namespace
}  // namespace kestra
