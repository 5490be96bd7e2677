// The mouse in a real terminal: xterm's SGR mouse reports sent into tmux as
// the bytes a terminal sends (send-keys -l), and the screen compared with
// the replay tool's for the same clicks, wheel steps and drag.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

// One step: the key-script token and the bytes a terminal sends for it.
struct Step {
    std::string token;
    std::string bytes;
};

std::string report(int button, int row, int col, char final) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(col) + ";" +
           std::to_string(row) + final;
}
Step click(int row, int col) {
    return {"Click:" + std::to_string(row) + "," + std::to_string(col),
            report(0, row, col, 'M') + report(0, row, col, 'm')};
}
Step wheelDown(int row, int col) {
    return {"WheelDown:" + std::to_string(row) + "," + std::to_string(col),
            report(65, row, col, 'M')};
}

TEST(MouseInTmux, SgrReportsDoWhatTheReplayShows) {
    const fs::path dir = scratchDirectory("kestra-mouse-");
    std::ofstream(dir / "KS.INI", std::ios::binary) << "PLAIN   .PRT\r\n\x1A";
    fs::copy_file(fs::path(KESTRA_SOURCE_DIR) / "data" / "samples" / "DELIVERY.FM_",
                  dir / "DELIVERY.FM_");
    // Edit Master Form by a click, DELIVERY.FM_ by a click, the cursor put
    // on a field, the view scrolled, a block erased by a drag (Ctrl+F3).
    std::string drag = report(0, 3, 2, 'M');
    for (int col = 3; col <= 9; ++col) drag += report(32, 3, col, 'M');
    drag += report(0, 3, 9, 'm');
    const std::vector<Step> steps = {
        {"Space", ""},     click(6, 35), click(14, 5),           click(3, 20),
        wheelDown(12, 40), {"C-F3", ""}, {"Drag:3,2-3,9", drag},
    };
    {
        Tmux t(quote(binary("kestra")), dir);
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(waitFor([&] { return t.screenHas("Any Other Key to Continue"); }));
        std::string script;
        for (const Step& s : steps) {
            script += s.token + "\n";
            if (s.bytes.empty())
                t.send(s.token);
            else
                t.sendText(s.bytes);
        }
        std::ofstream(dir / "mouse.keys") << script;
        const ReplayScreen e =
            readReplay(run("cd " + quote(dir.string()) + " && " + quote(binary("kestra-replay")) +
                           " --attrs mouse.keys"));
        ASSERT_EQ(e.rows.size(), 25u) << "no screen from the replay tool";
        EXPECT_EQ(e.rows[0].find("W\u2219E\u2219E\u2219K"), std::string::npos)
            << "the view scrolled past the title";
        std::string last;
        EXPECT_TRUE(waitFor([&] { return (last = paneDifference(t, e)).empty(); }, 8000)) << last;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
