// The print plug-in in the real program: kestra starts, opens a form and
// shows it without cairo, fontconfig or libcups in its address space; the
// first job into a PDF or to CUPS loads the plug-in and prints. Without the
// plug-in, or without the preview's font, printing is a printer error that
// names what is missing, and the program goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "models/print/tests/cupsd/private_cupsd.h"
#include "models/print/tests/shipped_files.h"
#include "tests/support/test_program.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

// The libraries printing brings in, as their file names begin.
constexpr const char* PrintingLibraries[] = {"libcairo", "libfontconfig", "libfreetype", "libcups",
                                             "libkestra-print"};

class PrintPlugin : public ::testing::Test {
  protected:
    void SetUp() override {
        forms = scratch.root();
        fs::copy_file(sourceDir() / "data" / "samples" / "INVOICE.FMS", forms / "INVOICE.FMS");
        fs::copy_file(sourceDir() / "data" / "printers" / "EPSONLQ.PRT", forms / "EPSONLQ.PRT");
        scratch.writeFile("KS.INI", "EPSONLQ .PRT\r\n\x1A");
    }

    // Starts `program` in tmux with the environment `env`; the shell that
    // starts it writes its process id first and then becomes the program.
    void start(const std::string& env, const fs::path& program) {
        const fs::path pidFile = forms / "kestra.pid";
        tmux = std::make_unique<Tmux>("echo $$ > " + quote(pidFile.string()) + "; exec env " + env +
                                          " " + quote(program.string()),
                                      forms);
        ASSERT_TRUE(tmux->started()) << "tmux could not start a session";
        ASSERT_TRUE(waitFor([&] { return !slurp(pidFile).empty(); })) << "no process id";
        pid = std::stol(slurp(pidFile));
    }

    // The About screen, the main menu, Fill in a Form on the only form.
    void openTheForm() {
        ASSERT_TRUE(tmux->waitUntilShown("Any Other Key to Continue")) << "no About screen";
        ASSERT_TRUE(tmux->sendUntil("Enter", "Fill in a Form")) << "no main menu";
        ASSERT_TRUE(tmux->sendUntil("Enter Enter", "Fill In")) << "the form was not opened";
    }

    // The command bar, P, Enter on the print options.
    void print() {
        ASSERT_TRUE(tmux->sendUntil("Escape", "S - Save")) << "no command bar";
        ASSERT_TRUE(tmux->sendUntil("p", "Cursor Keys Change Mode")) << "no print options";
        tmux->send("Enter");
    }

    // The printing libraries mapped into the program now.
    std::string printingLibrariesLoaded() const {
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        std::string loaded, line;
        while (std::getline(maps, line)) {
            const std::string file = fs::path(line.substr(line.find_last_of(' ') + 1)).filename();
            for (const char* lib : PrintingLibraries)
                if (file.rfind(lib, 0) == 0 && loaded.find(file) == std::string::npos)
                    loaded += file + " ";
        }
        return loaded;
    }
    bool loads(const char* lib) const {
        return printingLibrariesLoaded().find(lib) != std::string::npos;
    }

    TestProgram scratch{"C:\\"};
    fs::path forms;
    std::unique_ptr<Tmux> tmux;
    long pid = 0;
};

TEST_F(PrintPlugin, APdfJobLoadsThePreviewOnlyWhenItPrints) {
    const fs::path pdf = forms / "out.pdf";
    start("KESTRA_LPT1=" + quote(pdf.string()), binary("kestra"));
    openTheForm();
    EXPECT_EQ(printingLibrariesLoaded(), "") << "with a form open";
    print();
    ASSERT_TRUE(waitFor([&] { return fs::exists(pdf); }, 10000)) << "no PDF";
    EXPECT_TRUE(tmux->waitUntilShown("S - Save")) << "the command bar is not back";
    EXPECT_EQ(slurp(pdf).rfind("%PDF-", 0), 0u);
    EXPECT_TRUE(loads("libkestra-print")) << printingLibrariesLoaded();
    EXPECT_TRUE(loads("libcairo")) << printingLibrariesLoaded();
    EXPECT_TRUE(loads("libfontconfig")) << printingLibrariesLoaded();
}

TEST_F(PrintPlugin, ACupsJobLoadsTheClientOnlyWhenItPrints) {
    PrivateCupsd cupsd;
    ASSERT_FALSE(cupsd.missing()) << cupsd.failure();
    if (!cupsd.running()) GTEST_SKIP() << "cupsd cannot start here: " << cupsd.failure();
    const fs::path output = cupsd.dir() / "forms.out";
    ASSERT_EQ(cupsd.addRawQueue("forms", output, true), "");
    ScopedEnv noDevice("KESTRA_LPT1", nullptr);
    start("", binary("kestra"));
    openTheForm();
    EXPECT_EQ(printingLibrariesLoaded(), "") << "with a form open";
    print();
    ASSERT_TRUE(cupsd.waitForJobs("forms", 1, 30000)) << cupsd.log();
    EXPECT_TRUE(tmux->waitUntilShown("S - Save")) << "the command bar is not back";
    // The Epson's reset opens the job.
    EXPECT_EQ(slurp(output).rfind("\x1b@", 0), 0u);
    EXPECT_TRUE(loads("libcups")) << printingLibrariesLoaded();
}

TEST_F(PrintPlugin, WithoutThePluginOrTheFontPrintingIsAPrinterErrorNamingIt) {
    // The program alone in a directory of its own: no plug-in beside it.
    const fs::path alone = forms / "bin" / "kestra";
    fs::create_directories(alone.parent_path());
    fs::copy_file(binary("kestra"), alone);
    start("KESTRA_LPT1=out.pdf", alone);
    openTheForm();
    print();
    EXPECT_TRUE(tmux->waitUntilShown("libkestra-print.so missing")) << "no printer error";
    EXPECT_TRUE(tmux->screenHas("PRINTER ERROR"));
    ASSERT_TRUE(tmux->sendUntil("Space", "S - Save")) << "the command bar is not back";
    EXPECT_TRUE(tmux->alive());
    EXPECT_FALSE(fs::exists(forms / "out.pdf"));

    // The plug-in there, fontconfig without fonts.
    std::ofstream(forms / "none.conf") << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    start("FONTCONFIG_FILE=" + quote((forms / "none.conf").string()) + " KESTRA_LPT1=out.pdf",
          binary("kestra"));
    openTheForm();
    print();
    EXPECT_TRUE(tmux->waitUntilShown("Font DejaVu Sans Mono missing")) << "no printer error";
    ASSERT_TRUE(tmux->sendUntil("Space", "S - Save")) << "the command bar is not back";
    EXPECT_TRUE(tmux->alive());
    EXPECT_FALSE(fs::exists(forms / "out.pdf"));
}

}  // namespace
