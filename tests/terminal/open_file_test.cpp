// kestra FILE, kestra --print FILE and kestra --pdf FILE OUT.pdf as a user
// runs them: the form open at once in its own directory (through the replay
// tool's --open and in a real terminal), back to the menu of that directory
// when it is left; the refusals before the screen changes; and a print job
// without the screen that is the job the command bar prints.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_program.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

const char* const Samples[] = {"DELIVERY.FM_", "INVOICE.FM_", "INVOICE.FMS", "ORDER.FM_",
                               "TIMESHT.FM_"};

// A forms directory with the samples, the Epson LQ definition chosen in its
// KS.INI, and a text file.
fs::path formsDirectory(const std::string& prefix) {
    const fs::path dir = scratchDirectory(prefix);
    const fs::path source = KESTRA_SOURCE_DIR;
    for (const char* name : Samples) fs::copy_file(source / "data/samples" / name, dir / name);
    fs::copy_file(source / "data/printers/EPSONLQ.PRT", dir / "EPSONLQ.PRT");
    std::ofstream(dir / "KS.INI", std::ios::binary) << "EPSONLQ .PRT\r\n\x1A";
    std::ofstream(dir / "NOTES.TXT", std::ios::binary) << "Name: ________\r\nDate: ____\r\n";
    return dir;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        out.push_back(text.substr(at, nl - at));
    return out;
}

// Through the replay tool, started elsewhere: each kind of file opens in the
// mode the file list gives it, titled with its name on the status row, and
// Esc Q leads to the main menu of the file's directory, the same menu a
// start there shows.
TEST(OpenAtStart, EachKindOfFileOpensAsTheFileListWouldAndQuitsToItsMenu) {
    const fs::path dir = formsDirectory("kestra-open-");
    const fs::path elsewhere = scratchDirectory("kestra-open-cwd-");
    struct Case {
        const char* file;
        const char* status;  // the status row's start
    } cases[] = {{"INVOICE.FM_", "INVOICE .FM_  █ MASTER █"},
                 {"INVOICE.FMS", "INVOICE .FMS  █Fill In █"},
                 {"NOTES.TXT", "NOTES   .FMS  █Fill In █"}};
    const std::vector<std::string> menu = linesOf(replay(dir, "Space"));
    ASSERT_GE(menu.size(), 26u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<std::string> open =
            linesOf(replay(elsewhere, "", {"--open", (dir / c.file).string()}));
        ASSERT_GE(open.size(), 26u);
        EXPECT_EQ(open[0], "== page 1 visible active");
        EXPECT_EQ(open[25].rfind(c.status, 0), 0u) << open[25];
        const std::vector<std::string> quit =
            linesOf(replay(elsewhere, "Escape q", {"--open", (dir / c.file).string()}));
        ASSERT_GE(quit.size(), 26u);
        EXPECT_EQ(std::vector<std::string>(quit.begin(), quit.begin() + 26),
                  std::vector<std::string>(menu.begin(), menu.begin() + 26));
    }
    EXPECT_EQ(replay(elsewhere, "", {"--open", "MISSING.FM_"}).rfind("exit 2: ", 0), 0u);
    fs::remove_all(dir);
    fs::remove_all(elsewhere);
}

