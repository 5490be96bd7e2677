// kestra-replay: runs the program with the keyboard fed from a key script
// and prints the screen, cursor, tones and how the run ended.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/command_line.h"
#include "platform/dos/data_dir.h"
#include "shell/replay.h"

namespace {

// One text serves both the shared options and every refusal in main, so the usage shown with an
// error cannot differ from the one in the help.
const kestra::cli::ProgramText Text{
    "kestra-replay",
    "kestra-replay [--drive L=DIR[,ro]|L=notready] [--cd PATH] [--lpt FILE]\n"
    "                     [--lpt-error CODE@N] [--mono] [--pages LIST] [--attrs]\n"
    "                     [--open FILE] SCRIPT\n",
    "Runs Kestra in the current directory with the keyboard fed from the key\n"
    "script SCRIPT (a file, or - for standard input) and prints the screen, the\n"
    "cursor, the tones and how the run ended. Exit status 0 after a run, 2 for a\n"
    "bad script or option. The screen is kept in memory only; what is printed\n"
    "is dropped unless --lpt names a file for it (never KESTRA_LPT1 or CUPS).\n"
    "\n"
    "  --drive L=DIR      map DOS drive L to the directory DIR (repeatable;\n"
    "                     without it drive C is the root /, as in kestra)\n"
    "  --drive L=DIR,ro   the same, write-protected\n"
    "  --drive L=notready a drive with no disk in it\n"
    "  --cd PATH          the DOS directory to start in, e.g. C:\\FORMS\n"
    "  --lpt FILE         append every byte sent to the printer to FILE\n"
    "  --lpt-error CODE@N the printer fails with CODE (24 time-out, 25 device\n"
    "                     fault, 27 out of paper) instead of sending byte N+1\n"
    "  --mono             the display reports a monochrome text mode\n"
    "  --pages LIST       print these video pages (a comma list of 0 to 3)\n"
    "                     instead of the visible one alone\n"
    "  --attrs            print each printed page's attribute bytes too, as 25\n"
    "                     lines of 160 hex digits (two per column)\n"
    "  --open FILE        start as kestra FILE starts: in the file's directory,\n"
    "                     with that form open (not with --cd)\n"
    "  --help, --version  show this text, or the version, and exit\n"
    "\n"
    "The output: \"== page N visible active\" and the page's 25 lines of 80\n"
    "characters, \"== attrs N\" with --attrs, then \"== cursor ROW COL\n"
    "visible|hidden underline|block\", \"== tones ...\" (error, pickup, alert) and\n"
    "\"== end waiting\" or \"== end exit CODE [unread K]\".\n"
    "\n"
    "Key scripts: tokens separated by blanks; # starts a comment to the end of\n"
    "the line. \"text\" types the characters (\\\" a quote, \\\\ a backslash). Key\n"
    "names as tmux send-keys takes them: Enter Escape Tab BTab BSpace Space Up\n"
    "Down Left Right Home End PPage NPage IC DC F1 ... F10, or one letter, digit,\n"
    "- or =; prefixes C- (Ctrl), M- (Alt) and S- (Shift), e.g. C-F5 M-h S-Enter.\n"
    "The mouse and pasting: Click:R,C, WheelUp:R,C and WheelDown:R,C on screen\n"
    "row R, column C (from 1), Drag:R1,C1-R2,C2, Paste:\"text\" (\\n a line end).\n"
    "A leading ! types a key ahead, for a check that does not wait (!Escape\n"
    "stops printing). The README's section \"Testing with key scripts\" tells\n"
    "more. The script is read as it goes, after a first reading that checks it.\n"};

// Standard input into a temporary file that has no name (removed as soon
// as it is open), opened in `file` for reading from its start.
bool spoolStandardInput(std::fstream& file) {
    std::error_code ec;
    // The error-code overload does not throw; a failed lookup falls back to /tmp on the next line.
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    // Held in a writable string because mkstemp replaces the six X's in place; the open and the
    // unlink below then use the finished name.
    std::string name = (ec ? std::filesystem::path("/tmp") : dir) / "kestra-replay-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    ::close(fd);
    // A standard fstream cannot adopt a descriptor, so the file mkstemp created is opened again by
    // name. This must come before the unlink, since afterwards the name no longer leads to that
    // file. The unlink in turn comes before the check, so a failed open leaves nothing behind.
    file.open(name, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
    ::unlink(name.c_str());
    if (!file) return false;
    char block[1 << 16];
    // A short last block makes read fail although it delivered bytes, hence the second test on
    // gcount. With 70000 bytes the loop writes 65536, then 4464, then stops at a count of 0. Empty
    // input writes nothing and still succeeds, as an empty script.
    while (std::cin.read(block, sizeof block) || std::cin.gcount() > 0)
        file.write(block, std::cin.gcount());
    // Flushing forces buffered bytes out now, so that a full disk shows in the stream state
    // returned below.
    file.flush();
    // Reading and writing share one file position, which stands at the end after the copy; without
    // the rewind the script would look empty.
    file.seekg(0);
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The optional itself is tested, not the number in it: a status of 0 must end the program too.
    if (std::optional<int> code = kestra::cli::sharedOptions(Text, args)) return *code;
    kestra::ReplayOptions options;
    try {
        options = kestra::parseReplayArgs(args);
    } catch (const kestra::UsageError& e) {
        return kestra::cli::refuse(Text, e.what());
    }
    // The script is read as it goes, twice (see runReplay): a file is read
    // where it is; standard input is copied into an unnamed temporary file
    // first, in blocks, so that it too can be read again.
    std::fstream in;
    // Only the exact word "-" means standard input; a file of that name can still be given as ./-.
    if (options.scriptPath == "-") {
        if (!spoolStandardInput(in)) {
            std::cerr << "kestra-replay: cannot keep standard input in a temporary file\n";
            return kestra::cli::ExitUsage;
        }
    } else {
        // Opened without the out mode, so a write-protected script works.
        in.open(options.scriptPath, std::ios::in | std::ios::binary);
        if (!in) {
            std::cerr << "kestra-replay: cannot read " << options.scriptPath << "\n";
            return kestra::cli::ExitUsage;
        }
    }
    std::error_code ec;
    // Where the current directory cannot be determined this gives an empty path instead of
    // throwing, which matters because the call stands outside the try block.
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    try {
        // The data directory is looked up inside the try block, so an exception from that search
        // is reported like one from the run itself.
        return kestra::runReplay(options, in, cwd, kestra::findDataDir(KESTRA_DATA_FROM_BIN),
                                 std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "kestra-replay: the program failed: " << e.what() << "\n";
        // Kept apart from the 0 and 2 the help text promises, so a calling script can tell a
        // failed program from a bad script or option.
        return 3;
    }
}
