/*
 * Brings up a network printer on the loopback from three child processes: a D-Bus daemon, an
 * avahi-daemon that uses this bus, and ippeveprinter, which needs both. The constructor starts
 * them in that order and stops at the first that fails. Each start step writes what its program
 * needs, spawns it, records the pid in children_ and polls until the program is ready. failure_
 * carries both the reason and the state, since the printer counts as running while it is empty.
 * The destructor ends the children in reverse, so no program loses a service it still uses.
 */
#include "models/print/tests/cupsd/private_ipp_printer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <thread>

namespace kestra::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto StartTimeout = 15s;
constexpr auto StopTimeout = 5s;
constexpr auto PollInterval = 20ms;
// The ports tried for the printer.
constexpr int FirstPort = 20000;
// The highest port tried is 39999, as the remainder is at most 19999 and is added to 20000.
constexpr int PortRange = 20000;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A refused connection means that no one listens on the port. freePort takes this as free, and
// startPrinter later uses the opposite answer as the sign that the printer is up.
bool acceptsOn(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// A loopback port nobody listens on now.
int freePort() {
    std::random_device rd;
    // Fifty occupied ports in a row give 0, which startPrinter reports as a failure.
    for (int tries = 0; tries < 50; ++tries) {
        const int port = FirstPort + static_cast<int>(rd() % PortRange);
        if (!acceptsOn(port)) return port;
    }
    return 0;
}

// Runs `argv` as a child that ends with the test process, its output in
// `log`, after `prepare` ran in the child (false: the child gives up).
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const fs::path& log, const std::function<bool()>& prepare = {}) {
    // The pointer arrays are built before the fork and refer to the strings of the caller's
    // vectors, which live until spawn returns. `env` becomes the child's whole environment, and
    // args[0] must be a path because execve does not search PATH.
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal will come; the changed
        // parent pid shows it.
        if (::getppid() != parent) ::_exit(127);
        int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0) ::dup2(in, 0);
        // `prepare` runs after the output was redirected and just before exec, so what it changes
        // affects the child alone. Exit status 126 marks its failure, 127 a failed exec.
        if (prepare && !prepare()) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // A negative value means that fork failed; callers check for it before they record the pid.
    return pid;
}

bool exited(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

// Waits until `ready` or the child ends; false when it ended or the time
// ran out.
bool waitUntil(pid_t pid, const std::function<bool()>& ready) {
    const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Readiness is asked before the child's end, and a child that ended returns false at once
        // instead of using up the 15 seconds.
        if (ready()) return true;
        if (exited(pid)) return false;
        std::this_thread::sleep_for(PollInterval);
    }
    return false;
}

void stopChild(pid_t pid) {
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + StopTimeout;
    int status = 0;
    // The loop runs while waitpid reports 0, that is, while the child is alive. After 5 seconds
    // SIGKILL follows, and the blocking wait then collects the child.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return;
        }
        std::this_thread::sleep_for(PollInterval);
    }
}

std::string firstExisting(std::initializer_list<const char*> candidates) {
    for (const char* c : candidates)
        if (fs::exists(c)) return c;
    return {};
}

}  // namespace

// Everything goes into a subdirectory of its own, apart from the other files in `dir`. It has to
// exist before startBus writes its configuration there.
PrivateIppPrinter::PrivateIppPrinter(const fs::path& dir, const std::string& formats)
    : dir_(dir / "ipp-printer") {
    fs::create_directories(dir_ / "spool");
    // Creating the mount namespace and mounting over /run in startAvahi take root's privileges, so
    // other users get a reason here before anything is spawned.
    if (::geteuid() != 0) {
        failure_ = "not root: no DNS-SD daemon of the test's own can run, so ippeveprinter cannot";
        return;
    }
    if (startBus() && startAvahi()) startPrinter(formats);
}

PrivateIppPrinter::~PrivateIppPrinter() {
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) stopChild(*it);
}

std::string PrivateIppPrinter::uri() const {
    return "ipp://localhost:" + std::to_string(port_) + "/ipp/print";
}

