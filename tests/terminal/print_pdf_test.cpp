// kestra-print-pdf: a captured stream and a definition in, a PDF out; bad
// options and inputs refused with a message.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "models/preview/tests/scratch_test.h"
#include "models/preview/tests/support/engine_rows.h"
#include "models/preview/tests/support/pdf_tools.h"
#include "tests/support/tmux.h"

namespace {

using namespace kestra::test;
namespace fs = std::filesystem;

class PrintPdf : public ScratchTest {
  protected:
    // Runs the tool with `args`; its output and error output together.
    std::string tool(const std::string& args, int* status) const {
        return run("(" + quote(binary("kestra-print-pdf")) + " " + args + " 2>&1)", status);
    }
    static std::string definition(const char* name) {
        return quote(
            (fs::path(std::getenv("KESTRA_SOURCE_DIR")) / "data" / "printers" / name).string());
    }
};

TEST_F(PrintPdf, BadCommandLinesAreRefusedWithTheUsage) {
    write("in.bin", "x");
    const std::string noOutput = quote(path("in.bin"));
    // In order: no arguments, no output file, an unknown paper, an unknown language, an unknown
    // option, an option without its value, and one file name too many. Names like x and y need not
    // exist, because status 2 is expected for the command line itself; files that fail give 1.
    for (const std::string& args :
         std::vector<std::string>{"", noOutput, "--paper legal in.bin out.pdf",
                                  "--language dbase x y", "--bogus x y", "--printer", "a b c"}) {
        int status = 0;
        const std::string out = tool(args, &status);
        EXPECT_EQ(status, 2) << args;
        EXPECT_NE(out.find("usage: kestra-print-pdf"), std::string::npos) << args << ": " << out;
    }
    int status = 0;
    EXPECT_NE(tool("--help", &status).find("--printer FILE.PRT"), std::string::npos);
    EXPECT_EQ(status, 0);
}

TEST_F(PrintPdf, UnreadableInputsFailWithAMessage) {
    write("in.bin", "x");
    write("BAD.PRT", "only one item\r\n");
    // Each case has one thing wrong and the rest in order, so the message can only come from the
    // input, the definition or the output path.
    struct Case {
        std::string args;
        const char* message;
    } cases[] = {
        {quote(path("none.bin")) + " " + quote(path("out.pdf")), "cannot read"},
        {"--printer " + quote(path("BAD.PRT")) + " " + quote(path("in.bin")) + " " +
             quote(path("out.pdf")),
         "is damaged"},
        {quote(path("in.bin")) + " " + quote(path("no/such/dir/out.pdf")), "cannot write"},
    };
    for (const Case& c : cases) {
        int status = 0;
        const std::string out = tool(c.args, &status);
        EXPECT_EQ(status, 1) << c.args;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
}

// Every page of a long job is laid out, from a file or a pipe alike; a
// job of more pages than a preview makes is refused whole, with nothing
// written and status 1, never cut.
TEST_F(PrintPdf, EveryPageOrNothing) {
    std::string stream;
    for (int i = 1; i <= 2500; ++i) stream += "page " + std::to_string(i) + "\r\n\f";
    write("long.bin", stream);
    int status = 0;
    std::string out =
        run("(cat " + quote(path("long.bin")) + " | " + quote(binary("kestra-print-pdf")) +
                " --language plain - " + quote(path("long.pdf")) + " 2>&1)",
            &status);
    EXPECT_EQ(status, 0) << out;
    const std::vector<uint8_t> pdf = read("long.pdf");
    EXPECT_EQ(pdfPages(pdf).size(), 2500u);
    EXPECT_NE(pdfText(pdf).find("page 2500"), std::string::npos);

    write("huge.bin", std::string(1000001, '\f'));
    out = tool("--language plain " + quote(path("huge.bin")) + " " + quote(path("huge.pdf")),
               &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("1000001 pages, more than the 1000000"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(path("huge.pdf")));
    EXPECT_FALSE(fs::exists(path("huge.pdf.part")));
}

TEST_F(PrintPdf, StreamBecomesPdfAndSkippedCommandsAreReported) {
    // Counted from 0, the two commands take bytes 0 to 3 and Hello takes 4 to 8, which puts ESC z
    // at byte 9. A skipped command is reported but the status stays 0.
    write("in.bin", bytesOf("ESC '@' ESC 'E' 'Hello' ESC 'z' CR LF FF"));
    int status = 0;
    const std::string out = tool("--printer " + definition("EPSONFX.PRT") + " --paper a4 " +
                                     quote(path("in.bin")) + " " + quote(path("out.pdf")),
                                 &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("skipped 1 command"), std::string::npos) << out;
    EXPECT_NE(out.find("ESC z at byte 9"), std::string::npos) << out;
    const auto pdf = read("out.pdf");
    // Only the start is compared, as the extracted text may go on with line or page ends.
    EXPECT_EQ(pdfText(pdf).substr(0, 5), "Hello");
    const auto pages = pdfPages(pdf);
    // The form feed at the end must not add an empty second page.
    ASSERT_EQ(pages.size(), 1u);
    // A4 is 210 mm wide: 210 / 25.4 * 72 = 595.28 points.
    EXPECT_NEAR(pages[0].widthPt, 595.28, 0.01);
}

TEST_F(PrintPdf, WithoutADefinitionTheLanguageComesFromTheStream) {
    // ESC W 1 is double width in ESC/P; read as plain text its "1" would print.
    write("in.bin", bytesOf("ESC '@' ESC 'W' '1' 'Wide' ESC 'W' '0' CR LF FF"));
    int status = 0;
    // The "-" stands for standard input, which the shell redirects from the file.
    const std::string out =
        tool("- " + quote(path("out.pdf")) + " < " + quote(path("in.bin")), &status);
    EXPECT_EQ(status, 0) << out;
    // Both outputs are joined, so this also shows that no command was reported as skipped.
    EXPECT_EQ(out, "");
    const auto words = pdfWords(read("out.pdf"));
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].text, "Wide");
    // At 10 characters per inch one is 7.2 points wide and 14.4 when doubled, so four take 57.6;
    // normal width would give 28.8.
    EXPECT_NEAR(words[0].xMax - words[0].xMin, 4 * 14.4, 0.5) << "double width";

    // The same bytes with the language forced: the digits after ESC W are no longer parameters and
    // print around the word.
    tool("--language plain " + quote(path("in.bin")) + " " + quote(path("plain.pdf")), &status);
    EXPECT_EQ(status, 0);
    const std::string plain = pdfText(read("plain.pdf"));
    EXPECT_NE(plain.find("1Wide0"), std::string::npos) << plain;
}

// Without the font (fontconfig told of no fonts at all) neither the tool
// nor the program prints into a PDF, and both say why.
TEST_F(PrintPdf, AMissingFontIsNamed) {
    write("none.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    write("in.bin", "x");
    const std::string noFonts = "FONTCONFIG_FILE=" + quote(path("none.conf")) + " ";
    int status = 0;
    std::string out = run("(" + noFonts + quote(binary("kestra-print-pdf")) + " " +
                              quote(path("in.bin")) + " " + quote(path("out.pdf")) + " 2>&1)",
                          &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("the font DejaVu Sans Mono is not installed (Debian package "
                       "fonts-dejavu-core)"),
              std::string::npos)
        << out;
    // kestra itself looks for the font at its first job (print_plugin_test).
}

}  // namespace
