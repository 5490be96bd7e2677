// kestra-fill: one master form filled in for every record of a CSV file,
// the copies saved, printed or previewed; the fields of a master listed;
// the data of filled forms written back out as CSV. `kestra-fill --help`
// tells how; the fill command reads every option itself, --help and
// --version included.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/fill_command.h"
#include "models/preview/pdf_printer_port.h"
#include "platform/terminal/terminal_console.h"

int main(int argc, char** argv) {
    const kestra::cli::ProgramText text{"kestra-fill", kestra::FillUsage, kestra::FillHelp};
    const std::vector<std::string> args(argv + 1, argv + argc);
    kestra::FillEnvironment env;
    env.progress = kestra::standardErrorIsTerminal();
    env.version = KESTRA_VERSION;
    env.refuse = [&text](const std::string& why) { return kestra::cli::refuse(text, why); };
    const char* lpt = std::getenv("KESTRA_LPT1");
    if (lpt != nullptr && kestra::namesPdfFile(lpt)) env.printerPdf = lpt;
    return kestra::runFillCommand(args, std::cout, std::cerr, env);
}
