// Edge cases of the shell found by driving the replay tool the way an outside
// acceptance run does.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "shell/replay.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

// A program cannot start in a directory that does not exist: the replay tool
// refuses such a --cd as a bad option instead of running the program into
// its fatal screen. A directory that exists, and a drive without its disk
// (the program starts there and meets the drive's failures), still run.
TEST(ReplayStartDirectory, AMissingDirectoryIsABadOption) {
    test::TestProgram t{"C:\\"};
    t.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
    std::filesystem::create_directory(t.root() / "FORMS");
    const std::string drive = "C=" + t.root().string();

    struct Case {
        std::vector<std::string> args;
        int rc;
    };
    const Case cases[] = {
        {{"--drive", drive, "--cd", "C:\\NOPE", "-"}, 2},
        {{"--drive", drive, "--cd", "C:\\FORMS\\DEEPER", "-"}, 2},
        {{"--drive", drive, "--cd", "C:\\FORMS", "-"}, 0},
        {{"--drive", drive, "--cd", "c:\\forms", "-"}, 0},
        {{"--drive", drive, "--drive", "A=notready", "--cd", "A:\\", "-"}, 0},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        const int rc = runReplay(parseReplayArgs(c.args), "Space", t.root(), "", out, err);
        EXPECT_EQ(rc, c.rc) << c.args[3] << ": " << err.str();
        if (c.rc == 2) {
            EXPECT_EQ(out.str(), "") << c.args[3];
            EXPECT_NE(err.str().find(c.args[3].substr(3)), std::string::npos) << err.str();
        } else {
            EXPECT_NE(out.str().find("== end "), std::string::npos) << c.args[3];
        }
    }
}

}  // namespace
}  // namespace kestra
