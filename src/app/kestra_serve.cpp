// kestra-serve: a forms directory in a web browser. Each master is shown as
// the page it is, with an input over each field; a filled copy is saved,
// printed or previewed with the rules, the files and the printer of the
// program; a JSON API serves programs beside the pages. `kestra-serve
// --help` tells how.
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "models/preview/pdf_renderer.h"
#include "platform/dos/dos.h"
#include "serve/copy_printer.h"
#include "serve/forms_directory.h"
#include "serve/forms_site.h"
#include "serve/http_server.h"
#include "serve/security.h"

namespace {

constexpr const char* DefaultListen = "127.0.0.1:8631";
constexpr int ExitCannotStart = 1;
// A token shorter than this is too easy to guess.
constexpr size_t MinTokenLength = 16;
constexpr size_t MaxTokenFileBytes = 4096;
// Requests in flight at a SIGTERM or SIGINT get this long to finish.
constexpr int StopGraceMs = 30000;

const kestra::cli::ProgramText Text{
    "kestra-serve", "kestra-serve [--listen ADDR:PORT] [--token-file FILE] [DIR]\n",
    "Serves the forms of DIR (default: the current directory) to web browsers\n"
    "and programs: / lists the masters (.FM_) and the filled copies (.FMS); a\n"
    "master's page shows the form with an input over each field and saves a new\n"
    "copy (numbered as kestra-fill numbers them, never replacing a file), prints\n"
    "it on the printer KS.INI in DIR names, or previews it as a PDF. The values\n"
    "are typed in by kestra-fill's rules. /api/forms and\n"
    "/api/forms/NAME.FM_/copies are the JSON API (see man kestra-serve).\n"
    "\n"
    "  --listen ADDR:PORT  the numeric address and port to listen on (default\n"
    "                      127.0.0.1:8631; port 0 picks a free one)\n"
    "  --token-file FILE   every request must bring the token in FILE, as\n"
    "                      \"Authorization: Bearer TOKEN\" or, in a browser, by\n"
    "                      opening /?token=TOKEN once (it is kept in a cookie)\n"
    "  --help, --version\n"
    "\n"
    "On an address other than a loopback one a token is always needed: without\n"
    "--token-file one is made up and printed at start-up. Printing goes where\n"
    "kestra prints: the file or device KESTRA_LPT1 names (a .pdf: its pages),\n"
    "else CUPS. SIGTERM or SIGINT stops the server once the requests in flight\n"
    "are done. Exit status: 0 stopped, 1 cannot start, 2 bad command line.\n"};

struct Options {
    std::string listen = DefaultListen;
    std::optional<std::string> tokenFile;
    std::string dir = ".";
};

// The options, or the exit status of a refused command line.
std::optional<Options> parse(const std::vector<std::string>& args, int& status) {
    Options o;
    bool haveDir = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> attached;
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            attached = arg.substr(arg.find('=') + 1);
            arg.erase(arg.find('='));
        }
        const auto value = [&]() -> std::optional<std::string> {
            if (attached) return attached;
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == "--listen" || arg == "--token-file") {
            const std::optional<std::string> v = value();
            if (!v) {
                status = kestra::cli::refuse(Text, arg + " wants a value");
                return std::nullopt;
            }
            (arg == "--listen" ? o.listen : o.tokenFile.emplace()) = *v;
        } else if (arg.size() > 1 && arg[0] == '-') {
            status = kestra::cli::refuse(Text, "unknown option " + arg);
            return std::nullopt;
        } else if (haveDir) {
            status = kestra::cli::refuse(Text, "one directory, please");
            return std::nullopt;
        } else {
            o.dir = arg;
            haveDir = true;
        }
    }
    return o;
}

// The token of a token file: its first line, without blanks around it.
std::optional<std::string> readToken(const std::string& file) {
    std::vector<uint8_t> bytes;
    try {
        bytes = kestra::readHostFile(file, MaxTokenFileBytes);
    } catch (const kestra::DosError& e) {
        std::cerr << "kestra-serve: " << file << ": " << e.detail << "\n";
        return std::nullopt;
    }
    std::string token(bytes.begin(), bytes.end());
    token = token.substr(0, token.find_first_of("\r\n"));
    const size_t first = token.find_first_not_of(" \t");
    token = first == std::string::npos ? "" : token.substr(first);
    token.erase(token.find_last_not_of(" \t") + 1);
    for (char c : token) {
        if (c < '!' || c > '~') {
            std::cerr << "kestra-serve: " << file
                      << ": the token is printable ASCII without blanks\n";
            return std::nullopt;
        }
    }
    if (token.size() < MinTokenLength) {
        std::cerr << "kestra-serve: " << file << ": the token has fewer than " << MinTokenLength
                  << " characters\n";
        return std::nullopt;
    }
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        std::cerr << "kestra-serve: warning: " << file
                  << " can be read by others than its owner (chmod 600 it)\n";
    return token;
}

