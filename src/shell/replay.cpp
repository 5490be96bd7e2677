#include "shell/replay.h"

#include <cctype>
#include <memory>
#include <ostream>
#include <sstream>

#include "platform/printer/printer_port.h"
#include "platform/terminal/headless_console.h"
#include "platform/terminal/key_script.h"
#include "screen/input_loop.h"
#include "screens/files/paths.h"
#include "shell/program.h"
#include "shell/start_file.h"
#include "shell/startup.h"

namespace kestra {

namespace {

// The port without --lpt: bytes go nowhere, but --lpt-error still fails
// (with a code and no detail, as the file port's failure).
class DiscardPrinterPort : public PrinterPort {
  public:
    DiscardPrinterPort(long failAt, int code) : failAt_(failAt), code_(code) {}
    void send(uint8_t) override {
        if (failAt_ >= 0 && sent_ >= failAt_) throw DosError(code_);
        ++sent_;
    }
    void endJob() override {}

  private:
    long failAt_;
    int code_;
    long sent_ = 0;
};

char driveLetter(const std::string& arg) {
    if (arg.size() < 3 || arg[1] != '=' || !std::isalpha(static_cast<unsigned char>(arg[0])))
        throw UsageError("--drive takes L=DIR, L=DIR,ro or L=notready: " + arg);
    return static_cast<char>(std::toupper(static_cast<unsigned char>(arg[0])));
}

std::vector<int> parsePages(const std::string& list) {
    std::vector<int> pages;
    size_t i = 0;
    while (i <= list.size()) {
        size_t comma = list.find(',', i);
        std::string item =
            list.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
        if (item.size() != 1 || item[0] < '0' || item[0] > '3')
            throw UsageError("--pages takes a comma list of 0 to 3: " + list);
        pages.push_back(item[0] - '0');
        if (comma == std::string::npos) break;
        i = comma + 1;
    }
    return pages;
}

}  // namespace

ReplayOptions parseReplayArgs(const std::vector<std::string>& args) {
    ReplayOptions o;
    bool haveScript = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string value;
        bool inlineValue = false;
        if (a.rfind("--", 0) == 0) {
            size_t eq = a.find('=');
            if (eq != std::string::npos && a.rfind("--drive", 0) != 0) {
                value = a.substr(eq + 1);
                a = a.substr(0, eq);
                inlineValue = true;
            } else if (a.rfind("--drive=", 0) == 0) {
                value = a.substr(8);
                a = "--drive";
                inlineValue = true;
            }
        }
        auto takeValue = [&]() {
            if (inlineValue) return value;
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--drive") {
            std::string arg = takeValue();
            char letter = driveLetter(arg);
            std::string rest = arg.substr(2);
            if (rest == "notready") {
                o.drives.mapNotReady(letter);
            } else if (rest.size() > 3 && rest.compare(rest.size() - 3, 3, ",ro") == 0) {
                o.drives.map(letter, rest.substr(0, rest.size() - 3), DriveState::ReadOnly);
            } else {
                o.drives.map(letter, rest);
            }
        } else if (a == "--cd") {
            o.cd = takeValue();
        } else if (a == "--lpt") {
            o.lptFile = takeValue();
        } else if (a == "--lpt-error") {
            std::string arg = takeValue();
            size_t at = arg.find('@');
            try {
                if (at == std::string::npos) throw std::invalid_argument("no @");
                size_t used = 0;
                o.lptErrorCode = std::stoi(arg.substr(0, at), &used);
                if (used != at) throw std::invalid_argument("code");
                std::string n = arg.substr(at + 1);
                o.lptFailAt = std::stol(n, &used);
                if (used != n.size() || o.lptFailAt < 0) throw std::invalid_argument("count");
            } catch (const std::exception&) {
                throw UsageError("--lpt-error takes CODE@N: " + arg);
            }
            if (o.lptErrorCode != ErrorCodes::PrinterTimeout &&
                o.lptErrorCode != ErrorCodes::DeviceFault &&
                o.lptErrorCode != ErrorCodes::OutOfPaper)
                throw UsageError("--lpt-error CODE is 24, 25 or 27: " + arg);
        } else if (a == "--open") {
            o.openFile = takeValue();
        } else if (a == "--mono") {
            o.mono = true;
        } else if (a == "--pages") {
            o.dump.pages = parsePages(takeValue());
        } else if (a == "--attrs") {
            o.dump.attrs = true;
        } else if (a == "-" || a.rfind("-", 0) != 0) {
            if (haveScript) throw UsageError("only one SCRIPT: " + a);
            o.scriptPath = a;
            haveScript = true;
        } else {
            throw UsageError("unknown option: " + a);
        }
    }
    if (!haveScript) throw UsageError("no SCRIPT given");
    if (!o.openFile.empty() && !o.cd.empty())
        throw UsageError("--open starts in the form's directory: leave out --cd");
    return o;
}

int runReplay(const ReplayOptions& options, const std::string& script,
              const std::filesystem::path& hostCwd, const std::string& dataDir, std::ostream& out,
              std::ostream& err) {
    std::istringstream in(script);
    return runReplay(options, in, hostCwd, dataDir, out, err);
}