bool PrivateIppPrinter::startBus() {
    const std::string daemon = firstExisting({"/usr/bin/dbus-daemon", "/bin/dbus-daemon"});
    if (daemon.empty()) {
        failure_ = "dbus-daemon is not installed (package dbus-daemon): no DNS-SD daemon can run";
        return false;
    }
    // startAvahi and startPrinter build their DBUS_SYSTEM_BUS_ADDRESS from this same path, so it
    // has to change in all three places.
    const fs::path socket = dir_ / "bus";
    std::ofstream(dir_ / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>system</type>\n"
           "  <listen>unix:path="
        << socket.string()
        << "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow user=\"root\"/>\n"
           "    <allow own=\"*\"/>\n"
           "    <allow send_destination=\"*\"/>\n"
           "    <allow receive_sender=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
    // --nofork keeps the daemon in the process that was spawned; otherwise the recorded pid would
    // end and the destructor could not stop the daemon.
    const pid_t pid =
        spawn({daemon, "--config-file=" + (dir_ / "bus.conf").string(), "--nofork", "--nopidfile"},
              {"PATH=/usr/bin:/bin"}, dir_ / "bus.log");
    if (pid < 0) {
        failure_ = "cannot start dbus-daemon";
        return false;
    }
    // The pid is recorded before the wait, so a daemon that runs but does not become ready is
    // still stopped by the destructor.
    children_.push_back(pid);
    if (!waitUntil(pid, [&] { return fs::exists(socket); })) {
        failure_ = "dbus-daemon did not start: " + readAll(dir_ / "bus.log");
        return false;
    }
    return true;
}

bool PrivateIppPrinter::startAvahi() {
    const std::string daemon = firstExisting({"/usr/sbin/avahi-daemon"});
    if (daemon.empty()) {
        failure_ = "avahi-daemon is not installed (package avahi-daemon): no DNS-SD daemon can run";
        return false;
    }
    // The loopback only: nothing is announced on the machine's network.
    std::ofstream(dir_ / "avahi-daemon.conf") << "[server]\n"
                                                 "use-ipv4=yes\n"
                                                 "use-ipv6=no\n"
                                                 "allow-interfaces=lo\n"
                                                 "enable-dbus=yes\n"
                                                 "[wide-area]\n"
                                                 "enable-wide-area=no\n"
                                                 "[publish]\n"
                                                 "publish-addresses=no\n"
                                                 "publish-hinfo=no\n"
                                                 "publish-workstation=no\n"
                                                 "[reflector]\n"
                                                 "enable-reflector=no\n";
    // Its pid file and socket go on a /run of its own.
    auto privateRun = [] {
        // The order matters: first a mount namespace for this child, then private propagation,
        // then the tmpfs. Without the second step the new /run could spread to the machine's
        // namespace where mounts are shared.
        return ::unshare(CLONE_NEWNS) == 0 &&
               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("none", "/run", "tmpfs", 0, "mode=0755") == 0;
    };
    const pid_t pid = spawn({daemon, "--no-drop-root", "--no-chroot", "--no-rlimits", "-f",
                             (dir_ / "avahi-daemon.conf").string()},
                            {"PATH=/usr/sbin:/usr/bin:/sbin:/bin",
                             "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (dir_ / "bus").string()},
                            dir_ / "avahi.log", privateRun);
    if (pid < 0) {
        failure_ = "cannot start avahi-daemon";
        return false;
    }
    children_.push_back(pid);
    // The daemon's own log line is the sign of readiness. Should its wording differ, the wait
    // would run into the time-out although the daemon works.
    if (!waitUntil(pid, [&] {
            return readAll(dir_ / "avahi.log").find("Server startup complete") != std::string::npos;
        })) {
        failure_ = "avahi-daemon did not start: " + readAll(dir_ / "avahi.log");
        return false;
    }
    return true;
}

bool PrivateIppPrinter::startPrinter(const std::string& formats) {
    const std::string printer =
        firstExisting({"/usr/sbin/ippeveprinter", "/usr/bin/ippeveprinter"});
    if (printer.empty()) {
        failure_ = "ippeveprinter is not installed (package cups-ipp-utils)";
        return false;
    }
    port_ = freePort();
    if (port_ == 0) {
        failure_ = "no free port on the loopback for ippeveprinter";
        return false;
    }
    // -n localhost matches the host in uri(), and -k keeps received documents in the spool
    // directory, where documents() looks for them. Without -k they would be deleted after
    // printing.
    const pid_t pid = spawn({printer, "-p", std::to_string(port_), "-n", "localhost", "-d",
                             (dir_ / "spool").string(), "-k", "-f", formats, "kestra-ipp-test"},
                            {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "HOME=" + dir_.string(),
                             "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (dir_ / "bus").string()},
                            dir_ / "printer.log");
    if (pid < 0) {
        failure_ = "cannot start ippeveprinter";
        return false;
    }
    children_.push_back(pid);
    if (!waitUntil(pid, [&] { return acceptsOn(port_); })) {
        failure_ = "ippeveprinter did not start: " + readAll(dir_ / "printer.log");
        return false;
    }
    return true;
}

std::vector<fs::path> PrivateIppPrinter::documents() const {
    std::vector<fs::path> found;
    std::error_code ec;
    // With the error code, a spool directory that cannot be opened gives an empty list instead of
    // an exception.
    for (const auto& e : fs::recursive_directory_iterator(dir_ / "spool", ec))
        if (e.is_regular_file()) found.push_back(e.path());
    // Directory iteration has no defined order, so sorting by path makes the result repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

std::string PrivateIppPrinter::log() const {
    return readAll(dir_ / "printer.log") + readAll(dir_ / "avahi.log");
}

}  // namespace kestra::test
