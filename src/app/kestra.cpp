// kestra: the program on a real terminal. It works on the directory it is
// started in (seen through drive C, the host root), or with kestra FILE on
// the directory of that form, which it opens at once; its options print
// (--help, --version), prepare the directory (--init), export a form as a
// Linux text file (--export-text), or print a form without the screen
// (--print, --pdf) and exit.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "models/form/form_document.h"
#include "models/form/form_file.h"
#include "models/form/text_import.h"
#include "models/print/print_engine.h"
#include "models/print/printer_definition.h"
#include "models/print/settings_file.h"
#include "platform/dos/data_dir.h"
#include "platform/dos/dos.h"
#include "platform/printer/print_plugin_loader.h"
#include "platform/printer/printer_port.h"
#include "platform/terminal/terminal_advice.h"
#include "platform/terminal/terminal_console.h"
#include "screen/input_loop.h"
#include "screens/printing/print_job.h"
#include "screens/session/open_form.h"
#include "shell/program.h"
#include "shell/recovery.h"
#include "shell/start_file.h"
#include "shell/startup.h"

namespace {

// The program's words go out through the C library's streams: nothing of
// iostreams is set up when it starts.
void print(std::FILE* to, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), to);
}

// "kestra: " and `text`, a line on standard error.
void complain(const std::string& text) {
    print(stderr, "kestra: " + text + "\n");
}

// The help is the manual in brief; the README and `man kestra` say more.
const kestra::cli::ProgramText Text{
    "kestra",
    "kestra [FILE | --print FILE | --pdf FILE OUT.pdf | --init | --export-text FORM [OUT] |\n"
    "              --help | --version]\n",
    "Design, fill in and print paper forms in the current directory.\n"
    "\n"
    "kestra FILE opens that form at once, as if kestra had been started in its\n"
    "directory and the file chosen from the list: a master (.FM_) for editing, a\n"
    "filled form (.FMS) or a text file for filling in; quitting the form leads to\n"
    "the main menu. FILE must have a DOS 8.3 name (e.g. INVOICE.FM_).\n"
    "\n"
    "Start kestra in the directory of your forms (*.FM_ masters, *.FMS filled\n"
    "forms). It keeps its settings file KS.INI there and reads the printer\n"
    "definitions *.PRT and the help file KSHELP.HLP from there; without a help\n"
    "file of its own it shows the installed one. The window must be at least\n"
    "80 x 25 and show colours. Alt-H shows help almost everywhere.\n"
    "\n"
    "  --init     copy the installed printer definitions into the current\n"
    "             directory (a file already there is never replaced), then exit\n"
    "  --print FILE\n"
    "             print the form FILE, without the screen, on the printer of the\n"
    "             KS.INI beside it (the PLAIN printer when there is none), to\n"
    "             KESTRA_LPT1 or CUPS, as P on the command bar prints it\n"
    "  --pdf FILE OUT.pdf\n"
    "             the same job as a print preview into the PDF OUT.pdf\n"
    "  --export-text FORM [OUT]\n"
    "             write the form FORM (.FM_ or .FMS) as a Linux text file,\n"
    "             UTF-8 with LF line ends, into OUT or onto standard output\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Keys: the menu and the file list take the arrows, Enter and Esc; the Alt\n"
    "keys on the bottom row change path (Alt-C), list all files (Alt-F) and\n"
    "choose the printer (Alt-P). In a form, Esc opens the command bar: S save,\n"
    "Q quit, P print, T tab stops. Shift+Enter, which picks up the character\n"
    "under the cursor, is Alt+Enter where a terminal cannot send it. The mouse\n"
    "works where the terminal reports it (Shift with the mouse still selects\n"
    "text in the terminal); KESTRA_MOUSE=off leaves the mouse to the terminal.\n"
    "\n"
    "Names: drive C: is the root /, file names are DOS 8.3 names shown in\n"
    "capitals (longer names are not listed). A text file opened as a form may\n"
    "have LF or CR LF line ends, and UTF-8 text comes in as its DOS characters.\n"
    "\n"
    "Printing sends the control codes of the chosen printer definition raw to\n"
    "the file or device named by KESTRA_LPT1, or else to CUPS (to LPDEST,\n"
    "PRINTER or your default destination): a raw queue gets those bytes, a\n"
    "queue with a driver or a driverless printer the pages the character\n"
    "printer would print, as PDF; KESTRA_CUPS=raw or KESTRA_CUPS=pages forces\n"
    "either (auto decides by the queue). A KESTRA_LPT1 ending in .pdf is a print\n"
    "preview: the pages the printer would print go into that PDF.\n"
    "\n"
    "kestra-keys shows what your terminal sends for each key. More in\n"
    "man kestra and in the README (share/doc/kestra).\n"};

