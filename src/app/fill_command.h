// The command line of kestra-fill: one master filled in once for every
// record of a CSV file, the copies saved as ".FMS" files, printed (one job
// per copy) or previewed as a PDF (one page per copy); the fields of a
// master listed; the data of filled forms back out as CSV.
//
// Nothing is half done on bad input: every record is read and filled in
// before the first file is written or the first job sent, and every
// problem found is reported with its CSV line and field.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "models/print/printer_profile.h"
#include "platform/printer/printer_port.h"

namespace kestra {

// The exit codes of kestra-fill.
namespace FillExit {
inline constexpr int Done = 0;      // everything asked for was done
inline constexpr int BadInput = 1;  // bad data, master, definition or file: nothing was done
inline constexpr int Usage = 2;     // the command line itself is wrong
inline constexpr int Incomplete =
    3;  // writing or printing failed part way (the message says how far)
}  // namespace FillExit

// The usage lines of kestra-fill, and what `--help` prints after
// "Usage: " and them.
extern const char* const FillUsage;
extern const char* const FillHelp;

// The port that --print sends its jobs to, for jobs made with `profile`
// (a CUPS queue that wants pages gets them laid out with it) and sent to
// CUPS as `cups` chooses.
using FillPortMaker =
    std::function<std::unique_ptr<PrinterPort>(const PrinterProfile& profile, CupsSendChoice cups)>;

// kestra's own port: the file or device KESTRA_LPT1 names, else CUPS.
std::unique_ptr<PrinterPort> makeFillPrinterPort(const PrinterProfile& profile,
                                                 CupsSendChoice cups);

// What the command uses from outside: the printer port, whether to show
// progress, and how a wrong command line is refused.
struct FillEnvironment {
    FillPortMaker printerPort = makeFillPrinterPort;
    // Where KESTRA_LPT1 names a PDF, kestra prints into it as a print
    // preview: --print then lays the copies out into this PDF, as --pdf does.
    std::string printerPdf;
    // Records done out of the total are shown on `err` while the copies are
    // made: on for a terminal.
    bool progress = false;
    std::string version = "0";
    // Refuses a wrong command line with the reason and returns the exit
    // status; when empty, the reason goes to `err` and the status is
    // FillExit::Usage.
    std::function<int(const std::string& why)> refuse;
};

// Runs kestra-fill with `args` (the arguments after the program name):
// results on `out` (the field list, the exported CSV), messages on `err`.
// Returns one of FillExit.
int runFillCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const FillEnvironment& env);

}  // namespace kestra
