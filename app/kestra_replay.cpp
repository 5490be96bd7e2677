// kestra-replay: runs the program with the keyboard fed from a key script
// and prints the screen, cursor, tones and how the run ended.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "platform/data_dir.h"
#include "shell/replay.h"

// Reads the whole key script into memory before the run starts, then passes on the result of
// runReplay() as the exit status. Bad arguments or an unreadable script give 2, an exception out
// of the run gives 3.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    kestra::ReplayOptions options;
    try {
        options = kestra::parseReplayArgs(args);
    } catch (const kestra::UsageError& e) {
        std::cerr
            << "kestra-replay: " << e.what() << "\n"
            << "usage: kestra-replay [--drive L=DIR[,ro]|L=notready] [--cd PATH] [--lpt FILE]\n"
               "                     [--lpt-error CODE@N] [--mono] [--pages LIST] [--attrs] "
               "SCRIPT\n";
        return 2;
    }
    std::string script;
    // A script path of "-" means standard input. Both branches copy through istreambuf_iterator,
    // which skips nothing, so blanks and line ends reach the script parser.
    if (options.scriptPath == "-") {
        script.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(options.scriptPath, std::ios::binary);
        if (!in) {
            std::cerr << "kestra-replay: cannot read " << options.scriptPath << "\n";
            return 2;
        }
        script.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    // Covers findDataDir() as well as the run itself, as both are evaluated inside the try.
    try {
        return kestra::runReplay(options, script, cwd, kestra::findDataDir(KESTRA_DATA_DIR),
                                 std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "kestra-replay: the program failed: " << e.what() << "\n";
        return 3;
    }
}