// The forms of `path`, or nothing (said on standard error).
std::unique_ptr<kestra::FormsDirectory> openForms(const std::string& path) {
    try {
        return std::make_unique<kestra::FormsDirectory>(path);
    } catch (const kestra::FormsError& e) {
        std::cerr << "kestra-serve: " << e.what() << "\n";
        return nullptr;
    }
}

// The site's options: the token of --token-file, else one made up where
// the address is not a loopback one; nothing where the file's is refused.
std::optional<kestra::SiteOptions> siteOptions(const Options& o,
                                               const kestra::ListenAddress& where) {
    kestra::SiteOptions site;
    site.version = KESTRA_VERSION;
    if (o.tokenFile) {
        const std::optional<std::string> token = readToken(*o.tokenFile);
        if (!token) return std::nullopt;
        site.token = *token;
    } else if (!where.isLoopback()) {
        site.token = kestra::randomToken();
    }
    site.loopbackOnly = where.isLoopback() && site.token.empty();
    return site;
}

// The printer of the copies: where KESTRA_LPT1 says, else CUPS; nothing
// where previews cannot be made (said on standard error).
std::unique_ptr<kestra::CopyPrinter> makePrinter() {
    try {
        const char* lpt = std::getenv("KESTRA_LPT1");
        return std::make_unique<kestra::CopyPrinter>(lpt != nullptr ? lpt : "",
                                                     kestra::PreviewFonts::load());
    } catch (const kestra::PreviewError& e) {
        std::cerr << "kestra-serve: no previews: " << e.what() << "\n";
        return nullptr;
    }
}

// The signals that stop the server, taken by this thread alone (the
// connections' threads inherit the mask); a client that goes away while
// being answered is no signal.
sigset_t blockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return stopSignals;
}

// The server of `forms` listening at `where`, or nothing (said on
// standard error).
std::unique_ptr<kestra::HttpServer> startServer(const kestra::ListenAddress& where,
                                                kestra::FormsSite& forms) {
    try {
        return std::make_unique<kestra::HttpServer>(
            where, kestra::HttpLimits{},
            [&forms](const kestra::HttpRequest& r) { return forms.handle(r); });
    } catch (const kestra::HttpError& e) {
        std::cerr << "kestra-serve: " << e.what() << "\n";
        return nullptr;
    }
}

// Where the forms are served and printed, and a token made up for this
// run with the address that brings it to a browser.
void announce(const kestra::FormsDirectory& dir, const kestra::ListenAddress& where,
              const kestra::CopyPrinter& printer, const std::string& madeToken) {
    std::cout << "kestra-serve: serving " << dir.path().string() << " at " << where.url()
              << "/ (printing to " << printer.destination() << ")\n";
    if (!madeToken.empty())
        std::cout << "kestra-serve: the token of this run: " << madeToken << "\n"
                  << "kestra-serve: open " << where.url() << "/?token=" << madeToken << "\n";
    std::cout << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (std::optional<int> code = kestra::cli::sharedOptions(Text, args)) return *code;
    int status = 0;
    const std::optional<Options> o = parse(args, status);
    if (!o) return status;

    kestra::ListenAddress where;
    try {
        where = kestra::ListenAddress::parse(o->listen);
    } catch (const kestra::HttpError& e) {
        return kestra::cli::refuse(Text, std::string("--listen: ") + e.what());
    }
    if (::geteuid() == 0)
        std::cerr << "kestra-serve: warning: running as root: every copy is written and every job "
                     "sent as root; run it as the user who owns the forms\n";

    const std::unique_ptr<kestra::FormsDirectory> dir = openForms(o->dir);
    if (!dir) return ExitCannotStart;
    const std::optional<kestra::SiteOptions> site = siteOptions(*o, where);
    if (!site) return ExitCannotStart;
    const bool madeToken = !o->tokenFile && !where.isLoopback();
    const std::unique_ptr<kestra::CopyPrinter> printer = makePrinter();
    if (!printer) return ExitCannotStart;
    kestra::FormsSite forms(*dir, *printer, *site);
    const sigset_t stopSignals = blockStopSignals();
    const std::unique_ptr<kestra::HttpServer> server = startServer(where, forms);
    if (!server) return ExitCannotStart;
    where.port = server->port();
    announce(*dir, where, *printer, madeToken ? site->token : "");

    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::cout << "kestra-serve: stopping (" << (signal == SIGTERM ? "SIGTERM" : "SIGINT")
              << "): finishing the requests in flight\n"
              << std::flush;
    server->stop(StopGraceMs);
    return 0;
}
