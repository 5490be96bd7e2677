// The open form survives an end the user did not choose: in a real terminal,
// the program is sent each signal by its process id while a form with
// changes is open; the form is in its recovery file, which opens as a form,
// nothing that was there is overwritten, and the terminal's modes are as
// they were.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "models/form/form_file.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

std::vector<uint8_t> slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmergencySave, EverySignalKeepsTheOpenForm) {
    struct Case {
        int signal;
        const char* kept;  // the recovery file: "~NEWFORM" is taken by the user's file
    };
    for (Case c :
         {Case{SIGTERM, "~NEWFOR1.FM_"}, Case{SIGHUP, "~NEWFOR1.FM_"}, Case{SIGINT, "~NEWFOR1.FM_"},
          Case{SIGQUIT, "~NEWFOR1.FM_"}, Case{SIGSEGV, "~NEWFOR1.FM_"}}) {
        SCOPED_TRACE("signal " + std::to_string(c.signal));
        const fs::path dir = scratchDirectory("kestra-rescue-");
        std::ofstream(dir / "KS.INI", std::ios::binary) << "PLAIN   .PRT\r\n\x1A";
        std::ofstream(dir / "~NEWFORM.FM_", std::ios::binary) << "the user's own";
        // The inner shell records its process id and becomes kestra.
        const std::string script = "stty -g > before; sh -c 'echo $$ > pid; exec " +
                                   binary("kestra") +
                                   " 2> errors'; echo $? > status; stty -g > after; sleep 60";
        Tmux t("sh -c " + quote(script), dir);
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.waitUntilShown("Any Other Key to Continue"));
        ASSERT_TRUE(t.sendUntil("Enter", "Fill in a Form"));
        ASSERT_TRUE(t.sendUntil("Down Enter", "Columns"));
        ASSERT_TRUE(t.sendUntil("Enter", "New Form"));
        ASSERT_TRUE(t.sendUntil("SAFE", "SAFE", true));

        std::ifstream pidFile(dir / "pid");
        pid_t pid = 0;
        pidFile >> pid;
        ASSERT_GT(pid, 0);
        ::kill(pid, c.signal);
        ASSERT_TRUE(waitFor(
            [&] { return fs::exists(dir / "after") && fs::file_size(dir / "after") > 0; }, 10000));

        std::string before, after;
        std::ifstream(dir / "before") >> before;
        std::ifstream(dir / "after") >> after;
        EXPECT_EQ(before, after) << "terminal modes not restored";
        int status = -1;
        std::ifstream(dir / "status") >> status;
        EXPECT_EQ(status, 128 + c.signal);

        std::ifstream user(dir / "~NEWFORM.FM_", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(user), {}), "the user's own");
        ASSERT_TRUE(fs::exists(dir / c.kept)) << "no recovery file";
        kestra::FormDocument kept;
        ASSERT_EQ(kestra::decodeForm(kept, slurp(dir / c.kept)), kestra::FormDamage::None);
        EXPECT_EQ(kept.ch(1, 1), 'S');
        EXPECT_EQ(kept.ch(1, 4), 'E');
        std::ifstream errors(dir / "errors");
        const std::string said((std::istreambuf_iterator<char>(errors)), {});
        EXPECT_NE(said.find(c.kept), std::string::npos) << said;
        fs::remove_all(dir);
    }
}

}  // namespace
