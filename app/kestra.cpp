// kestra: the program on a real terminal. It works on the directory it is
// started in (seen through drive C, the host root) and takes no arguments.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "platform/data_dir.h"
#include "platform/dos.h"
#include "platform/printer_port.h"
#include "platform/terminal_console.h"
#include "shell/program.h"
#include "shell/recovery.h"
#include "shell/startup.h"

namespace {

void printHelp() {
    std::cout << "Usage: kestra\n"
                 "Design, fill in and print paper forms in the current directory.\n"
                 "Kestra takes no arguments: start it in the directory that holds your forms\n"
                 "(*.FM_ masters, *.FMS filled forms), its settings file KS.INI, the help\n"
                 "file KSHELP.HLP and the printer definitions *.PRT. Alt-H shows help almost\n"
                 "everywhere in the program.\n"
                 "\n"
                 "  --help     show this text and exit\n"
                 "  --version  show the version and exit\n"
                 "\n"
                 "Printer output goes to the file or device named by KESTRA_LPT1, or else\n"
                 "to the CUPS spooler as a raw job (lp -o raw).\n"
                 "kestra-keys shows what your terminal sends for each key.\n";
}

}  // namespace

// Exit status: 0 for --help and --version, 2 for other arguments, 1 when the directory, the drives
// or the terminal cannot be set up, 70 for an unexpected exception. Otherwise it is the code
// carried by ProgramExit, or 0 if startup() simply returns.
int main(int argc, char** argv) {
    if (argc > 1) {
        // An option counts only when it stands alone: "kestra --help x" has argc 3, so it falls
        // through to the usage line and status 2.
        if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
            printHelp();
            return 0;
        }
        if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
            std::cout << "kestra " << KESTRA_VERSION << "\n";
            return 0;
        }
        std::cerr << "usage: kestra [--help | --version]\n";
        return 2;
    }

    // With ec, current_path() reports a failure instead of throwing. That failure and a directory
    // hostToDos() has no path for both leave startDir empty, so one check covers them.
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    kestra::DriveMap drives = kestra::DriveMap::hostDefault();
    std::string startDir = ec ? std::string() : kestra::hostToDos(drives, cwd);
    if (startDir.empty()) {
        std::cerr << "kestra: cannot tell the current directory\n";
        return 1;
    }

    std::unique_ptr<kestra::DosFileSystem> dos;
    try {
        dos = std::make_unique<kestra::DosFileSystem>(drives, startDir);
    } catch (const std::exception& e) {
        std::cerr << "kestra: cannot work in " << cwd.string() << ": " << e.what() << "\n";
        return 1;
    }
    std::unique_ptr<kestra::PrinterPort> port = kestra::makeHostPrinterPort();

    // Declared outside the try so that the console outlives it. It is built after the file system,
    // so a failure there is reported before any console exists.
    std::unique_ptr<kestra::TerminalConsole> console;
    try {
        console = std::make_unique<kestra::TerminalConsole>();
    } catch (const std::exception& e) {
        std::cerr << "kestra: " << e.what() << "\n";
        return 1;
    }

    kestra::Program program(*console, *dos, *port);
    program.installedDataDir = kestra::findDataDir(KESTRA_DATA_DIR);
    kestra::CrashRecovery crashRecovery(program);
    // Registered before startup() so that the whole run is covered. The callbacks get the address
    // of the local crashRecovery, so that object must not be moved or replaced while they can be
    // called.
    console->setCrashSaver(
        {kestra::CrashRecovery::prepare, kestra::CrashRecovery::save, &crashRecovery});
    int code = 0;
    int endSignal = 0;
    // Stays empty when no form was kept, and then no recovery notice is printed.
    std::optional<std::string> recovered;
    try {
        kestra::startup(program);
    } catch (const kestra::ProgramExit& e) {
        code = e.code;
        endSignal = e.signal;
        // Any end but Exit from the menu keeps an open form with changes:
        // a signal (the terminal closed, a kill) or the final error screen.
        if (code != 0) recovered = kestra::saveOpenFormForRecovery(program);
    } catch (const std::exception& e) {
        // The form is saved first, then the console is shut down, and only then are the messages
        // printed, so that they do not land on the program's screen.
        recovered = kestra::saveOpenFormForRecovery(program);
        console->shutdown();
        std::cerr << "kestra: internal error: " << e.what() << "\n";
        if (recovered) std::cerr << kestra::recoveryNotice(program, *recovered) << "\n";
        return 70;
    }
    // finish() gets the page that was visible at the end, which need not be the one being worked
    // on. The recovery notice follows it for the same reason as above.
    kestra::ScreenView last;
    last.cells = program.screen.pageBytes(program.screen.visiblePage());
    console->finish(last);
    if (recovered) std::cerr << kestra::recoveryNotice(program, *recovered) << "\n";
    // Must come after the notice, since the process ends here by the signal and the return below
    // is not reached.
    if (endSignal != 0) kestra::endBySignal(endSignal);
    return code;
}
