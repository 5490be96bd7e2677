// kestra-fill: one master form filled in for every record of a CSV file,
// the copies saved, printed or previewed; the fields of a master listed;
// the data of filled forms written back out as CSV. `kestra-fill --help`
// tells how.
#include <iostream>
#include <string>
#include <vector>

#include "batch/fill_command.h"
#include "platform/terminal_console.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    kestra::FillEnvironment env;
    env.progress = kestra::standardErrorIsTerminal();
    env.version = KESTRA_VERSION;
    return kestra::runFillCommand(args, std::cout, std::cerr, env);
}