// What cannot be opened is refused on the command line, before the program
// takes the terminal: a message and exit status 1, nothing on standard
// output (no screen was drawn).
TEST(OpenAtStart, AMissingFileADirectoryOrALongNameIsRefusedBeforeTheScreen) {
    const fs::path dir = formsDirectory("kestra-refuse-");
    std::ofstream(dir / "notes.txt.bak") << "x";
    fs::create_directory(dir / "OLD.FM_");
    struct Case {
        const char* file;
        const char* said;
    } cases[] = {{"MISSING.FM_", "kestra: MISSING.FM_: no such file\n"},
                 {"notes.txt.bak", "kestra: notes.txt.bak is not a DOS 8.3 name"},
                 {"OLD.FM_", "kestra: OLD.FM_ is a directory"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        for (const char* option : {"", "--print "}) {
            int status = -1;
            const std::string out =
                run("cd " + quote(dir.string()) + " && (" + quote(binary("kestra")) + " " + option +
                        c.file + " 2>errors) </dev/null",
                    &status);
            EXPECT_EQ(status, 1) << option;
            EXPECT_EQ(out, "") << option;
            EXPECT_EQ(slurp(dir / "errors").rfind(c.said, 0), 0u) << slurp(dir / "errors");
        }
    }
    fs::remove_all(dir);
}

// In a real terminal: the form is open at once with its name on the status
// row; Esc Q shows the main menu listing the form's directory.
TEST(OpenAtStart, InATerminalTheFormIsOpenAndQuittingShowsItsDirectory) {
    const fs::path dir = formsDirectory("kestra-open-tmux-");
    Tmux t(quote(binary("kestra")) + " " + quote((dir / "ORDER.FM_").string()));
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitUntilShown("ORDER   .FM_  █ MASTER █"));
    ASSERT_TRUE(t.sendUntil("Escape", "Save"));
    ASSERT_TRUE(t.sendUntil("q", "Fill in a Form"));
    EXPECT_TRUE(t.screenHas(" ORDER   .FM_"));
    // The directory as the menu shows it: drive C is the root.
    std::string dosDir = "C:" + dir.string();
    for (char& ch : dosDir) ch = ch == '/' ? '\\' : static_cast<char>(std::toupper(ch));
    EXPECT_TRUE(t.screenHas(dosDir)) << dosDir;
    EXPECT_TRUE(t.screenHas("5  Files"));
    fs::remove_all(dir);
}

// kestra --print FILE sends the very job that P on the command bar sends
// for the same form opened from the file list; kestra --pdf FILE OUT.pdf
// lays out that job as the print preview does (the same pages, pixel for
// pixel, as the command bar's job through kestra-print-pdf).
TEST(PrintWithoutTheScreen, EachSampleAsTheCommandBarPrintsIt) {
    const fs::path dir = formsDirectory("kestra-print-");
    for (const char* sample : Samples) {
        SCOPED_TRACE(sample);
        const fs::path printed = dir / "printed.prn", bar = dir / "bar.prn";
        fs::remove(printed);
        fs::remove(bar);
        int status = -1;
        run("cd " + quote(dir.string()) + " && KESTRA_LPT1=" + quote(printed.string()) + " " +
                quote(binary("kestra")) + " --print " + sample,
            &status);
        EXPECT_EQ(status, 0);
        const std::string screen =
            replay(dir, "Escape p Enter", {"--open", sample, "--lpt", bar.string()});
        ASSERT_NE(screen.find("== end waiting"), std::string::npos) << screen;
        ASSERT_FALSE(slurp(bar).empty()) << screen;
        EXPECT_EQ(slurp(printed), slurp(bar));

        const fs::path pdf = dir / "out.pdf", barPdf = dir / "bar.pdf";
        run("cd " + quote(dir.string()) + " && " + quote(binary("kestra")) + " --pdf " + sample +
                " out.pdf",
            &status);
        EXPECT_EQ(status, 0);
        run(quote(binary("kestra-print-pdf")) + " --printer " +
                quote((dir / "EPSONLQ.PRT").string()) + " " + quote(bar.string()) + " " +
                quote(barPdf.string()),
            &status);
        ASSERT_EQ(status, 0);
        const auto raster = [](const fs::path& file) {
            return run("pdftoppm -r 40 -gray " + quote(file.string()) + " | md5sum");
        };
        ASSERT_TRUE(fs::exists(pdf));
        EXPECT_GT(fs::file_size(pdf), 1000u);
        EXPECT_EQ(raster(pdf), raster(barPdf));
        EXPECT_EQ(run("pdfinfo " + quote(pdf.string()) + " | grep Pages"),
                  run("pdfinfo " + quote(barPdf.string()) + " | grep Pages"));
    }
    fs::remove_all(dir);
}

}  // namespace
