// The print preview in a real terminal: the real binary in tmux with
// KESTRA_LPT1 naming a PDF, a demo form printed from the command bar on the
// Epson LQ definition. The PDF has one page, and pdftotext finds the form's
// words at their rows and columns.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "models/preview/tests/support/form_text.h"
#include "models/preview/tests/support/pdf_tools.h"
#include "models/print/print_choices.h"
#include "models/print/tests/shipped_files.h"
#include "tests/support/test_program.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

TEST(PrintPreviewInTmux, DemoFormPrintsIntoAOnePagePdf) {
    ASSERT_TRUE(fs::exists(binary("kestra"))) << binary("kestra");
    TestProgram scratch{"C:\\"};
    const fs::path forms = scratch.root();
    fs::copy_file(sourceDir() / "data" / "samples" / "INVOICE.FMS", forms / "INVOICE.FMS");
    fs::copy_file(sourceDir() / "data" / "printers" / "EPSONLQ.PRT", forms / "EPSONLQ.PRT");
    scratch.writeFile("KS.INI", "EPSONLQ .PRT\r\n\x1A");
    // In any case of the extension.
    const fs::path pdf = forms / "Preview.PDF";

    Tmux t("env KESTRA_LPT1=" + quote(pdf.string()) + " " + quote(binary("kestra")), forms);
    ASSERT_TRUE(t.started()) << "tmux could not start a session";
    ASSERT_TRUE(t.waitUntilShown("Any Other Key to Continue")) << "no About screen";
    ASSERT_TRUE(t.sendUntil("Enter", "Fill in a Form")) << "no main menu";
    // Fill in a Form; Enter picks the only form of the list.
    ASSERT_TRUE(t.sendUntil("Enter Enter", "Fill In")) << "the form was not opened";
    ASSERT_TRUE(t.sendUntil("Escape", "S - Save")) << "no command bar";
    ASSERT_TRUE(t.sendUntil("p", "Cursor Keys Change Mode")) << "no print options";
    ASSERT_TRUE(t.sendUntil("Down", "  10 CPI"));
    t.send("Enter");
    ASSERT_TRUE(waitFor([&] { return fs::exists(pdf); }, 10000)) << "no PDF";
    EXPECT_TRUE(t.waitUntilShown("S - Save")) << "the command bar is not back";

    const auto bytes = readBytes(pdf);
    EXPECT_EQ(pdfPages(bytes).size(), 1u);
    kestra::PrinterProfile profile = shippedProfile("EPSONLQ.PRT");
    kestra::nextPitchStep(profile);
    EXPECT_EQ(pdfFormText(bytes), textGrid(formWords(demoForm("INVOICE.FMS"), profile)));
    EXPECT_TRUE(t.alive());
}

}  // namespace
