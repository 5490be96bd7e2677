// The command lines of the programs: --help and --version print and
// succeed, anything a program does not take is refused with its usage line
// on standard error and exit status 2, the same way for every program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/tmux.h"

namespace {

using namespace kestra::test;

TEST(CommandLine, HelpVersionAndRefusedArgumentsAlikeInEveryProgram) {
    for (const char* name :
         {"kestra", "kestra-keys", "kestra-replay", "kestra-print-pdf", "kestra-fill"}) {
        SCOPED_TRACE(name);
        const std::string program = quote(binary(name));
        int status = -1;
        std::string help = run(program + " --help", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(help.rfind(std::string("Usage: ") + name + " [", 0), 0u) << help;

        std::string version = run(program + " --version", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(version, std::string(name) + " 1.0\n");

        for (const char* args : {"--bogus", "--help --version", "--version extra"}) {
            std::string out = run("(" + program + " " + args + " 2>&1 >/dev/null)", &status);
            EXPECT_EQ(status, 2) << args;
            EXPECT_NE(out.find(std::string("usage: ") + name + " ["), std::string::npos) << args;
            EXPECT_EQ(out.rfind(std::string(name) + ": ", 0), 0u) << out;
            // Nothing went to standard output.
            EXPECT_EQ(run(program + " " + args), "") << args;
        }
    }
}

// The replay tool's help explains its options and the key-script notation,
// as the README says it does.
TEST(CommandLine, ReplayHelpExplainsPagesAttrsAndKeyScripts) {
    std::string help = run(quote(binary("kestra-replay")) + " --help");
    for (const char* word :
         {"--pages LIST", "--attrs", "--drive L=DIR", "--cd PATH", "--lpt FILE", "--lpt-error",
          "--mono", "Key scripts:", "C- (Ctrl), M- (Alt) and S- (Shift)", "== end waiting",
          "\"Testing with key scripts\""})
        EXPECT_NE(help.find(word), std::string::npos) << word;
}

// kestra --export-text: a sample master as UTF-8 text with LF line ends,
// onto standard output or into a file, and the refusals.
TEST(CommandLine, ExportTextWritesUtf8WithLinuxLineEnds) {
    const std::filesystem::path dir = scratchDirectory("kestra-export-");
    const std::string form =
        (std::filesystem::path(KESTRA_SOURCE_DIR) / "data" / "samples" / "DELIVERY.FM_").string();
    const std::string kestra = quote(binary("kestra"));
    int status = -1;
    const std::string shown = run(kestra + " --export-text " + quote(form), &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(shown.find("\u250C\u2500\u2500\u2500\u2500\u252C"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\r'), std::string::npos) << "LF line ends";
    EXPECT_EQ(shown.back(), '\n');
    const std::filesystem::path out = dir / "delivery.txt";
    run(kestra + " --export-text " + quote(form) + " " + quote(out.string()), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(slurp(out), shown);
    std::ofstream(dir / "NOTES.TXT") << "not a form\n";
    for (const std::string& bad :
         {quote((dir / "NOTES.TXT").string()), quote((dir / "MISSING.FM_").string()),
          quote(form) + " " + quote(form)}) {
        run(kestra + " --export-text " + bad, &status);
        EXPECT_EQ(status, 1) << bad;
    }
    run(kestra + " --export-text", &status);
    EXPECT_EQ(status, 2);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The replay tool reads its script as it goes, after a first reading that
// checks it to the end: a bad token on the last line (from a file or from
// standard input) is named with its line, and nothing runs.
TEST(CommandLine, ReplayRunsNothingOfAScriptWithABadTokenAtItsEnd) {
    const std::filesystem::path dir = scratchDirectory("kestra-replay-bad-");
    std::ofstream(dir / "KS.INI", std::ios::binary) << "PLAIN   .PRT\r\n\x1A";
    {
        std::ofstream keys(dir / "bad.keys");
        keys << "Enter\n";
        for (int i = 0; i < 20000; ++i) keys << "Down Up\n";
        keys << "Click:3,4 Bogus\n";
    }
    const std::string tool =
        quote(binary("kestra-replay")) + " --drive C=" + quote(dir.string()) + " --cd 'C:\\' ";
    for (const std::string& from : {std::string("bad.keys"), std::string("- < bad.keys")}) {
        SCOPED_TRACE(from);
        int status = 0;
        const std::string out =
            run("(cd " + quote(dir.string()) + " && " + tool + from + " 2>&1)", &status);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(out, "kestra-replay: line 20002: unknown token: Bogus\n") << "nothing ran";
    }
    int status = 0;
    const std::string good =
        run("cd " + quote(dir.string()) + " && head -n 20001 bad.keys | " + tool + "-", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(good.find("== end waiting"), std::string::npos) << good;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// A terminal type without colours: the program's own refusal stays on the
// screen, and standard error says which TERM it saw and what to use.
TEST(CommandLine, MonochromeRefusalNamesTheTermAndWhatToUse) {
    const std::string script =
        "TERM=vt100 " + quote(binary("kestra")) + " 2>err; echo $? > status; sleep 60";
    Tmux t("sh -c " + quote(script));
    ASSERT_TRUE(t.started());
    const std::filesystem::path d = t.dir();
    ASSERT_TRUE(waitFor(
        [&] {
            std::error_code ec;
            return std::filesystem::file_size(d / "status", ec) > 0 && !ec;
        },
        10000));
    EXPECT_TRUE(waitFor([&] { return t.screenHas("Will not operate with a Monochrome Card"); }));
    std::ifstream statusFile(d / "status");
    int status = -1;
    statusFile >> status;
    EXPECT_EQ(status, 1);
    const std::string err = slurp(d / "err");
    EXPECT_NE(err.find("(TERM=vt100) has no colours"), std::string::npos) << err;
    EXPECT_NE(err.find("TERM=xterm-256color kestra"), std::string::npos) << err;
}

}  // namespace
