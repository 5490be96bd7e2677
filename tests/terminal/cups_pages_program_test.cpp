// The real program printing through its print plug-in to a private cupsd:
// kestra --print prints the demo invoice as the command bar does. A queue
// with cups-filters' generic PDF driver gets a PDF whose words stand at the
// form's rows and columns, a raw queue beside it the engine's bytes; where
// a driverless printer can run (ippeveprinter), a document it refuses is a
// printer error on standard error and a failing exit status, never success.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "models/preview/tests/support/form_text.h"
#include "models/print/tests/cupsd/private_cupsd.h"
#include "models/print/tests/cupsd/private_ipp_printer.h"
#include "models/print/tests/shipped_files.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

constexpr int JobTimeoutMs = 30000;

class CupsPagesProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        cupsd = std::make_unique<PrivateCupsd>();
        ASSERT_FALSE(cupsd->missing()) << cupsd->failure();
        if (!cupsd->running()) GTEST_SKIP() << "cupsd cannot start here: " << cupsd->failure();
        forms = cupsd->dir() / "forms";
        fs::create_directory(forms);
        fs::copy_file(sourceDir() / "data" / "samples" / "INVOICE.FM_", forms / "INVOICE.FM_");
        fs::copy_file(sourceDir() / "data" / "printers" / "EPSONFX.PRT", forms / "EPSONFX.PRT");
        std::ofstream(forms / "KS.INI", std::ios::binary) << "EPSONFX .PRT\r\n\x1A";
    }

    // kestra --print INVOICE.FM_ with `env` before it; its exit status,
    // and what it said in `said`.
    int printInvoice(const std::string& env, std::string* said = nullptr) {
        int status = -1;
        const std::string out =
            run("(exec 2>&1; cd " + quote(forms.string()) + " && env -u KESTRA_LPT1 " + env + " " +
                    quote(binary("kestra")) + " --print INVOICE.FM_)",
                &status);
        if (said) *said = out;
        return status;
    }

    std::unique_ptr<PrivateCupsd> cupsd;
    fs::path forms;
};

TEST_F(CupsPagesProgram, PagesForADriverQueueBytesForARawQueue) {
    ASSERT_EQ(cupsd->addPdfQueue("office", cupsd->dir() / "office.out", true), "");
    ASSERT_EQ(cupsd->addRawQueue("dotmatrix", cupsd->dir() / "dotmatrix.out", false), "");
    const kestra::FormDocument invoice = demoForm("INVOICE.FM_");
    const kestra::PrinterProfile epson = shippedProfile("EPSONFX.PRT");

    std::string said;
    ASSERT_EQ(printInvoice("", &said), 0) << said;
    ASSERT_TRUE(cupsd->waitForJobs("office", 1, JobTimeoutMs)) << cupsd->log();
    const std::vector<uint8_t> pdf = pdfPart(readBytes(cupsd->dir() / "office.out"));
    ASSERT_FALSE(pdf.empty()) << "no PDF reached the printer";
    EXPECT_EQ(pdfFormText(pdf), textGrid(formWords(invoice, epson)));

    ASSERT_EQ(printInvoice("LPDEST=dotmatrix", &said), 0) << said;
    ASSERT_TRUE(cupsd->waitForJobs("dotmatrix", 1, JobTimeoutMs)) << cupsd->log();
    EXPECT_EQ(slurp(cupsd->dir() / "dotmatrix.out"), printedBytes(invoice, epson));

    // A word that names no way is refused before anything is printed.
    EXPECT_EQ(printInvoice("KESTRA_CUPS=pdf", &said), 1);
    EXPECT_NE(said.find("KESTRA_CUPS must be auto, raw or pages, not pdf"), std::string::npos)
        << said;
}

TEST_F(CupsPagesProgram, ADocumentThePrinterRefusesIsAPrinterError) {
    PrivateIppPrinter printer(cupsd->dir(), "image/pwg-raster");
    if (!printer.running())
        GTEST_SKIP() << "no driverless printer can run here, so this part is skipped: "
                     << printer.failure();
    ASSERT_EQ(cupsd->addIppQueue("direct", printer.uri(), "raw", true), "");
    std::string said;
    EXPECT_EQ(printInvoice("KESTRA_CUPS=pages", &said), 1);
    EXPECT_NE(said.find("kestra: printer error 25: CUPS: "), std::string::npos) << said;
    EXPECT_TRUE(printer.documents().empty());
}

}  // namespace