// kestra --init: the installed printer definitions into the current
// directory, so that the printer selection lists them. Nothing there is
// ever replaced.
int initFormsDirectory() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (ec) {
        complain("cannot tell the current directory: " + ec.message());
        return 1;
    }
    const std::string data = kestra::findDataDir(KESTRA_DATA_FROM_BIN);
    if (data.empty()) {
        print(stderr,
              "kestra: the installed data files (the help file and the printer\n"
              "kestra: definitions) are not where they belong beside the program;\n"
              "kestra: please install Kestra again\n");
        return 1;
    }
    std::vector<kestra::CopiedFile> files;
    try {
        files = kestra::copyMissingFiles(data, here, ".PRT");
    } catch (const std::exception& e) {
        complain(e.what());
        return 1;
    }
    if (files.empty()) {
        complain(data + " holds no printer definitions (*.PRT)");
        return 1;
    }
    int copied = 0, failed = 0;
    for (const kestra::CopiedFile& f : files) {
        switch (f.outcome) {
            case kestra::CopyOutcome::Copied:
                print(stdout, "copied " + f.name + "\n");
                ++copied;
                break;
            case kestra::CopyOutcome::AlreadyThere:
                print(stdout, "kept   " + f.name + " (a file of that name is here already)\n");
                break;
            case kestra::CopyOutcome::Failed:
                complain("cannot copy " + f.name + ": " + f.problem);
                ++failed;
                break;
        }
    }
    print(stdout, std::to_string(copied) +
                      (copied == 1 ? " printer definition" : " printer definitions") +
                      " copied from " + data + " into " + here.string() + ".\n");
    if (static_cast<int>(files.size()) > failed)
        print(stdout, "Start kestra here and choose the printer with Alt-P.\n");
    return failed > 0 ? 1 : 0;
}

