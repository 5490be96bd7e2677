// Random key scripts on a sample form in real tmux, under the terminal
// types users set there (xterm-256color, screen-256color, tmux-256color),
// against the replay tool's screen for the same script: every cell, its
// colours and the cursor. The jumps to the form's edges (Ctrl+Right,
// Ctrl+Left) move the view by 56 columns, the character insert that tmux
// 3.3a blanks only in part.
//
// KESTRA_RANDOM_SCRIPTS sets how many scripts each type runs (default 4).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

// A script of tmux send-keys words and quoted texts: Edit Master Form on the
// first file (DELIVERY.FM_), then moves, jumps, typing and editing keys.
std::vector<std::string> randomScript(unsigned seed) {
    // Script 0 is the one that showed stale cells: the jump to the right
    // edge and back.
    if (seed == 0) return {"Space", "Down", "Down", "Enter", "Enter", "C-Right", "C-Left"};
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static const char* const moves[] = {"Right", "Left", "Up",  "Down", "PPage",
                                        "NPage", "Home", "End", "Tab",  "BTab"};
    static const char* const jumps[] = {"C-Right", "C-Left",  "C-Home",
                                        "C-End",   "C-PPage", "C-NPage"};
    static const char* const edits[] = {"BSpace", "DC", "IC", "Enter", "Space"};
    std::vector<std::string> words = {"Space", "Down", "Down", "Enter", "Enter"};
    for (int i = pick(15, 40); i > 0; --i) {
        switch (pick(0, 5)) {
            case 0:
            case 1:
                for (int n = pick(1, 12); n > 0; --n) words.push_back(moves[pick(0, 9)]);
                break;
            case 2:
                words.push_back(jumps[pick(0, 5)]);
                break;
            case 3:
                words.push_back(edits[pick(0, 4)]);
                break;
            default: {
                std::string text = "\"";
                for (int n = pick(1, 8); n > 0; --n) text += static_cast<char>('a' + pick(0, 25));
                words.push_back(text + "\"");
            }
        }
    }
    return words;
}

std::string scriptText(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) s += w + "\n";
    return s;
}

TEST(RandomScriptsInTmux, EveryScriptShowsAsTheReplayShowsIt) {
    const char* setting = std::getenv("KESTRA_RANDOM_SCRIPTS");
    const int perType = setting ? std::max(1, std::atoi(setting)) : 4;
    const fs::path dir = scratchDirectory("kestra-random-");
    std::ofstream(dir / "KS.INI", std::ios::binary) << "PLAIN   .PRT\r\n\x1A";
    fs::copy_file(fs::path(KESTRA_SOURCE_DIR) / "data" / "samples" / "DELIVERY.FM_",
                  dir / "DELIVERY.FM_");
    int compared = 0, matched = 0;
    for (const char* term : {"xterm-256color", "screen-256color", "tmux-256color"}) {
        for (int n = 0; n < perType; ++n) {
            const unsigned seed = static_cast<unsigned>(n);
            SCOPED_TRACE(std::string(term) + " seed " + std::to_string(seed));
            const std::vector<std::string> words = randomScript(seed);
            std::ofstream(dir / "random.keys") << scriptText(words);
            const ReplayScreen e =
                readReplay(run("cd " + quote(dir.string()) + " && " +
                               quote(binary("kestra-replay")) + " --attrs random.keys"));
            ASSERT_EQ(e.rows.size(), 25u) << "no screen from the replay tool";
            Tmux t("env TERM=" + std::string(term) + " " + quote(binary("kestra")), dir);
            ASSERT_TRUE(t.started());
            ASSERT_TRUE(waitFor([&] { return t.screenHas("Any Other Key to Continue"); }));
            // Keys in bursts, and a pause after each jump and Enter, so that
            // the jumps reach the terminal as frames of their own (keys that
            // come together make one frame).
            for (const std::string& w : words) {
                if (w.front() == '"')
                    t.sendText(w.substr(1, w.size() - 2));
                else
                    t.send(w);
                if (w.rfind("C-", 0) == 0 || w == "Enter")
                    std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
            ++compared;
            std::string last;
            if (waitFor([&] { return (last = paneDifference(t, e)).empty(); }, 8000)) {
                ++matched;
                continue;
            }
            ADD_FAILURE() << last << "\nscript: " << scriptText(words);
            for (const std::string& row : t.screen()) std::cerr << row << "\n";
        }
    }
    std::cout << matched << " of " << compared << " random scripts matched\n";
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
