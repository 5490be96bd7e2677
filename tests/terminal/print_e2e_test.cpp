// Printing in a real terminal: the real binary in tmux with KESTRA_LPT1
// naming a file, a demo form opened for master editing, Esc, P, Down (10
// CPI), Enter. The file must receive the engine's whole job for that form
// and definition, and the command bar must come back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "models/print/print_choices.h"
#include "models/print/tests/shipped_files.h"
#include "tests/support/test_program.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

TEST(PrintInTmux, DemoFormFromTheCommandBarReachesTheLptFile) {
    ASSERT_TRUE(fs::exists(binary("kestra"))) << binary("kestra");
    // The forms directory: a scratch drive's root, removed at the end.
    TestProgram scratch{"C:\\"};
    const fs::path forms = scratch.root();
    fs::copy_file(sourceDir() / "data" / "samples" / "INVOICE.FM_", forms / "INVOICE.FM_");
    fs::copy_file(sourceDir() / "data" / "printers" / "EPSONLQ.PRT", forms / "EPSONLQ.PRT");
    scratch.writeFile("KS.INI", "EPSONLQ .PRT\r\n\x1A");
    const fs::path lpt = forms / "printer.out";

    // Down in the dialog makes the label agree with the pitch pending
    // since the load: 10 CPI.
    kestra::PrinterProfile profile = shippedProfile("EPSONLQ.PRT");
    kestra::nextPitchStep(profile);
    const std::string expected = printedBytes(demoForm("INVOICE.FM_"), profile);

    Tmux t("env KESTRA_LPT1=" + quote(lpt.string()) + " " + quote(binary("kestra")), forms);
    ASSERT_TRUE(t.started()) << "tmux could not start a session";
    ASSERT_TRUE(t.waitUntilShown("Any Other Key to Continue")) << "no About screen";
    ASSERT_TRUE(t.sendUntil("Enter", "Fill in a Form")) << "no main menu";
    // Edit Master Form; Enter picks the only form of the list.
    ASSERT_TRUE(t.sendUntil("Down Down Enter Enter", " MASTER ")) << "the form was not opened";
    ASSERT_TRUE(t.sendUntil("Escape", "S - Save")) << "no command bar";
    ASSERT_TRUE(t.sendUntil("p", "Cursor Keys Change Mode")) << "no print options";
    ASSERT_TRUE(t.sendUntil("Down", "  10 CPI"));
    t.send("Enter");

    ASSERT_TRUE(waitFor([&] { return readBytes(lpt).size() >= expected.size(); }))
        << "the job did not reach the file: " << readBytes(lpt).size() << " of " << expected.size()
        << " bytes";
    const std::vector<uint8_t> printed = readBytes(lpt);
    EXPECT_EQ(std::string(printed.begin(), printed.end()), expected);
    EXPECT_TRUE(t.waitUntilShown("S - Save")) << "the command bar is not back";
    EXPECT_FALSE(t.screenHas("PRINTING"));
    EXPECT_TRUE(t.alive());
}

}  // namespace
