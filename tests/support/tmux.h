// Running the real binaries in a real terminal: a tmux server of its own
// per test (own socket, no user configuration) with one 80 x 25 session, keys
// sent with send-keys, the pane read back with capture-pane.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kestra::test {

// Single-quotes a word for the shell.
std::string quote(const std::string& s);
// Runs a shell command; its standard output, and the exit status in `status`.
// A command that fails has its error output written to standard error, so a
// test's log shows why.
std::string run(const std::string& command, int* status = nullptr);
// Polls `done` every 20 ms until it holds or the time is up.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000);
// A host file's bytes; empty when it cannot be read.
std::string slurp(const std::filesystem::path& file);
// The path of a built executable (build tree's app/ folder).
std::string binary(const char* name);
// A new empty directory for one test, unique to this process and call, so
// that two test runs at once never share one. Removed by the caller.
std::filesystem::path scratchDirectory(const std::string& prefix);

class Tmux {
  public:
    // Starts `command` in a new session whose working directory is a fresh
    // folder (dir()), with extended keys on and a short escape time.
    explicit Tmux(const std::string& command, const std::filesystem::path& workDir = {});
    ~Tmux();
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    bool started() const { return started_; }
    const std::filesystem::path& dir() const { return dir_; }
    std::string tmux() const { return "tmux -L " + socket_; }
    // Keys in tmux send-keys notation (several words allowed).
    void send(const std::string& keys);
    // Literal text (send-keys -l).
    void sendText(const std::string& text);
    // Sends the keys (or, with `literal`, the text) and waits until the
    // screen (its text or its colours) has changed since before they were
    // sent and shows `shown`; on
    // failure the screen is written to standard error. A text that was
    // already on the screen does not count until the keys have had their
    // effect.
    bool sendUntil(const std::string& keys, const std::string& shown, bool literal = false);
    // Waits until the screen shows `shown` (the screen is written to
    // standard error when it never does).
    bool waitUntilShown(const std::string& shown);
    std::vector<std::string> screen() const;
    // The pane with escape sequences (capture-pane -e).
    std::vector<std::string> screenWithEscapes() const;
    bool screenHas(const std::string& s) const;
    bool alive() const;

  private:
    void dumpScreen() const;
    std::string socket_;
    std::filesystem::path dir_;
    bool ownDir_ = true;
    bool started_ = false;
};

// A cell of a captured pane: the character (UTF-8) and the 256-colour
// indices in force (-1: the terminal's default).
struct PaneCell {
    std::string ch;
    int fg = -1, bg = -1;
};
std::vector<PaneCell> parseLine(const std::string& line);
std::string text(const std::vector<PaneCell>& cells, size_t from, size_t count);

// What kestra-replay --attrs printed: the visible page's rows (UTF-8), their
// attribute bytes and the cursor.
struct ReplayScreen {
    std::vector<std::string> rows;   // 25 rows of 80 characters (UTF-8)
    std::vector<std::string> attrs;  // 25 rows of 160 hex digits
    int cursorRow = 0, cursorCol = 0;
    bool cursorVisible = false;
};
ReplayScreen readReplay(const std::string& output);

// The first difference between the pane (80 x 25, the palette's 256-colour
// indices) and the replayed screen, or "" when the pane shows it exactly:
// every character, its colours and the cursor. Cells the program erased
// rather than wrote show in no colour in the capture and count as blanks.
std::string paneDifference(const Tmux& t, const ReplayScreen& e);

}  // namespace kestra::test
