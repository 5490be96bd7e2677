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

struct Expected {
    std::vector<std::string> rows;   // 25 rows of 80 characters (UTF-8)
    std::vector<std::string> attrs;  // 25 rows of 160 hex digits
    int cursorRow = 0, cursorCol = 0;
    bool cursorVisible = false;
};

// The replay tool's screen after the first `pieces` pieces of the script.
Expected replay(const fs::path& dir, size_t pieces) {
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
    std::istringstream out(run("cd " + quote(dir.string()) + " && " +
                               quote(binary("kestra-replay")) + " --attrs render.keys"));
    Expected e;
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("== page", 0) == 0) {
            for (int r = 0; r < 25 && std::getline(out, line); ++r) e.rows.push_back(line);
        } else if (line.rfind("== attrs", 0) == 0) {
            for (int r = 0; r < 25 && std::getline(out, line); ++r) e.attrs.push_back(line);
        } else if (line.rfind("== cursor", 0) == 0) {
            std::istringstream in(line.substr(10));
            std::string visible;
            in >> e.cursorRow >> e.cursorCol >> visible;
            e.cursorVisible = visible == "visible";
        }
    }
    return e;
}

std::vector<std::string> characters(const std::string& utf8) {
    std::vector<std::string> chars;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char b = static_cast<unsigned char>(utf8[i]);
        const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        chars.push_back(utf8.substr(i, len));
        i += len;
    }
    return chars;
}

// The first difference between the pane and the replayed screen, or "".
std::string difference(Tmux& t, const Expected& e) {
    static const int vga[16] = {16,  19, 34, 37, 124, 127, 130, 145,
                                240, 63, 83, 87, 203, 207, 227, 231};
    // -N keeps the blanks at the ends of the rows (coloured ones too); the
    // colours run on from row to row. Cells the program erased (rather than
    // wrote) are not in the capture at all: they stand as blanks whose
    // colour the capture cannot tell (-2).
    std::vector<PaneCell> cells;
    std::istringstream capture(run(t.tmux() + " capture-pane -p -e -N -t main"));
    int fg = -1, bg = -1;
    for (std::string line; std::getline(capture, line) && cells.size() < 25 * 80;) {
        const std::string carried =
            "\x1b[" + (fg < 0 ? std::string("39") : "38;5;" + std::to_string(fg)) + ";" +
            (bg < 0 ? std::string("49") : "48;5;" + std::to_string(bg)) + "m";
        std::vector<PaneCell> row = parseLine(carried + line);
        if (!row.empty()) {
            fg = row.back().fg;
            bg = row.back().bg;
        }
        row.resize(80, PaneCell{" ", -2, -2});
        cells.insert(cells.end(), row.begin(), row.begin() + 80);
    }
    if (cells.size() < 25 * 80) return "the pane has " + std::to_string(cells.size()) + " cells";
    for (int r = 0; r < 25; ++r) {
        const std::vector<std::string> want = characters(e.rows[static_cast<size_t>(r)]);
        for (int c = 0; c < 80; ++c) {
            const PaneCell& got = cells[static_cast<size_t>(80 * r + c)];
            const int attr =
                std::stoi(e.attrs[static_cast<size_t>(r)].substr(2 * c, 2), nullptr, 16);
            const std::string& ch = want[static_cast<size_t>(c)];
            const bool blank = ch == " ";
            const bool erased = got.bg == -2;
            if (got.ch != ch || (!erased && got.bg != vga[(attr >> 4) & 7]) ||
                (!blank && got.fg != vga[attr & 15])) {
                std::ostringstream s;
                s << "row " << r + 1 << " column " << c + 1 << ": '" << got.ch << "' " << got.fg
                  << "/" << got.bg << ", not '" << ch << "' attribute " << attr;
                return s.str();
            }
        }
    }
    std::istringstream cursor(
        run(t.tmux() + " display-message -p -t main '#{cursor_y} #{cursor_x} #{cursor_flag}'"));
    int row = -1, col = -1, flag = -1;
    cursor >> row >> col >> flag;
    if ((flag == 1) != e.cursorVisible) return "cursor visibility " + std::to_string(flag);
    if (e.cursorVisible && (row + 1 != e.cursorRow || col + 1 != e.cursorCol))
        return "cursor at " + std::to_string(row + 1) + "," + std::to_string(col + 1);
    return "";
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
                const Expected e = replay(dir, i + 1);
                ASSERT_EQ(e.rows.size(), 25u) << "no screen from the replay tool";
                ASSERT_EQ(e.attrs.size(), 25u);
                std::string last;
                const bool same = waitFor([&] { return (last = difference(t, e)).empty(); }, 8000);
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
