// The kestra-serve program run for the server's tests.
#include "serve_harness.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kestra::test {

namespace fs = std::filesystem;

namespace {
// Starts kestra-serve as a child process, learns its port from what it prints, and gives tests the
// helpers to send it requests and look at files and commands. The constructor returns once the
// address line has been read, so get and post can use port_ at once. stop ends the child and
// resets pid_, which keeps the destructor from stopping it a second time.
constexpr int StopWaitMs = 20000, PollMs = 10;
}

fs::path sourceDir() {
    const char* dir = std::getenv("KESTRA_SOURCE_DIR");
    if (dir == nullptr) throw std::runtime_error("KESTRA_SOURCE_DIR is not set");
    return dir;
}

fs::path binaryDir() {
    const char* dir = std::getenv("KESTRA_BINARY_DIR");
    if (dir == nullptr) throw std::runtime_error("KESTRA_BINARY_DIR is not set");
    return dir;
}

fs::path scratchDirectory(const std::string& tag) {
    // mkdtemp writes the chosen name over the X's in place, so it needs a string of its own that
    // can be changed.
    std::string pattern = (fs::temp_directory_path() / (tag + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string quote(const std::string& s) {
    std::string q = "'";
    // A quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
    // opens them again: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string run(const std::string& command, int* status) {
    FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) throw std::runtime_error("popen failed");
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    const int rc = ::pclose(p);
    // A command ended by a signal has no exit code and gives -1.
    if (status != nullptr) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

ServeProcess::ServeProcess(const fs::path& dir, const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
    const std::string program = (binaryDir() / "app" / "kestra-serve").string();
    std::vector<std::string> argv{program, "--listen", "127.0.0.1:0"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(dir.string());
    // Everything the child needs is made before the fork.
    std::vector<std::string> environment = env;
    // The caller's variables come first, so a lookup that takes the first match finds them before
    // inherited ones of the same name.
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    std::vector<char*> cargs, cenv;
    // These pointers lead into the strings of argv and environment, so neither vector may change
    // before execve.
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    for (std::string& e : environment) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execve(program.c_str(), cargs.data(), cenv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The line "... at http://127.0.0.1:PORT/ ..." says where it listens.
    char c = 0;
    // Reading one byte at a time stops right at the end of the address line. A child that exits
    // early closes the pipe, which ends the loop too.
    while (::read(out[0], &c, 1) == 1) {
        banner_ += c;
        if (c != '\n') continue;
        const size_t at = banner_.find("http://127.0.0.1:");
        if (at != std::string::npos) {
            port_ = std::atoi(banner_.c_str() + at + 17);
            break;
        }
    }
    // Whatever it prints later is read by nobody: a pipe left to fill
    // would stop it, so the rest goes nowhere.
    std::thread([fd = out[0]] {
        char buffer[256];
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
        ::close(fd);
    }).detach();
    // The port is still 0 when the output ended without an address line.
    if (port_ == 0) throw std::runtime_error("kestra-serve did not start: " + banner_);
}

ServeProcess::~ServeProcess() {
    if (pid_ > 0) stop();
}

int ServeProcess::stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(StopWaitMs);
    // With WNOHANG, waitpid gives 0 while the child still runs, so this polls every PollMs until
    // the time limit.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            // The child had to be killed, so there is no exit status of its own to report.
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

LoopbackReply ServeProcess::get(const std::string& target,
                                const std::vector<std::string>& headers) {
    return loopbackRequest(port_, "GET", target, headers);
}

LoopbackReply ServeProcess::post(const std::string& target, const std::string& contentType,
                                 const std::string& body, const std::vector<std::string>& headers) {
    std::vector<std::string> h{"Content-Type: " + contentType};
    h.insert(h.end(), headers.begin(), headers.end());
    return loopbackRequest(port_, "POST", target, h, body);
}

}  // namespace kestra::test
