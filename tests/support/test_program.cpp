/*
 * Builds a whole program on a temporary host directory and drives it without a terminal. Keys are
 * queued on the headless console first; a run then consumes them until a screen waits with none
 * left, the program exits or the body returns, and RunEnd tells which. The readers afterwards look
 * at the same Program's video pages and at files in the start-up directory. The replay function at
 * the end is separate: it goes through the replay tool's own path in a directory the caller
 * supplies and uses no TestProgram.
 */
#include "tests/support/test_program.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "platform/terminal/cp437.h"
#include "platform/terminal/key_script.h"
#include "screen/input_loop.h"
#include "shell/program.h"
#include "shell/replay.h"
#include "shell/startup.h"

namespace kestra::test {

namespace {

// The process id and counter keep parallel and repeated tests apart. create_directory returns
// false when the name already exists, so the loop tries another name and never shares a directory.
std::filesystem::path makeTempRoot() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto dir = base / ("kestra-test-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter++) + "-" + std::to_string(rd() % 100000));
        if (std::filesystem::create_directory(dir)) return dir;
    }
}

// DOS directory below C: to host path below root ("C:\FORMS" -> root/FORMS).
std::filesystem::path hostOf(const std::filesystem::path& root, const std::string& dosDir) {
    std::filesystem::path p = root;
    // Drops the three characters of "C:\", so "C:\FORMS" leaves "FORMS", and "C:\" alone leaves
    // nothing and gives the root itself. Empty parts from doubled backslashes are skipped below.
    std::string rest = dosDir.size() > 3 ? dosDir.substr(3) : "";
    std::stringstream ss(rest);
    std::string part;
    while (std::getline(ss, part, '\\'))
        if (!part.empty()) p /= part;
    return p;
}

}  // namespace

TestProgram::TestProgram(std::string startDir, bool mono, PrinterPort* port,
                         const std::vector<ExtraDrive>& extra)
    : root_(makeTempRoot()), console_(mono) {
    // The start-up directory is made on the host before the DOS file system is constructed with it
    // as its current directory.
    std::filesystem::create_directories(hostOf(root_, startDir));
    DriveMap drives;
    drives.map('C', root_);
    for (const ExtraDrive& d : extra) {
        // A drive that is not ready gets no host directory, only its letter in the map.
        if (!d.ready) {
            drives.mapNotReady(d.letter);
            continue;
        }
        std::filesystem::create_directories(hostDrive(d.letter));
        drives.map(d.letter, hostDrive(d.letter));
    }
    dos_ = std::make_unique<DosFileSystem>(drives, startDir);
    program_ = std::make_unique<Program>(console_, *dos_, port ? *port : port_);
    startDirDos_ = startDir;
}

// This and the next accessors are defined here because the header only forward-declares Program
// and the parts they return.
Ui TestProgram::ui() {
    return program_->ui();
}
FilesUi TestProgram::files() {
    return program_->files();
}
PrintingUi TestProgram::printing() {
    return program_->printing();
}
EditorView TestProgram::view() {
    return program_->view();
}
EditingUi TestProgram::editing() {
    return program_->editing();
}
SessionUi TestProgram::session() {
    return program_->session();
}
Screen& TestProgram::screen() {
    return program_->screen;
}
void TestProgram::setInstalledDataDir(const std::string& dir) {
    program_->installedDataDir = dir;
}
void TestProgram::initPaths() {
    kestra::initPaths(program_->dos, program_->paths);
}

TestProgram::~TestProgram() {
    // With an error code remove_all reports failure there instead of throwing, which a destructor
    // must not do. Extra drives lie below the root and go with it.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::filesystem::path TestProgram::hostDrive(char letter) const {
    // A name no DOS listing of drive C shows.
    return root_ / (std::string(".drive-") + letter);
}

std::filesystem::path TestProgram::startDir() const {
    return hostOf(root_, startDirDos_);
}

void TestProgram::writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(startDir() / name, std::ios::binary);
    out << bytes;
}

std::string TestProgram::readFile(const std::string& name) const {
    // A missing file reads as an empty string, just like an empty one; fileExists tells them
    // apart.
    std::ifstream in(startDir() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TestProgram::fileExists(const std::string& name) const {
    return std::filesystem::exists(startDir() / name);
}

void TestProgram::keys(const std::string& script) {
    console_.queue(parseKeyScript(script));
}

// The two exceptions are the normal ways out of a screen that does not return. Exit code -1 marks
// a body that returned by itself, and other exceptions pass through to the test.
RunEnd TestProgram::run(const std::function<void()>& body) {
    try {
        body();
    } catch (const ScriptExhausted&) {
        return RunEnd{true, 0};
    } catch (const ProgramExit& e) {
        return RunEnd{false, e.code};
    }
    return RunEnd{false, -1};
}

namespace {
// co_await needs a coroutine around it, so this small task lets nextKey go through the same input
// loop as the screens.
Task<KeyCode> oneKey(Screen& s) {
    co_return co_await s.nextKey();
}
}  // namespace

KeyCode TestProgram::nextKey() {
    return await(oneKey(screen()));
}

RunEnd TestProgram::runProgram() {
    return run([&] { runScreens(program_->screen, startup(*program_)); });
}

std::string TestProgram::row(int r, int page) const {
    // Page -1 is passed on as it is; text() turns it into the visible page.
    return cp437ToUtf8(text(r, 1, 80, page));
}

std::string TestProgram::text(int r, int c, int len, int page) const {
    const Screen& s = program_->screen;
    return s.readText(page < 0 ? s.visiblePage() : page, r, c, len);
}

uint8_t TestProgram::attr(int r, int c, int page) const {
    const Screen& s = program_->screen;
    return s.getCell(page < 0 ? s.visiblePage() : page, r, c).attr;
}

uint8_t TestProgram::ch(int r, int c, int page) const {
    const Screen& s = program_->screen;
    return s.getCell(page < 0 ? s.visiblePage() : page, r, c).ch;
}

std::string TestProgram::takeTones() {
    std::string out;
    for (Tone t : console_.tones()) {
        if (!out.empty()) out += ' ';
        out += toneName(t);
    }
    // Clearing here is what makes the next call return only newer tones.
    console_.clearTones();
    return out;
}

std::string replay(const std::filesystem::path& dir, const std::string& script,
                   const std::vector<std::string>& args) {
    std::vector<std::string> all = args;
    // The "-" goes after the caller's options; the script itself is handed to runReplay as text.
    all.push_back("-");
    ReplayOptions options = parseReplayArgs(all);
    std::ostringstream out, err;
    int code = runReplay(options, script, dir, "", out, err);
    // A failure comes back as text such as "exit 2: ..." in place of the screen output, so a test
    // that prints the result shows the reason.
    if (code != 0) return "exit " + std::to_string(code) + ": " + err.str();
    return out.str();
}

}  // namespace kestra::test
