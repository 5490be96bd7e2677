/*
 * Runs a throwaway CUPS scheduler as a child process and lets a test drive it through CUPS's tools
 * and libcups. The constructor makes a private directory, points the environment at it, writes the
 * configuration and starts cupsd; if that fails, failure_ holds the reason and pid_ is -1. The
 * queue methods and runTool go through run(), whose child finds the scheduler by the inherited
 * CUPS_SERVER, while jobs() connects to the socket directly. The destructor ends the process
 * first, then restores the environment and removes the directory the process was using.
 */
#include "models/print/tests/cupsd/private_cupsd.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace kestra::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Where Debian puts the scheduler, its admin tool and its helper programs.
const char* const CupsdCandidates[] = {"/usr/sbin/cupsd", "/usr/local/sbin/cupsd"};
const char* const LpadminCandidates[] = {"/usr/sbin/lpadmin", "/usr/local/sbin/lpadmin"};
const char* const ServerBinCandidates[] = {"/usr/lib/cups", "/usr/libexec/cups",
                                           "/usr/local/lib/cups"};
// cups-filters' driver for a printer that takes PDF.
const char* const GenericPdfDriverCandidates[] = {
    "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd",
    "/usr/share/ppd/cups-filters/Generic-PDF_Printer-PDF.ppd",
    "/usr/share/cups/model/Generic-PDF_Printer-PDF.ppd"};

// The time-out message in start() spells out these 15 seconds, so the two have to change together.
constexpr auto StartTimeout = 15s;
constexpr auto StopTimeout = 5s;
constexpr auto PollInterval = 20ms;

// The backend name of the queues' devices: "kestrafile:/path/of/output".
constexpr const char* BackendScheme = "kestrafile";

// Candidates are tried in order, so an earlier path wins when several exist. The result is an
// empty string when none does.
std::string firstExisting(const char* const* begin, const char* const* end) {
    for (auto it = begin; it != end; ++it)
        if (fs::exists(*it)) return *it;
    return {};
}

template <size_t N>
std::string firstExisting(const char* const (&candidates)[N]) {
    return firstExisting(candidates, candidates + N);
}

// A file that cannot be opened yields an empty string, so a message can be built from a log that
// was not written yet.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Connecting, rather than looking for the socket's file, tells whether somebody is listening: the
// file exists from bind() on, but a connection succeeds only after listen().
bool socketAccepts(const fs::path& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return ok;
}

