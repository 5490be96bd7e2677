// The program itself in a real terminal: its main menu's glyphs and colours
// as tmux shows them (capture-pane -e), after the start-up notices.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/terminal_console.h"

namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int rc = pclose(p);
    if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// A cell of the pane as capture-pane -e shows it: the character (UTF-8) and
// the 256-colour indices in force (-1: the terminal's default).
struct PaneCell {
    std::string ch;
    int fg = -1, bg = -1;
};

// Splits a captured line with escape sequences into cells.
std::vector<PaneCell> parseLine(const std::string& line) {
    std::vector<PaneCell> cells;
    int fg = -1, bg = -1;
    for (size_t i = 0; i < line.size();) {
        if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
            size_t end =
                line.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
            if (end == std::string::npos) break;
            if (line[end] == 'm') {
                std::vector<int> ps;
                std::istringstream in(line.substr(i + 2, end - i - 2));
                for (std::string p; std::getline(in, p, ';');)
                    ps.push_back(p.empty() ? 0 : std::stoi(p));
                if (ps.empty()) ps.push_back(0);
                for (size_t k = 0; k < ps.size(); ++k) {
                    int p = ps[k];
                    if (p == 0)
                        fg = bg = -1;
                    else if (p == 39)
                        fg = -1;
                    else if (p == 49)
                        bg = -1;
                    else if ((p == 38 || p == 48) && k + 2 < ps.size() && ps[k + 1] == 5) {
                        (p == 38 ? fg : bg) = ps[k + 2];
                        k += 2;
                    } else if (p >= 30 && p <= 37)
                        fg = p - 30;
                    else if (p >= 40 && p <= 47)
                        bg = p - 40;
                    else if (p >= 90 && p <= 97)
                        fg = p - 90 + 8;
                }
            }
            i = end + 1;
            continue;
        }
        unsigned char b = static_cast<unsigned char>(line[i]);
        size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        cells.push_back(PaneCell{line.substr(i, len), fg, bg});
        i += len;
    }
    return cells;
}

std::string text(const std::vector<PaneCell>& cells, size_t from, size_t count) {
    std::string s;
    for (size_t i = from; i < from + count && i < cells.size(); ++i) s += cells[i].ch;
    return s;
}

class KestraInTmux : public ::testing::Test {
  protected:
    void SetUp() override {
        // The tests run in the build tree's tests/ directory.
        const char* bin = std::getenv("KESTRA_BINARY_DIR");
        fs::path root = bin ? fs::path(bin) : fs::current_path().parent_path();
        binary_ = (root / "app" / "kestra").string();
        socket_ = "kestra-menu-" + std::to_string(getpid());
        dir_ = fs::current_path() / socket_;
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        run(tmux() + " kill-server");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string tmux() const { return "tmux -L " + socket_ + " -f /dev/null"; }
    std::vector<std::string> capture(bool escapes) const {
        std::vector<std::string> rows;
        std::istringstream in(
            run(tmux() + " capture-pane -p" + (escapes ? " -e" : "") + " -t main"));
        for (std::string line; std::getline(in, line);) rows.push_back(line);
        return rows;
    }
    bool screenHas(const std::string& s) const {
        for (const std::string& r : capture(false))
            if (r.find(s) != std::string::npos) return true;
        return false;
    }

    std::string binary_, socket_;
    fs::path dir_;
};

TEST_F(KestraInTmux, MainMenuGlyphsAndColours) {
    ASSERT_TRUE(fs::exists(binary_)) << binary_;
    int status = 0;
    run(tmux() + " new-session -d -x 80 -y 25 -s main -c '" + dir_.string() + "' '" + binary_ + "'",
        &status);
    ASSERT_EQ(status, 0) << "tmux could not start a session";
    run(tmux() + " set -s extended-keys on \\; set -s escape-time 10");

    // An empty directory: the missing settings file is reported, then the
    // About screen waits for a key.
    ASSERT_TRUE(waitFor([&] { return screenHas("KS.INI"); })) << "no settings notice";
    run(tmux() + " send-keys -t main Enter");
    ASSERT_TRUE(waitFor([&] { return screenHas("Any Other Key to Continue"); }))
        << "no About screen";
    run(tmux() + " send-keys -t main Enter");
    ASSERT_TRUE(waitFor([&] { return screenHas("Fill in a Form"); })) << "no main menu";

    std::vector<std::string> rows = capture(true);
    ASSERT_GE(rows.size(), 25u);
    std::vector<PaneCell> title = parseLine(rows[0]);
    EXPECT_EQ(text(title, 29, 8), " KESTRA ");
    for (size_t c = 29; c < 37 && c < title.size(); ++c) {
        EXPECT_EQ(title[c].fg, 227) << "column " << c + 1 << ": yellow";
        EXPECT_EQ(title[c].bg, 130) << "column " << c + 1 << ": brown";
    }
    const char* items[] = {" Fill in a Form", " New Master Form", " Edit Master Form",
                           " Delete a Form", " Exit"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(text(parseLine(rows[3 + i]), 27, std::string(items[i]).size()), items[i]);

    std::vector<PaneCell> bar = parseLine(rows[24]);
    EXPECT_EQ(text(bar, 0, 16), " Alt-H  HELP  \u258C ");  // the separator is code 221
    ASSERT_GT(bar.size(), 5u);
    EXPECT_EQ(bar[0].bg, 130);
    EXPECT_EQ(bar[5].ch, "H");
}

// What the terminal keeps after the program has ended: the last page's text.
TEST(PageText, TrimsBlanksAndStopsAtTheLastRowWithText) {
    std::vector<uint8_t> page(kestra::PageBytes, 0);
    auto put = [&](int row, int col, const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i) {
            page[160 * (row - 1) + 2 * (col - 1 + static_cast<int>(i))] =
                static_cast<uint8_t>(s[i]);
            page[160 * (row - 1) + 2 * (col - 1 + static_cast<int>(i)) + 1] = 0x1F;
        }
    };
    EXPECT_EQ(kestra::TerminalConsole::pageText(page.data()), "");
    put(3, 5, "Sorry   ");
    put(5, 1, "\xC9\xCD\xBB");
    put(25, 80, " ");
    EXPECT_EQ(kestra::TerminalConsole::pageText(page.data()), "\n\n    Sorry\n\n╔═╗\n");
}

}  // namespace
