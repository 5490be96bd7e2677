// kestra-fill's command line: the usage and help texts, the options table
// (each option's name, whether it takes a value, and what it sets), the
// arguments read through it, and the checks of what each mode takes.
#include "app/fill_options.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "app/fill_command.h"
#include "models/preview/pdf_printer_port.h"

namespace kestra {

// The later lines are indented by seven spaces, the width of "Usage: ", so that they line up under
// the first one.
const char* const FillUsage =
    "kestra-fill [OPTION...] MASTER.FM_ DATA.csv (--out DIR | --print | --pdf OUT.pdf)\n"
    "       kestra-fill --fields MASTER.FM_\n"
    "       kestra-fill --export [--raw] MASTER.FM_ (FILLED.FMS... | DIR)\n";

// The names, accepted values and limits described here are written out by hand, so a change to the
// Rules table or to the checks below must be made here too.
const char* const FillHelp =
    "Fills in the master form once for every record of DATA.csv, typing each value\n"
    "into its field as the fill-in editor does, and saves, prints or previews the\n"
    "copies; or lists the master's fields; or writes the data of filled forms as\n"
    "CSV to standard output.\n"
    "\n"
    "The fields are the runs of underscores of the master, in the order Tab visits\n"
    "them where the master has tab stops on its fields, else row by row; the\n"
    "master text left of a field is its label, else the heading above a table's\n"
    "column with the line's number (\"Qty 2\"), else \"Field N\". Each record gives\n"
    "the fields' values in that order, or, with --header, under column names that\n"
    "match the names. DATA.csv is UTF-8 CSV (RFC 4180).\n"
    "\n"
    "  --out DIR         save each copy in DIR as a .FMS file\n"
    "  --print           print each copy as a job of its own\n"
    "  --cups auto|raw|pages  what --print sends CUPS: the printer's own bytes\n"
    "                    (raw), the pages as the printer would print them, as a\n"
    "                    PDF (pages), or by the queue: raw for a raw queue, pages\n"
    "                    for one with a driver or a driverless printer (auto,\n"
    "                    the default; KESTRA_CUPS sets it too)\n"
    "  --pdf OUT.pdf     one page per copy in OUT.pdf, as the printer would print it\n"
    "  --paper a4|letter the paper of the PDF (default: $PAPERSIZE, else\n"
    "                    /etc/papersize, else letter)\n"
    "  --header          the first record names the columns\n"
    "  --delimiter C     the values are separated by C: , ; tab (or \\t) or |;\n"
    "                    without it, the one of , ; tab that fits the first record\n"
    "  --name COL        name each copy from column COL (a number from 1, or a\n"
    "                    header name); without it the copies are numbered\n"
    "  --force           replace copies that exist in DIR\n"
    "  --truncate        cut values that are longer than their fields\n"
    "  --jobs N          work on N cores (default: every core available)\n"
    "  --shard K/N       make only the copies of records K, K+N, K+2N ... (from 1),\n"
    "                    named as the whole run would name them\n"
    "  --printer FILE    the printer definition (.PRT) to print with; without it,\n"
    "                    the one KS.INI beside the master names\n"
    "  --pitch P         10, 12, 15 or off (no pitch command); without it 10\n"
    "  --uni             print unidirectionally\n"
    "  --fields-only     stationery: print only the values, in their places, with\n"
    "                    no master text and no underlining, for pre-printed forms\n"
    "  --align           first an alignment page: an underlined X on every field\n"
    "                    position (DATA.csv may then be left out)\n"
    "  --raw             --export: write values as they are (without it a value\n"
    "                    that a spreadsheet would take for a formula gets a ')\n"
    "  --help, --version\n"
    "\n"
    "Nothing is written or printed when a record cannot be filled in: every\n"
    "problem is listed with its CSV line and field. Exit status: 0 done, 1 bad\n"
    "input or nothing written, 2 bad command line, 3 writing or printing failed\n"
    "part way. --print sends to the file or device KESTRA_LPT1 names (a name\n"
    "ending in .pdf: the copies are laid out into that PDF), else to CUPS, one\n"
    "job a copy; a job CUPS or the printer refuses is a printer error.\n";

namespace fill {

namespace {

// The most --jobs takes, and a thousand times it the most shards.
constexpr size_t MaxJobs = 1024;

// Nothing is returned for an unknown text rather than PitchChoice::Default, because the checks
// below read Default as "no --pitch given".
std::optional<PitchChoice> pitchFrom(const std::string& text) {
    if (text == "10") return PitchChoice::Cpi10;
    if (text == "12") return PitchChoice::Cpi12;
    if (text == "15") return PitchChoice::Cpi15;
    if (text == "off" || text == "OFF" || text == "Off") return PitchChoice::Off;
    return std::nullopt;
}

// A whole number from 1 to `most`, or nothing.
std::optional<size_t> countFrom(const std::string& text, size_t most) {
    // Nine digits at most keep the value at or below 999,999,999, which fits an unsigned long of
    // 32 bits, so std::stoul cannot overflow. Signs, spaces and an empty text are refused too,
    // since std::stoul would accept or throw on some of them. Leading zeros are allowed: "007"
    // gives 7.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const size_t n = std::stoul(text);
    if (n < 1 || n > most) return std::nullopt;
    return n;
}

std::optional<char> delimiterFrom(const std::string& text) {
    // A tab may be given as the word, as a backslash followed by t, which a shell can pass on
    // unchanged, or as the character itself.
    if (text == "\\t" || text == "tab" || text == "\t") return '\t';
    if (text == "," || text == ";" || text == "|") return text[0];
    return std::nullopt;
}

// Turns "K/N" into a shard counted from 0: "2/4" gives {1, 4}. "5/4", "0/4" and a text without a
// slash are refused. "1/2/3" is refused as well, because the part after the first slash is not all
// digits.
Shard shardFrom(const std::string& text) {
    const size_t slash = text.find('/');
    const std::optional<size_t> n = slash == std::string::npos
                                        ? std::nullopt
                                        : countFrom(text.substr(slash + 1), MaxJobs * 1000);
    // N is read first because it is the upper limit for K. A bad N leaves K empty, so the single
    // test below covers both.
    const std::optional<size_t> k = n ? countFrom(text.substr(0, slash), *n) : std::nullopt;
    if (!k) throw UsageError("--shard is K/N with K from 1 to N, not " + text);
    return Shard{*k - 1, *n};
}

// One option: its name, whether it takes a value, and what it sets.
struct OptionRule {
    // Compared whole and with its dashes, so shortened names are not recognised.
    const char* name;
    bool takesValue;
    // A plain function pointer, so the lambdas in the table cannot capture anything. Options
    // without a value get an empty string. A setter throws UsageError when it does not know the
    // value.
    void (*set)(Options&, const std::string& value);
};

// --fields and --export are missing here because they choose the mode, which readArguments handles
// itself. The setters just assign, so when an option is repeated the last one counts. An option
// added here must also be added to checkOtherModes or checkFill if some mode does not take it.
const OptionRule Rules[] = {
    {"--out", true, [](Options& o, const std::string& v) { o.outDir = v; }},
    {"--pdf", true, [](Options& o, const std::string& v) { o.pdfFile = v; }},
    {"--name", true, [](Options& o, const std::string& v) { o.nameColumn = v; }},
    {"--printer", true, [](Options& o, const std::string& v) { o.printerFile = v; }},
    {"--paper", true,
     [](Options& o, const std::string& v) {
         o.paper = paperFromName(v);
         if (!o.paper) throw UsageError("--paper is a4 or letter, not " + v);
     }},
    {"--pitch", true,
     [](Options& o, const std::string& v) {
         // Held in a local first, because o.pitch is no optional and has no empty state to test
         // afterwards.
         const std::optional<PitchChoice> choice = pitchFrom(v);
         if (!choice) throw UsageError("--pitch is 10, 12, 15 or off, not " + v);
         o.pitch = *choice;
     }},
    {"--delimiter", true,
     [](Options& o, const std::string& v) {
         // An empty o.delimiter means that none was given, so a text that is not recognised has to
         // be refused here and not left empty.
         o.delimiter = delimiterFrom(v);
         if (!o.delimiter) throw UsageError("--delimiter is , ; tab or |, not " + v);
     }},
    {"--jobs", true,
     [](Options& o, const std::string& v) {
         const std::optional<size_t> n = countFrom(v, MaxJobs);
         if (!n) throw UsageError("--jobs is a number from 1 to 1024, not " + v);
         o.jobs = *n;
         // Records that the option was named, whatever its number, so that the other modes can
         // refuse it.
         o.jobsGiven = true;
     }},
    {"--shard", true,
     [](Options& o, const std::string& v) {
         o.shard = shardFrom(v);
         // Set even for "1/1", which selects every record, so that the other modes still refuse
         // the option.
         o.shardGiven = true;
     }},
    {"--cups", true,
     [](Options& o, const std::string& v) {
         o.cups = cupsSendChoiceFromName(v);
         if (!o.cups) throw UsageError("--cups is auto, raw or pages, not " + v);
     }},
    {"--print", false, [](Options& o, const std::string&) { o.print = true; }},
    {"--header", false, [](Options& o, const std::string&) { o.header = true; }},
    {"--force", false, [](Options& o, const std::string&) { o.force = true; }},
    {"--truncate", false, [](Options& o, const std::string&) { o.truncate = true; }},
    {"--uni", false, [](Options& o, const std::string&) { o.unidirectional = true; }},
    {"--fields-only", false, [](Options& o, const std::string&) { o.fieldsOnly = true; }},
    {"--align", false, [](Options& o, const std::string&) { o.align = true; }},
    {"--raw", false, [](Options& o, const std::string&) { o.raw = true; }},
    {"--help", false, [](Options& o, const std::string&) { o.help = true; }},
    {"--version", false, [](Options& o, const std::string&) { o.version = true; }},
};

// Reads every argument into `o`, the modes apart.
std::optional<Mode> readArguments(const std::vector<std::string>& args, Options& o) {
    std::optional<Mode> mode;
    for (size_t i = 0; i < args.size(); ++i) {
        // A copy, because the part from "=" on is cut off below.
        std::string arg = args[i];
        if (arg == "--fields" || arg == "--export") {
            const Mode m = arg == "--fields" ? Mode::Fields : Mode::Export;
            // Repeating the same mode is accepted; only the two together are refused. Since the
            // whole argument is compared, "--fields=x" does not match here and ends as an unknown
            // option.
            if (mode && *mode != m) throw UsageError("--fields and --export go alone");
            mode = m;
            continue;
        }
        std::optional<std::string> attached;
        // Splits at the first "=", so "--out=a=b" gives the option "--out" and the value "a=b". An
        // argument without the two dashes, such as a file named "a=b.csv", stays whole.
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            // The value must be taken before the erase, which removes it from arg.
            attached = arg.substr(arg.find('=') + 1);
            arg.erase(arg.find('='));
        }
        const auto rule = std::find_if(std::begin(Rules), std::end(Rules),
                                       [&](const OptionRule& r) { return arg == r.name; });
        if (rule == std::end(Rules)) {
            // A single "-" passes as a file name, while anything longer that starts with a dash is
            // refused, so that a mistyped option is not taken for a file.
            if (arg.size() > 1 && arg[0] == '-' && arg != "-")
                throw UsageError("unknown option " + arg);
            // The order is kept because the modes go by position: the master first, then the CSV
            // file or the filled forms.
            o.files.push_back(arg);
            continue;
        }
        if (!rule->takesValue && attached) throw UsageError(arg + " takes no value");
        // Makes sure there is a next argument, so that args[++i] below stays within the list.
        if (rule->takesValue && !attached && i + 1 >= args.size())
            throw UsageError(arg + " wants a value");
        // Without "=", the next argument is used up as the value, whatever it looks like: "--name
        // --header" names a column "--header" and does not set the header option.
        rule->set(o, rule->takesValue ? (attached ? *attached : args[++i]) : std::string());
    }
    // Empty when neither mode was named, which parseOptions takes as a fill.
    return mode;
}

// What --fields and --export take.
void checkOtherModes(const Options& o) {
    // An option of the fill has to be listed here, or --fields and --export would silently ignore
    // it. --raw is left out because --export takes it.
    const bool fillOptions = o.outDir || o.pdfFile || o.print || o.header || o.nameColumn ||
                             o.force || o.truncate || o.align || o.fieldsOnly || o.printerFile ||
                             o.paper || o.unidirectional || o.pitch != PitchChoice::Default ||
                             o.delimiter || o.jobsGiven || o.shardGiven || o.cups;
    if (o.mode == Mode::Fields) {
        if (fillOptions || o.raw) throw UsageError("--fields takes no other options");
        if (o.files.size() != 1) throw UsageError("--fields takes one master");
        return;
    }
    if (fillOptions) throw UsageError("--export takes no other options than --raw");
    // The master counts as one of the files, so at least one form or directory must follow it.
    if (o.files.size() < 2)
        throw UsageError("--export takes a master and filled forms or a directory");
}

// What the fill takes.
void checkFill(const Options& o) {
    // Counts the outputs so that one test refuses both none and more than one. An empty command
    // line also ends here, as it counts as a fill without an output.
    const int outputs = (o.outDir ? 1 : 0) + (o.print ? 1 : 0) + (o.pdfFile ? 1 : 0);
    if (outputs != 1) throw UsageError("say where the copies go: --out DIR, --print or --pdf FILE");
    const bool printed = o.print || o.pdfFile;
    // These options shape printed pages, and --out saves forms without printing them, so they are
    // refused there rather than ignored.
    if (!printed && (o.printerFile || o.unidirectional || o.pitch != PitchChoice::Default ||
                     o.fieldsOnly || o.align))
        throw UsageError(
            "--printer, --pitch, --uni, --fields-only and --align go with --print "
            "or --pdf");
    if (!o.outDir && o.force) throw UsageError("--force goes with --out");
    if (!o.pdfFile && o.paper) throw UsageError("--paper goes with --pdf");
    if (!o.print && o.cups) throw UsageError("--cups goes with --print");
    if (o.raw) throw UsageError("--raw goes with --export");
    // An alignment page needs only the master, so --align lowers the minimum from two files to
    // one.
    const size_t wanted = o.align ? 1 : 2;
    if (o.files.size() < wanted || o.files.size() > 2)
        throw UsageError(o.files.size() > 2 ? "too many files" : "give a master and a CSV file");
    // A single file gets this far only with --align. These four options describe the CSV data, so
    // without it they would have no effect.
    if (o.files.size() == 1 && (o.header || o.nameColumn || o.truncate || o.delimiter))
        throw UsageError("--header, --name, --delimiter and --truncate need a CSV file");
}

}  // namespace

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    const std::optional<Mode> mode = readArguments(args, o);
    // Tested before the mode checks, which would refuse a lone --help for naming no output. The
    // arguments have been read by then, so an unknown option beside --help is reported first.
    if (o.help || o.version) {
        if (args.size() != 1) throw UsageError("--help and --version go alone");
        // Returned without a mode check, so a caller must look at help and version before using
        // the files or the mode.
        return o;
    }
    // The mode is stored before the checks because checkOtherModes reads it from o to tell
    // --fields from --export.
    o.mode = mode.value_or(Mode::Fill);
    if (o.mode == Mode::Fill) {
        checkFill(o);
    } else {
        checkOtherModes(o);
    }
    return o;
}

}  // namespace fill

}  // namespace kestra