// The returned pointers refer to the strings in `args`, so that vector must stay alive and
// unchanged until exec. The null at the end is the terminator that execv and execve look for.
std::vector<char*> argvOf(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

PrivateCupsd::PrivateCupsd() {
    std::random_device rd;
    // create_directory returns false for a directory that already exists, so a name taken by
    // another run leads to a new random number instead of a shared directory. Other errors throw.
    do {
        dir_ = fs::temp_directory_path() / ("kestra-cupsd-" + std::to_string(rd()));
    } while (!fs::create_directory(dir_));
    // The filters of a queue with a driver run as the scheduler's own user
    // (lp), which must reach them, the spool and the temporary files: the
    // directory may be passed through, but not listed, and the socket has
    // a directory of its own that only this user may enter, so the open
    // policy reaches nobody else.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directory(dir_ / "socket");
    fs::permissions(dir_ / "socket", fs::perms::owner_all);
    socket_ = dir_ / "socket" / "cups.sock";

    setEnv("CUPS_SERVER", socket_.c_str());
    setEnv("CUPS_SERVERROOT", (dir_ / "client").c_str());
    setEnv("HOME", (dir_ / "home").c_str());
    setEnv("LPDEST", nullptr);
    setEnv("PRINTER", nullptr);

    if (firstExisting(CupsdCandidates).empty()) {
        missing_ = true;
        failure_ = "cupsd is not installed (package cups-daemon)";
        return;
    }
    writeConfiguration();
    start();
}

PrivateCupsd::~PrivateCupsd() {
    stop();
    // Going backwards matters if a name was set twice: with saved values A and then B, B is put
    // back first and A, the oldest, last.
    for (auto it = savedEnv_.rbegin(); it != savedEnv_.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void PrivateCupsd::setEnv(const char* name, const char* value) {
    // getenv returns a pointer into the environment that setenv may invalidate, so the old value
    // is copied before the change. An unset variable is saved as nullopt, which keeps it apart
    // from one that is set but empty.
    const char* old = std::getenv(name);
    savedEnv_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

void PrivateCupsd::writeConfiguration() {
    for (const char* sub : {"conf", "client", "home", "spool", "cache", "state", "tmp", "log",
                            "bin/backend", "bin/daemon"}) {
        fs::create_directories(dir_ / sub);
    }
    // The filters write their temporary files here as the scheduler's user.
    if (const group* lp = ::getgrnam("lp")) {
        if (::chown((dir_ / "tmp").c_str(), ::geteuid(), lp->gr_gid) == 0)
            fs::permissions(dir_ / "tmp",
                            fs::perms::owner_all | fs::perms::group_all | fs::perms::sticky_bit);
    }

    // The scheduler's helper programs, filters and IPP backend are the
    // installed ones; only the file backend is the test's own.
    const std::string serverBin = firstExisting(ServerBinCandidates);
    fs::create_symlink(fs::path(serverBin) / "daemon" / "cups-exec", dir_ / "bin/daemon/cups-exec");
    fs::create_directory_symlink(fs::path(serverBin) / "filter", dir_ / "bin/filter");
    fs::create_symlink(fs::path(serverBin) / "backend" / "ipp", dir_ / "bin/backend/ipp");
    // The scheduler picks a backend by the scheme of the device URI, so the script's file name
    // must equal what addRawQueue and addPdfQueue put before the colon.
    const fs::path backend = dir_ / "bin/backend" / BackendScheme;
    // A backend called without arguments is being asked to list devices, and this one lists none.
    // Otherwise the first argument is the job id and the sixth, if given, the file to print;
    // without it the data comes on standard input. For DEVICE_URI kestrafile:/tmp/q.out and job 7,
    // the data goes to /tmp/q.out and a copy to /tmp/q.out.job7.
    std::ofstream(backend)
        << "#!/bin/sh\n"
           "# Stands in for a printer: each job goes to the file the device\n"
           "# URI names, byte for byte.\n"
           "[ $# -eq 0 ] && exit 0\n"
           "out=\"${DEVICE_URI#"
        << BackendScheme
        << ":}\"\n"
           "if [ $# -ge 6 ]; then cat \"$6\" > \"$out\"; else cat > \"$out\"; fi\n"
           "# Each job is also kept on its own, under its job id (not when\n"
           "# the printer is a FIFO a test reads).\n"
           "[ -f \"$out\" ] && cp \"$out\" \"$out.job$1\"\n"
           "exit 0\n";
    // Not writable by group or others, so the scheduler runs it as the
    // owner without complaint.
    fs::permissions(backend, fs::perms::owner_all);

    const group* g = ::getgrgid(::getegid());
    const std::string systemGroup = g ? g->gr_name : "root";
    std::ofstream(dir_ / "conf/cups-files.conf")
        << "ServerRoot " << (dir_ / "conf").string() << "\n"
        << "ServerBin " << (dir_ / "bin").string() << "\n"
        << "RequestRoot " << (dir_ / "spool").string() << "\n"
        << "CacheDir " << (dir_ / "cache").string() << "\n"
        << "StateDir " << (dir_ / "state").string() << "\n"
        << "TempDir " << (dir_ / "tmp").string() << "\n"
        << "ErrorLog " << (dir_ / "log/error_log").string() << "\n"
        << "AccessLog " << (dir_ / "log/access_log").string() << "\n"
        << "PageLog " << (dir_ / "log/page_log").string() << "\n"
        << "Printcap " << (dir_ / "state/printcap").string() << "\n"
        << "SystemGroup " << systemGroup << "\n";
    // The socket is the only way in.
    std::ofstream(dir_ / "conf/cupsd.conf") << "LogLevel debug\n"
                                               "Listen "
                                            << socket_.string()
                                            << "\n"
                                               "Browsing No\n"
                                               "WebInterface No\n"
                                               "DefaultAuthType None\n"
                                               "<Location />\n"
                                               "Order allow,deny\n"
                                               "Allow localhost\n"
                                               "</Location>\n"
                                               "<Policy default>\n"
                                               "<Limit All>\n"
                                               "Order deny,allow\n"
                                               "</Limit>\n"
                                               "</Policy>\n";
}

// On return either pid_ is the child and its socket has accepted a connection, or pid_ is -1 and
// failure_ says what happened.
void PrivateCupsd::start() {
    const std::string cupsd = firstExisting(CupsdCandidates);
    // -f keeps cupsd in the foreground; if it went into the background, the forked process would
    // end and pid_ would no longer name the scheduler.
    const std::vector<std::string> args = {cupsd, "-f",
                                           "-c",  (dir_ / "conf/cupsd.conf").string(),
                                           "-s",  (dir_ / "conf/cups-files.conf").string()};
    // A bus address that leads nowhere keeps it off the machine's D-Bus
    // (no colour profiles registered for the test's queues).
    const std::vector<std::string> env = {
        "PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LANG=C", "HOME=" + (dir_ / "home").string(),
        "TMPDIR=" + (dir_ / "tmp").string(),
        "DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + (dir_ / "no-bus").string()};
    const std::string outFile = (dir_ / "log/cupsd.out").string();
    std::vector<char*> argv = argvOf(args);
    std::vector<char*> envp = argvOf(env);

    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid == 0) {
        // Ends with the test process, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The death signal covers a parent that dies after prctl. If it died earlier, the child
        // already has another parent, and this check ends it.
        if (::getppid() != parent) ::_exit(127);
        int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        int in = ::open("/dev/null", O_RDONLY);
        if (in >= 0) ::dup2(in, 0);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (pid < 0) {
        failure_ = "cannot start cupsd: " + std::string(std::strerror(errno));
        return;
    }
    pid_ = pid;

    const auto deadline = std::chrono::steady_clock::now() + StartTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // A match also reaps the child, so pid_ is cleared: stop() must not signal a number the
        // system may hand to another process.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            failure_ =
                "cupsd ended at start-up: " + readAll(outFile) + readAll(dir_ / "log/error_log");
            return;
        }
        if (socketAccepts(socket_)) return;
        std::this_thread::sleep_for(PollInterval);
    }
    stop();
    failure_ = "cupsd did not open its socket within 15 s: " + readAll(dir_ / "log/error_log");
}

void PrivateCupsd::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + StopTimeout;
    int status = 0;
    // waitpid gives 0 while the child runs; its pid or -1 ends the loop. After SIGKILL a blocking
    // wait collects the child, so no zombie remains.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(PollInterval);
    }
    pid_ = -1;
}

// Returns the tool's exit status, or -1 when the pipe, fork or wait failed or a signal ended the
// tool; 127 also stands for a program that could not be executed. Text is appended to `output`.
// args[0] must be a path, as execv does not search PATH.
int PrivateCupsd::run(const std::vector<std::string>& args, std::string& output) const {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    std::vector<char*> argv = argvOf(args);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::dup2(fds[1], 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent has closed its write end, without which read would not report end of file.
    // Reading to the end before waitpid keeps a tool that prints more than the pipe holds from
    // blocking for ever.
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string PrivateCupsd::addQueue(const std::string& name, const std::vector<std::string>& how,
                                   bool makeDefault) {
    const std::string lpadmin = firstExisting(LpadminCandidates);
    if (lpadmin.empty()) return "lpadmin is not installed (package cups-client)";
    std::string out;
    std::vector<std::string> args = {lpadmin, "-p", name};
    args.insert(args.end(), how.begin(), how.end());
    // lpadmin reads -E by position: after -p it enables the queue and lets it accept jobs, before
    // -p it asks for encryption.
    args.push_back("-E");
    if (run(args, out) != 0) return "lpadmin: " + out;
    if (makeDefault && run({lpadmin, "-d", name}, out) != 0) return "lpadmin -d: " + out;
    return {};
}

std::string PrivateCupsd::addRawQueue(const std::string& name, const fs::path& output,
                                      bool makeDefault) {
    return addQueue(name, {"-v", std::string(BackendScheme) + ":" + output.string(), "-m", "raw"},
                    makeDefault);
}

std::string PrivateCupsd::addPdfQueue(const std::string& name, const fs::path& output,
                                      bool makeDefault) {
    const std::string ppd = firstExisting(GenericPdfDriverCandidates);
    if (ppd.empty())
        return "cups-filters' Generic-PDF_Printer-PDF.ppd is not installed (package cups-filters)";
    return addQueue(name, {"-v", std::string(BackendScheme) + ":" + output.string(), "-P", ppd},
                    makeDefault);
}

std::string PrivateCupsd::addIppQueue(const std::string& name, const std::string& printerUri,
                                      const std::string& model, bool makeDefault) {
    return addQueue(name, {"-v", printerUri, "-m", model}, makeDefault);
}

std::string PrivateCupsd::runTool(const std::string& tool, const std::vector<std::string>& args) {
    std::string program;
    for (const char* dir : {"/usr/sbin/", "/usr/local/sbin/"})
        if (program.empty() && fs::exists(dir + tool)) program = dir + tool;
    if (program.empty()) return tool + " is not installed (package cups-client)";
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out;
    return run(argv, out) == 0 ? "" : tool + ": " + out;
}

std::vector<PrivateCupsd::Job> PrivateCupsd::jobs(const std::string& queue) const {
    std::vector<Job> result;
    // A host that starts with a slash is taken as a domain socket, so the port has no effect.
    // Connecting gives up after 5000 ms.
    http_t* http = httpConnect2(socket_.c_str(), ippPort(), nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    if (!http) return result;
    cups_job_t* list = nullptr;
    // The 0 asks for the jobs of every user, and CUPS_WHICHJOBS_ALL includes finished ones, which
    // waitForJobs has to see. An error gives -1, so the loop adds nothing.
    int count = cupsGetJobs2(http, &list, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) {
        // The title is copied because cupsFreeJobs releases the original. A cancelled or aborted
        // job does not count as completed, so waitForJobs goes on waiting while one is listed.
        result.push_back({list[i].id, list[i].title ? list[i].title : "",
                          list[i].state == IPP_JSTATE_COMPLETED});
    }
    cupsFreeJobs(count, list);
    httpClose(http);
    return result;
}

std::optional<std::vector<PrivateCupsd::Job>> PrivateCupsd::waitForJobs(const std::string& queue,
                                                                        size_t count,
                                                                        int timeoutMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::vector<Job> list = jobs(queue);
        // `count` is a minimum, which keeps a job not yet listed from being missed. With count 2,
        // one completed job is too few, and two jobs of which one is still printing give true,
        // then false.
        bool done = list.size() >= count;
        for (const Job& j : list) done = done && j.completed;
        if (done) return list;
        // The deadline is checked after the jobs were looked at, so even a time-out of 0 asks the
        // scheduler once.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(PollInterval);
    }
}

std::string PrivateCupsd::log() const {
    return readAll(dir_ / "log/error_log");
}

}  // namespace kestra::test