// kestra --export-text FORM [OUT]: the form (a .FM_ or .FMS file) as a
// Linux text file, UTF-8 with LF line ends, into OUT or onto standard
// output. OUT is written whole or not at all, and never over FORM itself.
int exportTextFile(const std::vector<std::string>& args) {
    namespace fs = std::filesystem;
    if (args.size() < 2 || args.size() > 3)
        return kestra::cli::refuse(Text,
                                   "--export-text takes a form file and, optionally, "
                                   "the text file to write");
    const fs::path form = args[1];
    std::ifstream in(form, std::ios::binary);
    if (!in) {
        complain("cannot read " + form.string());
        return 1;
    }
    std::vector<uint8_t> bytes(kestra::MaxFormFileBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    kestra::FormDocument doc;
    const kestra::FormDamage damage = kestra::decodeForm(doc, bytes);
    if (bytes.size() > kestra::MaxFormFileBytes || damage != kestra::FormDamage::None) {
        complain(form.string() + " is no form file" +
                 (damage != kestra::FormDamage::None ? ": " + kestra::formDamageText(damage)
                                                     : std::string()));
        return 1;
    }
    const std::string text = kestra::encodeUtf8Export(doc);
    if (args.size() == 2) {
        const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
        return written && std::fflush(stdout) == 0 ? 0 : 1;
    }
    const fs::path out = args[2];
    std::error_code ec;
    if (fs::equivalent(form, out, ec)) {
        complain(out.string() + " is the form itself; name another file");
        return 1;
    }
    // Written beside OUT under another name, then put in its place.
    const fs::path partial = out.string() + ".part";
    {
        std::ofstream o(partial, std::ios::binary | std::ios::trunc);
        o << text;
        o.close();
        if (!o) {
            fs::remove(partial, ec);
            complain("cannot write " + out.string());
            return 1;
        }
    }
    fs::rename(partial, out, ec);
    if (ec) {
        fs::remove(partial, ec);
        complain("cannot write " + out.string() + ": " + ec.message());
        return 1;
    }
    return 0;
}

// The arguments kestra takes: none, one file, or one option.
int refuseArguments(const std::vector<std::string>& args) {
    const std::string& a = args[0];
    if (a.rfind("-", 0) == 0 && args.size() == 1)
        return kestra::cli::refuse(Text, "unknown option " + a);
    return kestra::cli::refuse(Text, "one form file or one option at a time, please");
}

// Where --print and --pdf tell the port which definition the job has.
using PrinterSetter = std::function<void(const kestra::PrinterProfile&)>;

// The printer port: a print preview into the PDF that KESTRA_LPT1 names,
// else the host's port (a CUPS queue with a driver is sent the pages, a raw
// queue the bytes, as KESTRA_CUPS chooses). Both reach the print plug-in only when a job ends:
// the preview and the CUPS client are loaded when something prints. A job
// goes with the printer definition active when it ends, read through
// `running`.
std::unique_ptr<kestra::PrinterPort> makePrinterPort(const kestra::Program* const& running,
                                                     std::shared_ptr<kestra::PrintPlugin> plugin) {
    kestra::DefinitionSource definition = [&running] {
        return running != nullptr ? kestra::definitionStrings(running->printerProfile)
                                  : kestra::DefinitionStrings{};
    };
    const char* lpt = std::getenv("KESTRA_LPT1");
    if (lpt != nullptr && kestra::namesPdfFile(lpt))
        return kestra::makePluginPdfPrinterPort(lpt, std::move(definition), std::move(plugin));
    return kestra::makeHostPrinterPort(kestra::pluginCupsSubmit(std::move(plugin)),
                                       std::move(definition));
}

// kestra --print FILE and kestra --pdf FILE OUT.pdf: the form loaded as
// the file list would load it and printed as the command bar prints it,
// with the printer definition that the KS.INI beside it names, on `port`.
int printFormFile(const kestra::StartFile& file, const kestra::DriveMap& drives,
                  kestra::PrinterPort& port, const PrinterSetter& useProfile) {
    const kestra::StartupDirectory start = kestra::startupDirectoryOf(drives, file.directory);
    const std::string& dir = start.dos;
    if (dir.empty()) {
        complain("cannot work in " + file.directory.string());
        return 1;
    }
    const std::string inDir = dir + (dir.back() == '\\' ? "" : "\\");
    std::unique_ptr<kestra::DosFileSystem> dos;
    try {
        dos = std::make_unique<kestra::DosFileSystem>(drives, start);
    } catch (const std::exception& e) {
        complain("cannot work in " + file.directory.string() + ": " + e.what());
        return 1;
    }
    // The printer, as start-up finds it: what KS.INI names, else PLAIN.
    kestra::PrinterProfile profile = kestra::plainPrinterProfile();
    std::string printerFile;
    try {
        printerFile = kestra::readSettingsFile(*dos, inDir + kestra::SettingsFileName);
        profile = kestra::readNamedDefinition(*dos, inDir, printerFile);
    } catch (const kestra::DosError&) {
        complain((printerFile.empty()
                      ? std::string("no KS.INI in ")
                      : "the printer definition " + printerFile + " is missing in ") +
                 file.directory.string() + "; printing on the PLAIN printer");
    } catch (const kestra::DamagedDefinition&) {
        complain("the printer definition " + printerFile +
                 " is damaged; printing on the PLAIN printer");
    }
    useProfile(profile);

    kestra::FormDocument doc;
    const std::string path = inDir + file.name;
    std::string failure;
    try {
        if (kestra::modeForFile(file.name) == kestra::FormMode::EditMaster ||
            file.name.ends_with(".FMS")) {
            const kestra::FormDamage damage = kestra::loadForm(*dos, doc, path);
            if (damage != kestra::FormDamage::None) failure = kestra::formDamageText(damage);
        } else {
            kestra::ImportProblem problem;
            switch (kestra::importText(*dos, doc, path, false, &problem)) {
                case kestra::ImportResult::Ok:
                    break;
                case kestra::ImportResult::LineTooLong:
                    failure = "not a text file, or lines longer than 136 characters";
                    break;
                case kestra::ImportResult::Empty:
                    failure = "the file is empty";
                    break;
                case kestra::ImportResult::TooBig:
                    failure = "longer than 17392 bytes";
                    break;
                case kestra::ImportResult::NotInCodePage:
                    failure = "line " + std::to_string(problem.line) +
                              " has a character no DOS character stands for";
                    break;
            }
        }
    } catch (const kestra::DosError& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        complain(file.name + ": " + failure);
        return 1;
    }
    doc.lastFileName = file.name;
    doc.recomputeRowLengths();
    port.setJobTitle(kestra::jobTitle(doc));
    const kestra::PrintResult result =
        kestra::printForm(doc, profile, port, [] { return kestra::PendingKey::None; });
    if (result.outcome == kestra::PrintOutcome::PrinterError) {
        complain("printer error " + std::to_string(result.errorCode) +
                 (result.detail.empty() ? std::string() : ": " + result.detail));
        return 1;
    }
    // Waiting behind other jobs in a busy queue: not printed yet, no error.
    if (!result.note.empty()) complain(file.name + " is not printed yet: " + result.note);
    return 0;
}

// The arguments of --print and --pdf, checked; the exit status.
int printCommand(const std::vector<std::string>& args) {
    const bool pdf = args[0] == "--pdf";
    if (args.size() != (pdf ? 3u : 2u))
        return kestra::cli::refuse(Text, pdf ? "--pdf takes a form file and the PDF to write"
                                             : "--print takes one form file");
    kestra::StartFile file;
    if (const std::string why = kestra::checkStartFile(args[1], file); !why.empty()) {
        complain(why);
        return 1;
    }
    if (pdf && !kestra::namesPdfFile(args[2]))
        return kestra::cli::refuse(Text, "--pdf writes a file ending in .pdf, not " + args[2]);
    const kestra::DriveMap drives = kestra::DriveMap::hostDefault();
    const std::shared_ptr<kestra::PrintPlugin> plugin =
        kestra::PrintPlugin::forProgram(KESTRA_PLUGIN_FROM_BIN);
    kestra::PrinterProfile active;
    kestra::DefinitionSource definition = [&active] { return kestra::definitionStrings(active); };
    std::unique_ptr<kestra::PrinterPort> port;
    const char* lpt = std::getenv("KESTRA_LPT1");
    if (pdf)
        port = kestra::makePluginPdfPrinterPort(args[2], std::move(definition), plugin);
    else if (lpt != nullptr && kestra::namesPdfFile(lpt))
        port = kestra::makePluginPdfPrinterPort(lpt, std::move(definition), plugin);
    else
        port = kestra::makeHostPrinterPort(kestra::pluginCupsSubmit(plugin), std::move(definition));
    const int code = printFormFile(file, drives, *port,
                                   [&active](const kestra::PrinterProfile& p) { active = p; });
    port.reset();  // a PDF is finished when its port closes
    if (plugin->problem()) complain(*plugin->problem());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (std::optional<int> code = kestra::cli::sharedOptions(Text, args)) return *code;
    if (args.size() == 1 && args[0] == "--init") return initFormsDirectory();
    if (!args.empty() && args[0] == "--export-text") return exportTextFile(args);
    // What a CUPS queue is sent (the print plug-in reads it at each job).
    if (!kestra::cupsSendChoiceFromEnvironment()) {
        complain(std::string(kestra::CupsChoiceVariable) + " must be auto, raw or pages, not " +
                 std::getenv(kestra::CupsChoiceVariable));
        return 1;
    }
    if (!args.empty() && (args[0] == "--print" || args[0] == "--pdf")) return printCommand(args);
    // kestra FILE: refused here, before the screen changes, when it cannot
    // be opened; else the program starts in its directory.
    kestra::StartFile startFile;
    if (args.size() == 1 && args[0].rfind("-", 0) != 0) {
        if (const std::string why = kestra::checkStartFile(args[0], startFile); !why.empty()) {
            complain(why);
            return 1;
        }
    } else if (!args.empty()) {
        return refuseArguments(args);
    }

    std::error_code ec;
    std::filesystem::path cwd =
        startFile.name.empty() ? std::filesystem::current_path(ec) : startFile.directory;
    kestra::DriveMap drives = kestra::DriveMap::hostDefault();
    const kestra::StartupDirectory start =
        ec ? kestra::StartupDirectory{} : kestra::startupDirectoryOf(drives, cwd);
    if (start.dos.empty()) {
        complain("cannot tell the current directory");
        return 1;
    }

    std::unique_ptr<kestra::DosFileSystem> dos;
    try {
        dos = std::make_unique<kestra::DosFileSystem>(drives, start);
    } catch (const std::exception& e) {
        complain("cannot work in " + cwd.string() + ": " + e.what());
        return 1;
    }
    const kestra::Program* running = nullptr;
    const std::shared_ptr<kestra::PrintPlugin> plugin =
        kestra::PrintPlugin::forProgram(KESTRA_PLUGIN_FROM_BIN);
    std::unique_ptr<kestra::PrinterPort> port = makePrinterPort(running, plugin);

    std::unique_ptr<kestra::TerminalConsole> console;
    try {
        kestra::TerminalOptions options;
        options.mouse = kestra::mouseWanted(std::getenv("KESTRA_MOUSE"));
        console = std::make_unique<kestra::TerminalConsole>(options);
    } catch (const std::exception& e) {
        complain(e.what());
        return 1;
    }

    kestra::Program program(*console, *dos, *port);
    running = &program;
    program.openAtStart = startFile.name;
    program.installedDataDir = kestra::findDataDir(KESTRA_DATA_FROM_BIN);
    // Recovery copies go into the forms directory, else the state directory.
    const std::string stateDir =
        kestra::recoveryStateDirectory(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));
    kestra::CrashRecovery crashRecovery(program, stateDir);
    console->setCrashSaver(
        {kestra::CrashRecovery::prepare, kestra::CrashRecovery::save, &crashRecovery});
    int code = 0;
    int endSignal = 0;
    kestra::RecoveryOutcome recovered;
    try {
        kestra::runScreens(program.screen, kestra::startup(program));
    } catch (const kestra::ProgramExit& e) {
        code = e.code;
        endSignal = e.signal;
        // Any end but Exit from the menu keeps an open form with changes:
        // a signal (the terminal closed, a kill) or the final error screen.
        if (code != 0) recovered = kestra::saveOpenFormForRecovery(program, stateDir);
    } catch (const std::exception& e) {
        recovered = kestra::saveOpenFormForRecovery(program, stateDir);
        console->shutdown();
        complain(std::string("internal error: ") + e.what());
        if (recovered.needed) print(stderr, recovered.notice + "\n");
        return recovered.needed && !recovered.kept ? kestra::ExitFormNotKept : 70;
    }
    kestra::ScreenView last;
    last.cells = program.screen.pageBytes(program.screen.visiblePage());
    console->finish(last);
    // The refusal of a terminal without colours, said once more in words a
    // Linux user can act on.
    if (console->monochrome()) print(stderr, kestra::monochromeAdvice(std::getenv("TERM")));
    // What the bottom row could only hint at: the printing failure in full.
    if (plugin->problem()) complain(*plugin->problem());
    if (recovered.needed) print(stderr, recovered.notice + "\n");
    // Changes that could not be kept are said by the exit status too.
    if (recovered.needed && !recovered.kept) return kestra::ExitFormNotKept;
    if (endSignal != 0) kestra::endBySignal(endSignal);
    return code;
}
