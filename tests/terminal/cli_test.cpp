// The command line of kestra: --help and --version print and succeed, any
// other argument is refused with a usage line.
#include <gtest/gtest.h>

#include "tests/support/tmux.h"

namespace {

using namespace kestra::test;

TEST(CommandLine, HelpVersionAndRefusedArguments) {
    const std::string kestra = quote(binary("kestra"));
    int status = -1;
    std::string help = run(kestra + " --help", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(help.find("Usage: kestra"), std::string::npos) << help;

    std::string version = run(kestra + " --version", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(version, "kestra 1.0\n");

    for (const char* args : {"--bogus", "FORM1.FMS", "--help --version"}) {
        std::string out = run("(" + kestra + " " + args + " 2>&1)", &status);
        EXPECT_EQ(status, 2) << args;
        EXPECT_NE(out.find("usage: kestra"), std::string::npos) << args;
    }
}

}  // namespace