namespace {

// Why the replay cannot start: printed after "kestra-replay: ", exit
// status 2.
struct CannotStart {
    std::string why;
};

// The script is read twice, as it goes each time: once to the end to find
// any bad token before anything runs, then as the program reads its keys.
// Memory stays that of one token however long the script. Gives the
// number of events, with the script back at its start.
size_t checkScript(std::istream& script) {
    size_t events = 0;
    try {
        events = KeyScriptReader(script).validate();
    } catch (const ScriptError& e) {
        throw CannotStart{e.what()};
    }
    script.clear();
    script.seekg(0);
    if (!script) throw CannotStart{"cannot read the script a second time"};
    return events;
}

// --open: the program starts in the form's directory, as kestra FILE does,
// once the file has passed kestra's checks. A relative name is taken from
// the directory the tool runs in.
StartFile fileToOpen(const ReplayOptions& options, const std::filesystem::path& hostCwd) {
    StartFile startFile;
    if (options.openFile.empty()) return startFile;
    const std::filesystem::path file = hostCwd / options.openFile;
    if (const std::string why = checkStartFile(file, startFile); !why.empty())
        throw CannotStart{"--open " + options.openFile + ": " + why};
    return startFile;
}

// The DOS directory the program starts in, and the host directory it is
// when the tool starts in one (without --cd, as the program does).
struct ReplayStart {
    std::string cd;
    StartupDirectory host;
};

ReplayStart startDirectory(const ReplayOptions& options, const DriveMap& drives,
                           const std::filesystem::path& hostCwd, const StartFile& startFile) {
    ReplayStart start;
    if (options.cd.empty()) {
        start.host =
            startupDirectoryOf(drives, startFile.name.empty() ? hostCwd : startFile.directory);
        start.cd = start.host.dos;
        if (start.cd.empty())
            throw CannotStart{"the current directory lies on no mapped drive; use --cd"};
        return start;
    }
    start.cd = dosname::upper(options.cd);
    const std::string& cd = start.cd;
    const DriveMapping* d = (cd.size() >= 2 && cd[1] == ':') ? drives.find(cd[0]) : nullptr;
    if (!d) throw CannotStart{"--cd must lie on a mapped drive: " + options.cd};
    return start;
}

std::unique_ptr<PrinterPort> replayPort(const ReplayOptions& options) {
    if (!options.lptFile.empty())
        return makeFilePrinterPort(options.lptFile, options.lptFailAt, options.lptErrorCode);
    return std::make_unique<DiscardPrinterPort>(options.lptFailAt, options.lptErrorCode);
}

// The DOS layer started in the start directory. No program can start in a
// directory that does not exist. A drive without its disk is another
// matter: the program starts there and meets the drive's failures itself.
std::unique_ptr<DosFileSystem> startDrives(const DriveMap& drives, const ReplayStart& start) {
    std::unique_ptr<DosFileSystem> dos;
    try {
        dos = start.host.dos.empty() ? std::make_unique<DosFileSystem>(drives, start.cd)
                                     : std::make_unique<DosFileSystem>(drives, start.host);
    } catch (const DosError& e) {
        throw CannotStart{"cannot start in " + start.cd + ": " + e.what()};
    }
    try {
        dos->probe(start.cd + separatorFor(start.cd) + ProbeName);
    } catch (const DosError& e) {
        if (e.code != ErrorCodes::FileNotFound && e.code != ErrorCodes::DiskNotReady)
            throw CannotStart{"cannot start in " + start.cd + ": no such directory"};
    }
    return dos;
}

// Runs the program from start-up on the script's keys; gives how the run
// ended, as the dump's last line says it.
std::string runProgram(Program& program, const HeadlessConsole& console) {
    try {
        runScreens(program.screen, startup(program));
    } catch (const ScriptExhausted&) {
        return "== end waiting\n";
    } catch (const ProgramExit& e) {
        std::string end = "== end exit " + std::to_string(e.code);
        if (console.unread() > 0) end += " unread " + std::to_string(console.unread());
        return end + '\n';
    }
    return {};
}

}  // namespace

int runReplay(const ReplayOptions& options, std::istream& script,
              const std::filesystem::path& hostCwd, const std::string& dataDir, std::ostream& out,
              std::ostream& err) {
    size_t events = 0;
    StartFile startFile;
    std::unique_ptr<PrinterPort> port;
    std::unique_ptr<DosFileSystem> dos;
    try {
        events = checkScript(script);
        startFile = fileToOpen(options, hostCwd);
        const DriveMap drives = options.drives.empty() ? DriveMap::hostDefault() : options.drives;
        const ReplayStart start = startDirectory(options, drives, hostCwd, startFile);
        port = replayPort(options);
        dos = startDrives(drives, start);
    } catch (const CannotStart& e) {
        err << "kestra-replay: " << e.why << '\n';
        return 2;
    }
    HeadlessConsole console(options.mono);
    KeyScriptReader reader(script);
    console.stream([&reader] { return reader.next(); }, events);
    Program program(console, *dos, *port);
    program.installedDataDir = dataDir;
    program.openAtStart = startFile.name;
    const std::string end = runProgram(program, console);
    out << dumpScreen(program.screen, console.tones(), options.dump) << end;
    out.flush();
    return 0;
}

}  // namespace kestra
