// What a real terminal shows of the program: the program in tmux, fed a key
// script in bursts (row and column scrolls, typing past the screen's edge,
// the jumps to the form's edges, insert and delete), against the replay
// tool's page, attributes and cursor for the same script. tmux reads the
// renderer's bytes as tmux-256color: no erasing in colour, no repetition,
// but line and character insertion and deletion.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

// A piece of the script: key names (tmux send-keys words, which are also
// key-script tokens) or literal text. A piece sent key by key gives each key
// a frame of its own; the screen is compared after a piece marked as a check.
struct Keys {
    bool text;
    std::string keys;
    bool check = false;
    bool keyByKey = false;
};

std::string times(int n, const std::string& key) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + key;
    return s;
}

const std::vector<Keys> script = {
    {false, "Enter"},                            // the About screen
    {false, "Down Enter Down Down Down Enter"},  // New Master Form, 136 columns
    {false, "M-b"},
    {true, "A form drawn through tmux, with a heading long enough to pass the screen's right edge"},
    {false, "M-n Enter"},
    {true,
     "Name ____________   Date ________   a line of text that runs on well past column "
     "eighty to the far side"},
    {false, "Enter M-u"},
    {true, "underlined words"},
    {false, "M-n"},
    {true, "   and plain ones, again reaching past the right edge of the screen ........"},
    {false, "Enter M-i"},
    {true, "italic words and ___ a field"},
    {false, "M-n Enter"},
    {true,
     "line five: 0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 "
     "0123456789 0123456789"},
    {false, "Enter", true},
    {false, times(16, "Down")},
    {false, times(6, "Down"), true, true},  // rows scroll up
    {false, times(6, "Up"), true, true},    // rows scroll down
    {false, times(22, "Up") + " " + times(79, "Right")},
    {false, times(6, "Right"), true, true},  // the view moves right: columns scroll left
    {false, times(79, "Left")},
    {false, times(6, "Left"), true, true},  // and back
    {false, times(5, "Right") + " IC"},
    {true, "ins", true, true},  // typed in insert mode
    {false, "IC DC DC DC", true, true},
    {false, "C-Right C-Left C-Right", true, true},
    {false, "NPage PPage", true},
};

// The replay tool's screen after the first `pieces` pieces of the script.
ReplayScreen replay(const fs::path& dir, size_t pieces) {
    std::string keys;
    for (size_t i = 0; i < pieces; ++i) {
        const Keys& k = script[i];
        if (!k.text) {
            keys += k.keys + "\n";
            continue;
        }
        keys += "\"";
        for (char c : k.keys)
            keys += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        keys += "\"\n";
    }
    std::ofstream(dir / "render.keys") << keys;
    const std::string out = run("cd " + quote(dir.string()) + " && " +
                                quote(binary("kestra-replay")) + " --attrs render.keys");
    return readReplay(out);
}

// In tmux's own terminal type, and in xterm-256color as many users set it
// inside tmux: that type offers sequences (the repeat sequence) that tmux
// carries out only in part, and the screen must not depend on them.
TEST(RendererInTmux, ShowsTheReplayedScreenCellForCell) {
    for (const char* term : {"", "xterm-256color"}) {
        SCOPED_TRACE(std::string("TERM ") + (*term ? term : "of tmux"));
        const fs::path dir = scratchDirectory("kestra-render-");
        std::ofstream(dir / "KS.INI", std::ios::binary) << "PLAIN   .PRT\r\n\x1A";
        fs::path data = fs::path(binary("kestra")).parent_path().parent_path() / "data";
        for (const auto& f : fs::directory_iterator(data))
            fs::copy_file(f.path(), dir / f.path().filename());

        {
            const std::string command =
                *term ? "env TERM=" + std::string(term) + " " + quote(binary("kestra"))
                      : binary("kestra");
            Tmux t(command, dir);
            ASSERT_TRUE(t.started());
            ASSERT_TRUE(waitFor([&] { return t.screenHas("Any Other Key to Continue"); }));
            for (size_t i = 0; i < script.size(); ++i) {
                const Keys& k = script[i];
                if (!k.keyByKey) {
                    k.text ? t.sendText(k.keys) : t.send(k.keys);
                } else {
                    std::istringstream words(k.keys);
                    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };
                    if (k.text) {
                        for (char c : k.keys) {
                            t.sendText(std::string(1, c));
                            pause();
                        }
                    } else {
                        for (std::string w; words >> w;) {
                            t.send(w);
                            pause();
                        }
                    }
                }
                if (!k.check) continue;
                const ReplayScreen e = replay(dir, i + 1);
                ASSERT_EQ(e.rows.size(), 25u) << "no screen from the replay tool";
                ASSERT_EQ(e.attrs.size(), 25u);
                std::string last;
                const bool same =
                    waitFor([&] { return (last = paneDifference(t, e)).empty(); }, 8000);
                EXPECT_TRUE(same) << "after piece " << i + 1 << ": " << last;
                if (!same) {
                    for (const std::string& row : t.screen()) std::cerr << row << "\n";
                    for (const std::string& row : e.rows) std::cerr << row << "\n";
                    break;
                }
            }
        }
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}

}  // namespace
