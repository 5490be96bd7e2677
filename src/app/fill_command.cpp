// The command line of kestra-fill: the options read into a FillOptions,
// then one of three runs: the fill (the data read as a stream, on every
// core, in record order: for saved and printed copies twice, once to check
// every record and count them, once to make the copies; for a PDF once,
// each record checked as its page is drawn, since the PDF is put in place
// only at the end), the field list and the export.
#include "app/fill_command.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <new>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "models/batch/copies.h"
#include "models/batch/csv.h"
#include "models/batch/fill.h"
#include "models/batch/names.h"
#include "models/batch/ordered_work.h"
#include "models/batch/worker_processes.h"
#include "models/form/form_file.h"
#include "models/preview/cups_pages.h"
#include "models/preview/pdf_appender.h"
#include "models/preview/pdf_printer_port.h"
#include "models/preview/print_preview.h"
#include "models/print/printer_definition.h"
#include "models/print/settings_file.h"
#include "platform/dos/dos.h"
#include "platform/terminal/cp437.h"

namespace kestra {

namespace {

namespace fs = std::filesystem;

constexpr const char* Program = "kestra-fill";
constexpr const char* CopyExtension = ".FMS";
// Problems beyond this many are counted, not listed.
constexpr size_t MaxListedProblems = 20;
// The drive a directory of the command line is seen through.
constexpr const char* DriveRoot = "C:\\";
constexpr char DriveLetter = 'C';
// The start of the data the delimiter is recognised from.
constexpr size_t DelimiterSampleBytes = size_t{4} << 20;
// A header name longer than this names no field; the rest is not kept.
constexpr size_t MaxHeaderNameBytes = 1024;
// The most bytes of UTF-8 one character of a field takes.
constexpr size_t MaxUtf8Bytes = 4;
constexpr size_t MaxJobs = 1024;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Bad input found before anything was written: one message.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Mode { Fill, Fields, Export };

// The records one run takes: every record whose number (from 1, after a
// header) less one leaves `index` when divided by `count`.
struct Shard {
    size_t index = 0;  // from 0
    size_t count = 1;
    bool owns(size_t number) const { return (number - 1) % count == index; }
    // The number of the k-th record (from 0) this shard takes.
    size_t numberOf(size_t k) const { return index + 1 + k * count; }
};

struct Options {
    Mode mode = Mode::Fill;
    std::vector<std::string> files;
    std::optional<std::string> outDir;
    std::optional<std::string> pdfFile;
    std::optional<std::string> nameColumn;
    std::optional<std::string> printerFile;
    std::optional<PaperKind> paper;
    std::optional<char> delimiter;
    size_t jobs = 0;  // 0: every core available
    Shard shard;
    bool print = false;
    bool header = false;
    bool force = false;
    bool truncate = false;
    bool unidirectional = false;
    bool fieldsOnly = false;
    bool align = false;
    bool raw = false;
    bool help = false;
    bool version = false;
    bool jobsGiven = false, shardGiven = false;
    PitchChoice pitch = PitchChoice::Default;
    std::optional<CupsSendChoice> cups;
};

}  // namespace

const char* const FillUsage =
    "kestra-fill [OPTION...] MASTER.FM_ DATA.csv (--out DIR | --print | --pdf OUT.pdf)\n"
    "       kestra-fill --fields MASTER.FM_\n"
    "       kestra-fill --export [--raw] MASTER.FM_ (FILLED.FMS... | DIR)\n";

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

std::unique_ptr<PrinterPort> makeFillPrinterPort(const PrinterProfile& profile,
                                                 CupsSendChoice cups) {
    const DefinitionStrings definition = definitionStrings(profile);
    return makeHostPrinterPort(cupsSubmit(cups), [definition] { return definition; });
}

namespace {

// ---- the command line ----

std::optional<PitchChoice> pitchFrom(const std::string& text) {
    if (text == "10") return PitchChoice::Cpi10;
    if (text == "12") return PitchChoice::Cpi12;
    if (text == "15") return PitchChoice::Cpi15;
    if (text == "off" || text == "OFF" || text == "Off") return PitchChoice::Off;
    return std::nullopt;
}

// A whole number from 1 to `most`, or nothing.
std::optional<size_t> countFrom(const std::string& text, size_t most) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const size_t n = std::stoul(text);
    if (n < 1 || n > most) return std::nullopt;
    return n;
}

std::optional<char> delimiterFrom(const std::string& text) {
    if (text == "\\t" || text == "tab" || text == "\t") return '\t';
    if (text == "," || text == ";" || text == "|") return text[0];
    return std::nullopt;
}

Shard shardFrom(const std::string& text) {
    const size_t slash = text.find('/');
    const std::optional<size_t> n = slash == std::string::npos
                                        ? std::nullopt
                                        : countFrom(text.substr(slash + 1), MaxJobs * 1000);
    const std::optional<size_t> k = n ? countFrom(text.substr(0, slash), *n) : std::nullopt;
    if (!k) throw UsageError("--shard is K/N with K from 1 to N, not " + text);
    return Shard{*k - 1, *n};
}

// One option: its name, whether it takes a value, and what it sets.
struct OptionRule {
    const char* name;
    bool takesValue;
    void (*set)(Options&, const std::string& value);
};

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
         const std::optional<PitchChoice> choice = pitchFrom(v);
         if (!choice) throw UsageError("--pitch is 10, 12, 15 or off, not " + v);
         o.pitch = *choice;
     }},
    {"--delimiter", true,
     [](Options& o, const std::string& v) {
         o.delimiter = delimiterFrom(v);
         if (!o.delimiter) throw UsageError("--delimiter is , ; tab or |, not " + v);
     }},
    {"--jobs", true,
     [](Options& o, const std::string& v) {
         const std::optional<size_t> n = countFrom(v, MaxJobs);
         if (!n) throw UsageError("--jobs is a number from 1 to 1024, not " + v);
         o.jobs = *n;
         o.jobsGiven = true;
     }},
    {"--shard", true,
     [](Options& o, const std::string& v) {
         o.shard = shardFrom(v);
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
        std::string arg = args[i];
        if (arg == "--fields" || arg == "--export") {
            const Mode m = arg == "--fields" ? Mode::Fields : Mode::Export;
            if (mode && *mode != m) throw UsageError("--fields and --export go alone");
            mode = m;
            continue;
        }
        std::optional<std::string> attached;
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            attached = arg.substr(arg.find('=') + 1);
            arg.erase(arg.find('='));
        }
        const auto rule = std::find_if(std::begin(Rules), std::end(Rules),
                                       [&](const OptionRule& r) { return arg == r.name; });
        if (rule == std::end(Rules)) {
            if (arg.size() > 1 && arg[0] == '-' && arg != "-")
                throw UsageError("unknown option " + arg);
            o.files.push_back(arg);
            continue;
        }
        if (!rule->takesValue && attached) throw UsageError(arg + " takes no value");
        if (rule->takesValue && !attached && i + 1 >= args.size())
            throw UsageError(arg + " wants a value");
        rule->set(o, rule->takesValue ? (attached ? *attached : args[++i]) : std::string());
    }
    return mode;
}

// What --fields and --export take.
void checkOtherModes(const Options& o) {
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
    if (o.files.size() < 2)
        throw UsageError("--export takes a master and filled forms or a directory");
}

// What the fill takes.
void checkFill(const Options& o) {
    const int outputs = (o.outDir ? 1 : 0) + (o.print ? 1 : 0) + (o.pdfFile ? 1 : 0);
    if (outputs != 1) throw UsageError("say where the copies go: --out DIR, --print or --pdf FILE");
    const bool printed = o.print || o.pdfFile;
    if (!printed && (o.printerFile || o.unidirectional || o.pitch != PitchChoice::Default ||
                     o.fieldsOnly || o.align))
        throw UsageError(
            "--printer, --pitch, --uni, --fields-only and --align go with --print "
            "or --pdf");
    if (!o.outDir && o.force) throw UsageError("--force goes with --out");
    if (!o.pdfFile && o.paper) throw UsageError("--paper goes with --pdf");
    if (!o.print && o.cups) throw UsageError("--cups goes with --print");
    if (o.raw) throw UsageError("--raw goes with --export");
    const size_t wanted = o.align ? 1 : 2;
    if (o.files.size() < wanted || o.files.size() > 2)
        throw UsageError(o.files.size() > 2 ? "too many files" : "give a master and a CSV file");
    if (o.files.size() == 1 && (o.header || o.nameColumn || o.truncate || o.delimiter))
        throw UsageError("--header, --name, --delimiter and --truncate need a CSV file");
}

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    const std::optional<Mode> mode = readArguments(args, o);
    if (o.help || o.version) {
        if (args.size() != 1) throw UsageError("--help and --version go alone");
        return o;
    }
    o.mode = mode.value_or(Mode::Fill);
    if (o.mode == Mode::Fill) {
        checkFill(o);
    } else {
        checkOtherModes(o);
    }
    return o;
}

// The cores this process may run on.
size_t coresAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// ---- files ----

std::vector<uint8_t> readNamedFile(const std::string& path, size_t maxBytes) {
    try {
        return readHostFile(path, maxBytes);
    } catch (const DosError& e) {
        throw InputError(path + ": " + e.detail);
    }
}

std::string fileNameOf(const std::string& path) {
    return fs::path(path).filename().string();
}

BatchMaster loadMaster(const std::string& path) {
    const std::vector<uint8_t> bytes = readNamedFile(path, MaxFormFileBytes + 1);
    if (bytes.size() > MaxFormFileBytes) throw InputError(path + ": not a form file (too long)");
    try {
        return masterFromFile(bytes, fileNameOf(path));
    } catch (const MasterError& e) {
        throw InputError(path + ": " + e.what());
    }
}

// The directory a file lies in, for the drive its neighbours are read
// through.
fs::path directoryOf(const std::string& path) {
    const fs::path dir = fs::path(path).parent_path();
    return dir.empty() ? fs::path(".") : dir;
}

DosFileSystem driveOn(const fs::path& dir) {
    DriveMap drives;
    drives.map(DriveLetter, dir);
    return DosFileSystem(drives, DriveRoot);
}

// The printer profile of a print or preview: --printer's file, else the
// definition KS.INI beside the master names (PLAIN without a KS.INI, as
// the program starts then).
PrinterProfile loadProfile(const Options& o, std::ostream& err) {
    if (o.printerFile) {
        try {
            return parsePrinterDefinition(readNamedFile(*o.printerFile, MaxDefinitionBytes));
        } catch (const DamagedDefinition& e) {
            throw InputError(*o.printerFile + ": a damaged printer definition (" + e.what() + ")");
        }
    }
    const fs::path dir = directoryOf(o.files[0]);
    DosFileSystem dos = driveOn(dir);
    const std::string ini = (dir / SettingsFileName).string();
    std::string padded;
    try {
        padded = readSettingsFile(dos, std::string(DriveRoot) + SettingsFileName);
    } catch (const DosError& e) {
        if (e.code != ErrorCodes::FileNotFound) throw InputError(ini + ": " + e.what());
        err << Program << ": no " << SettingsFileName << " beside the master: printing on the "
            << PlainPrinterName << " printer\n";
        return plainPrinterProfile();
    }
    const std::string named = (dir / definitionFileName(padded)).string();
    try {
        return readNamedDefinition(dos, DriveRoot, padded);
    } catch (const DosError& e) {
        throw InputError(ini + " names " + named + ", which cannot be read (" +
                         (e.code == ErrorCodes::FileNotFound ? "not found" : e.what()) + ")");
    } catch (const DamagedDefinition& e) {
        throw InputError(named + ": a damaged printer definition (" + e.what() + ")");
    }
}

// ---- problems and progress ----

// The problems found: the first ones listed, the rest counted, so that a
// file of a million bad records costs no more memory than one of twenty.
class Problems {
  public:
    void add(std::string text) {
        if (count_++ < MaxListedProblems) list_.push_back(std::move(text));
    }
    bool any() const { return count_ > 0; }
    void report(std::ostream& err, const char* nothing) const {
        for (const std::string& problem : list_) err << Program << ": " << problem << "\n";
        if (count_ > MaxListedProblems)
            err << Program << ": ... and " << count_ - MaxListedProblems << " more problems\n";
        err << Program << ": " << nothing << "\n";
    }

  private:
    std::vector<std::string> list_;
    size_t count_ = 0;
};

constexpr const char* NothingWritten = "nothing was written";
constexpr const char* NothingPrinted = "nothing was printed";

// "done / total" on one line of a terminal, written again as the count
// grows by a thousandth of the total, and ended when the work is.
class Progress {
  public:
    Progress(std::ostream& err, bool on, size_t total, const char* what)
        : err_(err), on_(on && total > 0), total_(total), what_(what) {}
    ~Progress() { end(); }
    void step(size_t done) {
        constexpr size_t Steps = 1000;
        if (!on_ || (done != total_ && done * Steps / total_ == last_ * Steps / total_ && shown_))
            return;
        last_ = done;
        shown_ = true;
        err_ << "\r" << Program << ": " << done << " / " << total_ << " " << what_ << std::flush;
    }
    // Ends the line, so that a message after it starts on its own.
    void end() {
        if (shown_) err_ << "\n";
        shown_ = false;
        on_ = false;
    }

  private:
    std::ostream& err_;
    bool on_;
    size_t total_;
    const char* what_;
    size_t last_ = 0;
    bool shown_ = false;
};

// ---- the data ----

// The CSV file of a fill, read as a stream from its start as often as the
// run needs.
class DataFile {
  public:
    explicit DataFile(const std::string& path) : path_(path) {
        try {
            file_ = std::make_unique<HostFileStream>(path);
        } catch (const DosError& e) {
            throw InputError(path + ": " + e.detail);
        }
    }
    const std::string& name() const { return path_; }
    // The first bytes, for recognising the delimiter.
    std::string start() {
        std::string bytes(DelimiterSampleBytes, '\0');
        size_t n = 0;
        for (size_t got = 1; n < bytes.size() && got > 0; n += got)
            got = read(bytes.data() + n, bytes.size() - n);
        bytes.resize(n);
        return bytes;
    }
    // Reads from the start again.
    void open(char delimiter, CsvLimits limits) {
        try {
            file_->rewind();
        } catch (const DosError& e) {
            throw InputError(path_ + ": " + e.detail);
        }
        csv_ = std::make_unique<CsvStream>([this](char* b, size_t n) { return read(b, n); },
                                           delimiter, limits);
    }
    void setLimits(CsvLimits limits) { csv_->setLimits(limits); }
    bool next(CsvRecord& record) {
        try {
            return csv_->next(record);
        } catch (const CsvError& e) {
            throw InputError(path_ + " line " + std::to_string(e.line) + ": " + e.what());
        }
    }

  private:
    size_t read(char* buffer, size_t size) {
        try {
            return file_->read(buffer, size);
        } catch (const DosError& e) {
            throw InputError(path_ + ": " + e.detail);
        }
    }
    std::string path_;
    std::unique_ptr<HostFileStream> file_;
    std::unique_ptr<CsvStream> csv_;
};

// The data read between the two passes differs from what the first one
// read.
struct DataChanged : std::runtime_error {
    explicit DataChanged(const std::string& csv)
        : std::runtime_error(csv + ": changed while it was read") {}
};

// What a fill knows before it makes a copy.
struct FillPlan {
    const BatchMaster* master = nullptr;
    ColumnPlan columns;
    char delimiter = ',';
    bool header = false;
    CsvLimits limits;     // of the records after the header
    std::string stem;     // the master's base name
    std::string csvName;  // as the messages name the data
    bool cut = false;
    Shard shard;
};

std::string quotedValue(const std::string& s) {
    return "\"" + s + "\"";
}

// The record's own message when it has too many or too few values: the
// delimiter named, and another one suggested where it would fit.
std::string countProblem(const CsvRecord& r, const FillPlan& p) {
    const size_t want = p.columns.columns;
    std::string text = p.csvName + " line " + std::to_string(r.line) + ": " +
                       std::to_string(r.count) + " values (separated by " +
                       delimiterName(p.delimiter) + "), " +
                       (p.columns.byName ? "the header has " + std::to_string(want) + " columns"
                                         : "the master has " + std::to_string(want) + " fields");
    for (size_t d = 0; d < CsvDelimiters.size(); ++d) {
        if (CsvDelimiters[d] == p.delimiter || r.delimiters[d] + 1 != want) continue;
        text += "; with --delimiter " + delimiterName(CsvDelimiters[d]) + " it has " +
                std::to_string(want);
        break;
    }
    return text;
}

// A record of the shard: its number in the whole data (from 1, after the
// header), its place among the shard's records (from 0), its values.
struct NumberedRecord {
    size_t number = 0;
    size_t ordinal = 0;
    CsvRecord record;
};

// A worker's copy of the master, filled in anew for each record (a fresh
// document for each would cost more than the filling in).
FormDocument& workersCopy() {
    thread_local FormDocument copy;
    return copy;
}

// The record filled into `copy`, with the messages of its problems (none
// when it is filled in).
std::vector<std::string> fillFrom(const NumberedRecord& item, const FillPlan& p, FormDocument& copy,
                                  size_t& cut) {
    const CsvRecord& r = item.record;
    if (r.count != p.columns.columns) return {countProblem(r, p)};
    const RecordFill fill = fillRecord(*p.master, p.columns, r.values, p.cut, copy, r.longValues);
    cut = fill.cutValues;
    std::vector<std::string> problems;
    for (const FieldRefusal& refusal : fill.refused)
        problems.push_back(p.csvName + " line " + std::to_string(r.valueLines[refusal.column]) +
                           ", field " + std::to_string(refusal.field + 1) + " " +
                           quotedValue(p.master->names[refusal.field]) + ": " + refusal.reason);
    return problems;
}

// The copy's base name from its record ("" when its value gives none).
std::string nameFrom(const NumberedRecord& item, const FillPlan& p, size_t total) {
    const int column = p.columns.nameColumn;
    const std::string* value =
        column >= 0 && static_cast<size_t>(column) < item.record.values.size()
            ? &item.record.values[static_cast<size_t>(column)]
            : nullptr;
    if (column >= 0 && value == nullptr) return {};
    return copyBaseName(p.stem, value, item.number, total);
}

// A base name of up to eight characters in one number, for a list of a
// million names that costs eight bytes a name.
uint64_t packName(const std::string& name) {
    uint64_t packed = 0;
    for (size_t i = 0; i < name.size() && i < dosname::MaxBaseLength; ++i)
        packed |= uint64_t{static_cast<uint8_t>(name[i])} << (8 * i);
    return packed;
}

std::string unpackName(uint64_t packed) {
    std::string name;
    for (; packed != 0; packed >>= 8) name += static_cast<char>(packed & 0xFF);
    return name;
}

// The record filled into `copy` and, where the copies are named from a
// column, its copy's base name (`name`): the messages of its problems.
std::vector<std::string> checkedFill(const NumberedRecord& item, const FillPlan& p,
                                     FormDocument& copy, size_t& cut, std::string& name) {
    std::vector<std::string> problems = fillFrom(item, p, copy, cut);
    if (p.columns.nameColumn < 0 || !problems.empty()) return problems;
    name = nameFrom(item, p, 0);
    if (name.empty()) {
        problems.push_back(
            p.csvName + " line " + std::to_string(item.record.line) + ": the value " +
            quotedValue(item.record.values[static_cast<size_t>(p.columns.nameColumn)]) +
            " gives no file name");
    }
    return problems;
}

// What the first pass found.
struct Checked {
    size_t total = 0;  // records in the whole data
    size_t own = 0;    // records of this shard
    size_t cutValues = 0;
    // With --out and --name: each copy's packed name and its record's
    // line, in the shard's order.
    std::vector<std::pair<uint64_t, int64_t>> names;
};

// Reads the shard's records one after another, counting every record.
class ShardReader {
  public:
    ShardReader(DataFile& data, const FillPlan& p) : data_(data), plan_(p) {}
    bool next(NumberedRecord& item) {
        while (data_.next(item.record)) {
            if (!plan_.shard.owns(++total_)) continue;
            item.number = total_;
            item.ordinal = own_++;
            return true;
        }
        return false;
    }
    size_t total() const { return total_; }
    size_t own() const { return own_; }

  private:
    DataFile& data_;
    const FillPlan& plan_;
    size_t total_ = 0, own_ = 0;
};

// Positions the data after its header, with the records' limits.
void startRecords(DataFile& data, const FillPlan& p) {
    data.open(p.delimiter, p.limits);
    CsvRecord header;
    if (p.header) data.next(header);
}

// The first pass: every record of the shard filled in (on `jobs` cores),
// its problems listed, the copies' names taken where they are saved.
Checked checkRecords(DataFile& data, const FillPlan& p, size_t jobs, bool keepNames,
                     Problems& problems) {
    struct Result {
        std::vector<std::string> problems;
        size_t cut = 0;
        uint64_t name = 0;
        int64_t line = 0;
    };
    Checked checked;
    startRecords(data, p);
    ShardReader reader(data, p);
    orderedWork<NumberedRecord, Result>(
        jobs, [&](NumberedRecord& item) { return reader.next(item); },
        [&](NumberedRecord& item) {
            Result r;
            std::string name;
            r.problems = checkedFill(item, p, workersCopy(), r.cut, name);
            r.line = item.record.line;
            r.name = packName(name);
            return r;
        },
        [&](Result& r) {
            for (std::string& problem : r.problems) problems.add(std::move(problem));
            checked.cutValues += r.cut;
            if (keepNames) checked.names.emplace_back(r.name, r.line);
            return true;
        });
    checked.total = reader.total();
    checked.own = reader.own();
    return checked;
}

// ---- the outputs ----

// Names given twice, each after the first named with the line that has it
// first.
void findSameNames(const Checked& checked, const std::string& csvName, Problems& problems) {
    std::vector<std::pair<uint64_t, int64_t>> sorted = checked.names;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<int64_t, std::string>> found;
    for (size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i].first == 0 || sorted[i].first != sorted[i - 1].first) continue;
        size_t first = i - 1;
        while (first > 0 && sorted[first - 1].first == sorted[i].first) --first;
        found.emplace_back(sorted[i].second, csvName + " line " + std::to_string(sorted[i].second) +
                                                 ": the name " + unpackName(sorted[i].first) +
                                                 CopyExtension + " is also that of line " +
                                                 std::to_string(sorted[first].second));
    }
    std::sort(found.begin(), found.end());
    for (auto& [line, text] : found) problems.add(std::move(text));
}

// The saving of a fill: the copies' names, and the directory they go in.
class SavedCopies {
  public:
    SavedCopies(const std::string& dirName, const FillPlan& p, const Checked& checked)
        : dirName_(dirName), plan_(p), checked_(checked), dir_(openDirectory(dirName)) {}

    // The base name of the shard's copy `k`.
    std::string baseName(size_t k) const {
        if (plan_.columns.nameColumn >= 0) return unpackName(checked_.names[k].first);
        return copyBaseName(plan_.stem, nullptr, plan_.shard.numberOf(k), checked_.total);
    }
    std::string fileName(size_t k) const { return baseName(k) + CopyExtension; }
    const std::string* existing(size_t k) const { return dir_.find(fileName(k)); }

    // The copies that exist already: a problem without --force, and with
    // it where they cannot be replaced.
    void checkExisting(bool force, Problems& problems) const {
        for (size_t k = 0; k < checked_.own; ++k) {
            const std::string* found = existing(k);
            if (found == nullptr) continue;
            const std::string path = (fs::path(dirName_) / *found).string();
            const CopyDirectory::Entry entry = dir_.examine(*found);
            if (!force) {
                problems.add(path + " exists (--force replaces it)");
            } else if (!entry.ordinaryFile && !entry.link) {
                problems.add(path + " is not an ordinary file");
            } else if (entry.readOnly) {
                problems.add(path + " is read-only");
            }
        }
    }

    // Writes copy `k` under its hidden name (a replaced copy keeps the
    // permissions of the one it replaces).
    void stage(size_t k, const std::vector<uint8_t>& bytes) {
        const std::string* found = existing(k);
        std::optional<unsigned> mode;
        if (found != nullptr) {
            const CopyDirectory::Entry entry = dir_.examine(*found);
            if (entry.ordinaryFile) mode = entry.mode;
        }
        dir_.stage(k, bytes, fileName(k), mode);
    }

    void commit() {
        dir_.commit(checked_.own, [this](size_t k) {
            const std::string* found = existing(k);
            return found != nullptr ? CopyDirectory::Target{*found, true}
                                    : CopyDirectory::Target{fileName(k), false};
        });
    }

  private:
    static fs::path openDirectory(const std::string& dirName) {
        if (!isHostDirectory(dirName)) throw InputError(dirName + ": no such directory");
        return dirName;
    }
    std::string dirName_;
    const FillPlan& plan_;
    const Checked& checked_;
    CopyDirectory dir_;
};

// The copy of one record as it is printed: filled in, and in stationery
// mode only its values.
FormDocument& printedCopy(const NumberedRecord& item, const FillPlan& p, bool fieldsOnly) {
    FormDocument& copy = workersCopy();
    size_t cut = 0;
    if (!fillFrom(item, p, copy, cut).empty()) throw DataChanged(p.csvName);
    if (fieldsOnly) copy = stationeryCopy(copy, p.master->fields);
    return copy;
}

// A print job made on a worker: the engine's bytes and the job's title.
struct MadeJob {
    std::vector<uint8_t> bytes;
    std::string title;
};

MadeJob makeJob(FormDocument& doc, const PrinterProfile& profile, const std::string& title) {
    MemoryPrinterPort job;
    printCopy(doc, profile, job, title);
    return {std::move(job.bytes), title};
}

// The second pass over the shard's records: each made into a result on
// `jobs` cores and taken in record order. Throws DataChanged when the data
// gives other records than the first pass found.
template <class Result>
bool madeInOrder(DataFile& data, const FillPlan& p, const Checked& checked, size_t jobs,
                 const std::function<Result(const NumberedRecord&)>& make,
                 const std::function<bool(Result&)>& take) {
    startRecords(data, p);
    ShardReader reader(data, p);
    bool all = true;
    orderedWork<NumberedRecord, Result>(
        jobs, [&](NumberedRecord& item) { return reader.next(item); },
        [&](NumberedRecord& item) { return make(item); }, [&](Result& r) { return all = take(r); });
    if (all && (reader.own() != checked.own || reader.total() != checked.total))
        throw DataChanged(p.csvName);
    return all;
}

// Why a printer did not take a job, in words: its own reason where it gave
// one.
std::string printerTrouble(const PrintResult& r) {
    std::string what;
    switch (r.errorCode) {
        case ErrorCodes::PrinterTimeout:
            what = "the printer does not answer";
            break;
        case ErrorCodes::OutOfPaper:
            what = "the printer is out of paper";
            break;
        default:
            what = "the printer does not take the job";
            break;
    }
    return r.detail.empty() ? what : what + " (" + r.detail + ")";
}

// Sends a job made on a worker to the printer, as the engine would have
// sent it.
PrintResult sendJob(PrinterPort& port, const MadeJob& job) {
    port.setJobTitle(job.title);
    try {
        port.sendBytes(job.bytes);
        port.endJob();
    } catch (const DosError& e) {
        port.abandonJob();
        return {PrintOutcome::PrinterError, e.code, e.detail, {}};
    }
    return {PrintOutcome::Completed, 0, {}, port.jobNote()};
}

// What every output of a fill takes.
struct FillRun {
    const Options& o;
    const FillPlan& plan;
    const Checked& checked;
    size_t jobs;
    std::ostream& err;
    const FillEnvironment& env;
};

int saveCopies(DataFile& data, SavedCopies& saved, const FillRun& run) {
    Progress progress(run.err, run.env.progress, run.checked.own, "copies saved");
    size_t done = 0;
    try {
        madeInOrder<int>(
            data, run.plan, run.checked, run.jobs,
            [&](const NumberedRecord& item) {
                FormDocument& copy = workersCopy();
                size_t cut = 0;
                if (!fillFrom(item, run.plan, copy, cut).empty())
                    throw DataChanged(run.plan.csvName);
                saved.stage(item.ordinal, copyFileBytes(copy));
                return 0;
            },
            [&](int&) {
                progress.step(++done);
                return true;
            });
        saved.commit();
    } catch (const CopyDirectory::CommitError& e) {
        progress.end();
        run.err << Program << ": " << e.what() << "\n";
        if (e.replaced == 0 && e.notRemoved == 0) {
            run.err << Program << ": " << NothingWritten << "\n";
            return FillExit::BadInput;
        }
        run.err << Program << ": ";
        if (e.notRemoved > 0) {
            run.err << e.notRemoved << " new copies could not be removed again";
        } else {
            run.err << "the new copies were removed again";
        }
        if (e.replaced > 0)
            run.err << "; the " << e.replaced << " copies replaced before it stay replaced";
        run.err << "\n";
        return FillExit::Incomplete;
    } catch (const DosError& e) {
        progress.end();
        run.err << Program << ": " << e.what() << "\n" << Program << ": " << NothingWritten << "\n";
        return FillExit::BadInput;
    }
    return FillExit::Done;
}

// The alignment page's job, where one is asked for.
std::optional<MadeJob> alignmentJob(const BatchMaster& master, const PrinterProfile& profile,
                                    const Options& o) {
    if (!o.align) return std::nullopt;
    FormDocument page = alignmentPage(master.doc, master.fields);
    return makeJob(page, profile, fileNameOf(o.files[0]) + " (alignment)");
}

int printCopies(DataFile* data, const BatchMaster& master, const PrinterProfile& profile,
                const FillRun& run) {
    std::optional<CupsSendChoice> cups = run.o.cups;
    if (!cups) cups = cupsSendChoiceFromEnvironment();
    if (!cups) {
        run.err << Program << ": " << CupsChoiceVariable << " must be auto, raw or pages, not "
                << std::getenv(CupsChoiceVariable) << "\n";
        return FillExit::Usage;
    }
    std::unique_ptr<PrinterPort> port = run.env.printerPort(profile, *cups);
    Progress progress(run.err, run.env.progress, run.checked.own, "copies printed");
    size_t sent = 0;
    size_t queued = 0;
    std::string queuedNote;
    std::string failure;
    const auto take = [&](MadeJob& job) {
        const PrintResult r = sendJob(*port, job);
        if (r.outcome == PrintOutcome::PrinterError) {
            failure = job.title + ": " + printerTrouble(r);
            return false;
        }
        if (!r.note.empty()) {
            ++queued;
            queuedNote = r.note;
        }
        progress.step(++sent - (run.o.align ? 1 : 0));
        return true;
    };
    bool all = true;
    if (std::optional<MadeJob> align = alignmentJob(master, profile, run.o)) all = take(*align);
    if (all && data != nullptr) {
        all = madeInOrder<MadeJob>(
            *data, run.plan, run.checked, run.jobs,
            [&](const NumberedRecord& item) {
                FormDocument& copy = printedCopy(item, run.plan, run.o.fieldsOnly);
                return makeJob(copy, profile,
                               nameFrom(item, run.plan, run.checked.total) + CopyExtension);
            },
            take);
    }
    // Jobs waiting behind others are not an error, but not printed yet.
    if (queued > 0) {
        progress.end();
        run.err << Program << ": " << queued << (queued == 1 ? " job waits" : " jobs wait")
                << " in a busy queue (" << queuedNote << ")\n";
    }
    if (all) return FillExit::Done;
    progress.end();
    run.err << Program << ": " << failure << "; that job was dropped";
    if (sent == 0) {
        run.err << "\n" << Program << ": " << NothingPrinted << "\n";
        return FillExit::BadInput;
    }
    run.err << " and no more were sent; " << sent << " printed before it\n";
    return FillExit::Incomplete;
}

// Copies drawn into one part of the PDF on a worker: enough for the part's
// own font to cost little beside its pages, few enough that a batch of a
// thousand copies is spread over every core.
constexpr size_t CopiesAPart = 128;

// A part of the PDF drawn on a worker: its bytes, how many of its copies
// took more than one page, the values cut and the problems of its records
// in their order. A part whose drawing was given up (a record somewhere had
// problems, so nothing will be written) has no bytes.
struct PdfPart {
    std::vector<uint8_t> bytes;
    size_t copies = 0;
    size_t longer = 0;
    size_t cut = 0;
    std::vector<std::string> problems;
    bool drawn = false;
};

// A worker's own faces: cairo's font faces are not shared between
// threads. The caller's thread keeps the faces it was given.
const PreviewFonts& workersFonts(const PreviewFonts& callers, std::thread::id caller) {
    if (std::this_thread::get_id() == caller) return callers;
    thread_local std::shared_ptr<const PreviewFonts> own = PreviewFonts::load();
    return *own;
}

constexpr const char* TooManyToNumber =
    "more records than eight digits can number: name them with --name";

// The counts of the shard's records, read without filling them in: for the
// progress line of a run that reads its data once.
Checked countRecords(DataFile& data, const FillPlan& p) {
    startRecords(data, p);
    ShardReader reader(data, p);
    NumberedRecord item;
    while (reader.next(item)) {
    }
    Checked counted;
    counted.total = reader.total();
    counted.own = reader.own();
    return counted;
}

// The shard's records in parts of CopiesAPart, each part made on `jobs`
// cores, the parts taken in record order. With `counted`, throws
// DataChanged when the data gives other records than it counts.
void partsInOrder(DataFile& data, const FillPlan& p, const Checked* counted, size_t jobs,
                  const std::function<PdfPart(std::vector<NumberedRecord>&)>& make,
                  const std::function<void(PdfPart&)>& take) {
    startRecords(data, p);
    ShardReader reader(data, p);
    orderedWork<std::vector<NumberedRecord>, PdfPart>(
        jobs,
        [&](std::vector<NumberedRecord>& part) {
            part.clear();
            NumberedRecord item;
            while (part.size() < CopiesAPart && reader.next(item)) {
                if (p.columns.nameColumn < 0 && reader.total() > MaxNumberedCopies)
                    throw InputError(TooManyToNumber);
                part.push_back(std::move(item));
            }
            return !part.empty();
        },
        make,
        [&](PdfPart& part) {
            take(part);
            return true;
        },
        1);
    if (counted != nullptr && (reader.own() != counted->own || reader.total() != counted->total))
        throw DataChanged(p.csvName);
}

// One part of the PDF: its records checked and filled in one after another,
// each laid out as the printer would print it and drawn (while `drawing`:
// once a record has problems nothing will be written, and the rest are
// only checked).
PdfPart drawnPart(const std::vector<NumberedRecord>& records, const FillRun& run,
                  const PrinterProfile& profile, const PreviewOptions& options,
                  const PreviewFonts& fonts, bool drawing) {
    PdfPart made;
    std::optional<PdfWriter> part;
    for (const NumberedRecord& item : records) {
        FormDocument& copy = workersCopy();
        size_t cut = 0;
        std::string name;
        std::vector<std::string> problems = checkedFill(item, run.plan, copy, cut, name);
        made.cut += cut;
        for (std::string& problem : problems) made.problems.push_back(std::move(problem));
        if (!made.problems.empty() || !drawing) continue;
        if (!part) part.emplace(fonts);
        if (run.o.fieldsOnly) copy = stationeryCopy(copy, run.plan.master->fields);
        const PrintedJob job = previewJob(makeJob(copy, profile, "").bytes, profile, options);
        for (const PrintedPage& page : job.pages) part->addPage(page);
        made.longer += job.pages.size() > 1 ? 1 : 0;
        ++made.copies;
    }
    if (part && made.copies == records.size()) {
        made.bytes = part->finish(paperSize(options.paper));
        made.drawn = true;
    }
    return made;
}

// A part's records as a worker process's request, and its reply.
void writeRecord(ByteWriter& out, const NumberedRecord& item) {
    const CsvRecord& r = item.record;
    out.number(item.number);
    out.number(item.ordinal);
    out.number(static_cast<uint64_t>(r.line));
    out.number(r.count);
    out.number(r.values.size());
    for (const std::string& v : r.values) out.text(v);
    out.number(r.valueLines.size());
    for (int64_t line : r.valueLines) out.number(static_cast<uint64_t>(line));
    out.number(r.longValues.size());
    for (size_t length : r.longValues) out.number(length);
    for (size_t n : r.delimiters) out.number(n);
}

void readRecord(ByteReader& in, NumberedRecord& item) {
    CsvRecord& r = item.record;
    item.number = in.count();
    item.ordinal = in.count();
    r.line = static_cast<int64_t>(in.number());
    r.count = in.count();
    r.values.resize(in.count());
    for (std::string& v : r.values) v = in.text();
    r.valueLines.resize(in.count());
    for (int64_t& line : r.valueLines) line = static_cast<int64_t>(in.number());
    r.longValues.resize(in.count());
    for (size_t& length : r.longValues) length = in.count();
    for (size_t& n : r.delimiters) n = in.count();
}

// What a worker's reply holds first.
enum class PartReply : uint64_t { Made, PreviewFailed, OutOfMemory };

// In a worker process: the part of the records of `request` drawn, or the
// error that stopped it.
std::vector<uint8_t> servePart(const std::vector<uint8_t>& request, const FillRun& run,
                               const PrinterProfile& profile, const PreviewOptions& options,
                               const PreviewFonts& fonts) {
    ByteReader in(request);
    const bool drawing = in.number() != 0;
    std::vector<NumberedRecord> records(in.count());
    for (NumberedRecord& item : records) readRecord(in, item);
    ByteWriter out;
    try {
        const PdfPart part = drawnPart(records, run, profile, options, fonts, drawing);
        out.number(static_cast<uint64_t>(PartReply::Made));
        out.number(part.copies);
        out.number(part.longer);
        out.number(part.cut);
        out.number(part.drawn ? 1 : 0);
        out.text(
            std::string_view(reinterpret_cast<const char*>(part.bytes.data()), part.bytes.size()));
        out.number(part.problems.size());
        for (const std::string& problem : part.problems) out.text(problem);
    } catch (const PreviewError& e) {
        out = ByteWriter();
        out.number(static_cast<uint64_t>(PartReply::PreviewFailed));
        out.text(e.what());
        out.text(e.reason);
    } catch (const std::bad_alloc&) {
        out = ByteWriter();
        out.number(static_cast<uint64_t>(PartReply::OutOfMemory));
    }
    return std::move(out.bytes());
}

// The part a worker drew, or its error thrown again here.
PdfPart partFrom(const std::vector<uint8_t>& reply) {
    ByteReader in(reply);
    const uint64_t kind = in.number();
    if (kind == static_cast<uint64_t>(PartReply::PreviewFailed)) {
        const std::string what = in.text();
        throw PreviewError(what, in.text());
    }
    if (kind == static_cast<uint64_t>(PartReply::OutOfMemory)) throw std::bad_alloc();
    PdfPart part;
    part.copies = in.count();
    part.longer = in.count();
    part.cut = in.count();
    part.drawn = in.number() != 0;
    const std::string bytes = in.text();
    part.bytes.assign(bytes.begin(), bytes.end());
    part.problems.resize(in.count());
    for (std::string& problem : part.problems) problem = in.text();
    return part;
}

std::vector<uint8_t> partRequest(const std::vector<NumberedRecord>& records, bool drawing) {
    ByteWriter out;
    out.number(drawing ? 1 : 0);
    out.number(records.size());
    for (const NumberedRecord& item : records) writeRecord(out, item);
    return std::move(out.bytes());
}

// The records read once: each checked, laid out as the printer would print
// it and drawn into a part of the PDF on the workers, the parts joined in
// record order into the file, which is put in place whole at the end, and
// only when no record had problems (else they are listed, and nothing is
// written). With more than one job the parts are drawn in worker processes
// (worker_processes.h says why), else, or where they cannot be made, on
// threads of this one.
int previewCopies(DataFile* data, const BatchMaster& master, const PrinterProfile& profile,
                  const PreviewFonts& fonts, const std::string& path, const FillRun& run) {
    PreviewOptions options;
    options.paper = run.o.paper.value_or(systemPaper());
    const PaperSize blank = paperSize(options.paper);
    // The progress line needs the count of the records: read once more
    // for it, without filling them in, only where it is shown.
    std::optional<Checked> counted;
    if (data != nullptr && run.env.progress) counted = countRecords(*data, run.plan);
    Progress progress(run.err, run.env.progress, counted ? counted->own : 0, "copies laid out");
    size_t longer = 0, cut = 0;
    Problems problems;
    const std::thread::id caller = std::this_thread::get_id();
    std::optional<WorkerProcesses> workers;
    if (data != nullptr && run.jobs > 1) {
        try {
            workers.emplace(run.jobs, [&](const std::vector<uint8_t>& request) {
                return servePart(request, run, profile, options, fonts);
            });
        } catch (const std::system_error&) {
            // Drawn on threads instead.
        }
    }
    try {
        PdfJoiner pdf(path);
        if (std::optional<MadeJob> align = alignmentJob(master, profile, run.o)) {
            PdfWriter part(fonts);
            for (const PrintedPage& page : previewJob(align->bytes, profile, options).pages)
                part.addPage(page);
            pdf.add(part.finish(blank));
        }
        if (data != nullptr) {
            size_t done = 0;
            // Set once a record had problems: the parts handed out after it
            // are only checked.
            std::atomic<bool> refused = false;
            partsInOrder(
                *data, run.plan, counted ? &*counted : nullptr, run.jobs,
                [&](std::vector<NumberedRecord>& records) {
                    const bool drawing = !refused.load();
                    if (workers) return partFrom(workers->call(partRequest(records, drawing)));
                    return drawnPart(records, run, profile, options, workersFonts(fonts, caller),
                                     drawing);
                },
                [&](PdfPart& part) {
                    if (!part.problems.empty()) refused = true;
                    for (std::string& problem : part.problems) problems.add(std::move(problem));
                    cut += part.cut;
                    if (problems.any() || !part.drawn) return;
                    pdf.add(part.bytes);
                    longer += part.longer;
                    done += part.copies;
                    progress.step(done);
                });
        }
        progress.end();
        if (problems.any()) {
            problems.report(run.err, NothingWritten);
            return FillExit::BadInput;
        }
        if (cut > 0) run.err << Program << ": " << cut << " values were cut to their fields\n";
        // A PDF needs a page: one blank sheet when no copy was made.
        if (pdf.pages() == 0) pdf.add(PdfWriter(fonts).finish(blank));
        pdf.finish();
    } catch (const PreviewError& e) {
        progress.end();
        run.err << Program << ": " << path << ": " << e.what() << "\n"
                << Program << ": " << NothingWritten << "\n";
        return FillExit::BadInput;
    } catch (const std::bad_alloc&) {
        progress.end();
        run.err << Program << ": " << path << ": out of memory\n"
                << Program << ": " << NothingWritten << "\n";
        return FillExit::BadInput;
    } catch (const WorkerLost& e) {
        progress.end();
        run.err << Program << ": " << path << ": " << e.what() << "\n"
                << Program << ": " << NothingWritten << "\n";
        return FillExit::BadInput;
    }
    if (longer > 0)
        run.err << Program << ": " << longer << " copies took more than one page on this paper\n";
    return FillExit::Done;
}

// The plan of a fill with data: the delimiter (given or recognised), the
// header, the columns and the limits of the records.
FillPlan planFill(const BatchMaster& master, DataFile& data, const Options& o) {
    FillPlan p;
    p.master = &master;
    p.header = o.header;
    p.stem = fs::path(o.files[0]).stem().string();
    p.csvName = o.files[1];
    p.cut = o.truncate;
    p.shard = o.shard;
    const size_t fields = master.fields.size();
    const auto namesField = [&master](const std::string& name) {
        return std::any_of(master.names.begin(), master.names.end(),
                           [&](const std::string& n) { return namesMatch(n, name); });
    };
    p.delimiter =
        o.delimiter ? *o.delimiter : recogniseDelimiter(data.start(), [&](const auto& values) {
            return values.size() == fields ||
                   (o.header && std::any_of(values.begin(), values.end(), namesField));
        });
    // A header has at most a column for each field and the name column.
    data.open(p.delimiter, CsvLimits{fields + 2, MaxHeaderNameBytes});
    CsvRecord header;
    const bool hasHeader = o.header && data.next(header);
    if (hasHeader && header.count > fields + 1)
        throw InputError(p.csvName + " line " + std::to_string(header.line) + ": the header has " +
                         std::to_string(header.count) + " columns (separated by " +
                         delimiterName(p.delimiter) + "), the master has " +
                         std::to_string(fields) + " fields");
    try {
        p.columns =
            planColumns(master, hasHeader ? &header.values : nullptr, o.nameColumn.value_or(""));
    } catch (const PlanError& e) {
        throw InputError(e.what());
    }
    p.header = hasHeader;
    int longest = 0;
    for (const FormField& f : master.fields) longest = std::max(longest, f.length);
    // A value longer than this is longer than any field in any encoding;
    // it is kept only up to here.
    p.limits = CsvLimits{p.columns.columns, MaxUtf8Bytes * static_cast<size_t>(longest + 1)};
    return p;
}

int runFill(const Options& o, std::ostream& err, const FillEnvironment& env) {
    const BatchMaster master = loadMaster(o.files[0]);
    const bool printed = o.print || o.pdfFile;
    // The PDF the copies are laid out into: --pdf's, or a print into the
    // PDF KESTRA_LPT1 names.
    std::optional<std::string> pdfPath = o.pdfFile;
    if (o.print && !env.printerPdf.empty()) pdfPath = env.printerPdf;
    std::shared_ptr<const PreviewFonts> fonts;
    if (pdfPath) {
        try {
            fonts = PreviewFonts::load();
        } catch (const PreviewError& e) {
            throw InputError(std::string("no PDF: ") + e.what());
        }
    }
    PrinterProfile profile;
    if (printed) {
        profile = loadProfile(o, err);
        const std::string why = choosePrintOptions(profile, o.pitch, o.unidirectional);
        if (!why.empty()) throw InputError(why);
    }
    const size_t jobs = o.jobs > 0 ? o.jobs : coresAvailable();
    std::optional<DataFile> data;
    FillPlan plan;
    Checked checked;
    Problems problems;
    std::optional<SavedCopies> saved;
    if (o.files.size() > 1) {
        data.emplace(o.files[1]);
        plan = planFill(master, *data, o);
    }
    // A PDF is checked record by record as it is drawn (previewCopies).
    if (data && !pdfPath) {
        checked =
            checkRecords(*data, plan, jobs, o.outDir && plan.columns.nameColumn >= 0, problems);
        if (plan.columns.nameColumn < 0 && checked.total > MaxNumberedCopies)
            throw InputError(TooManyToNumber);
        if (o.outDir) {
            findSameNames(checked, plan.csvName, problems);
            saved.emplace(*o.outDir, plan, checked);
            if (!problems.any()) saved->checkExisting(o.force, problems);
        }
    }
    if (problems.any()) {
        problems.report(err, o.print && !pdfPath ? NothingPrinted : NothingWritten);
        return FillExit::BadInput;
    }
    if (checked.cutValues > 0)
        err << Program << ": " << checked.cutValues << " values were cut to their fields\n";

    const FillRun run{o, plan, checked, jobs, err, env};
    try {
        if (saved) return saveCopies(*data, *saved, run);
        DataFile* records = data ? &*data : nullptr;
        if (pdfPath) return previewCopies(records, master, profile, *fonts, *pdfPath, run);
        return printCopies(records, master, profile, run);
    } catch (const DataChanged& e) {
        err << Program << ": " << e.what() << "\n"
            << Program << ": " << (o.print && !pdfPath ? "no more was printed" : NothingWritten)
            << "\n";
        return o.print && !pdfPath ? FillExit::Incomplete : FillExit::BadInput;
    }
}

// ---- --fields and --export ----

int listFields(const Options& o, std::ostream& out) {
    const BatchMaster m = loadMaster(o.files[0]);
    out << "Field  Row  Col  Len  Label\n";
    for (size_t i = 0; i < m.fields.size(); ++i) {
        const FormField& f = m.fields[i];
        out << std::setw(5) << i + 1 << std::setw(5) << f.row << std::setw(5) << f.col
            << std::setw(5) << f.length << "  " << m.names[i] << "\n";
    }
    return FillExit::Done;
}

// The filled forms --export reads, one at a time: the files named, or
// every ".FMS" of the one directory named.
class FilledForms {
  public:
    explicit FilledForms(const Options& o) {
        if (o.files.size() == 2 && isHostDirectory(o.files[1])) {
            dir_ = o.files[1];
            dos_.emplace(driveOn(o.files[1]));
            FindState state;
            std::string name;
            try {
                for (int code =
                         dos_->findFirst(std::string(DriveRoot) + "*" + CopyExtension, state, name);
                     code == 0; code = dos_->findNext(state, name))
                    names_.push_back(name);
            } catch (const DosError& e) {
                throw InputError(o.files[1] + ": " + e.what());
            }
            return;
        }
        names_.assign(o.files.begin() + 1, o.files.end());
    }
    size_t size() const { return names_.size(); }
    std::string path(size_t i) const {
        return dos_ ? (fs::path(dir_) / names_[i]).string() : names_[i];
    }
    std::vector<uint8_t> bytes(size_t i) const {
        if (!dos_) return readNamedFile(names_[i], MaxFormFileBytes + 1);
        try {
            return dos_->readFile(DriveRoot + names_[i], MaxFormFileBytes + 1);
        } catch (const DosError& e) {
            throw InputError(path(i) + ": " + e.what());
        }
    }

  private:
    std::string dir_;
    std::optional<DosFileSystem> dos_;
    std::vector<std::string> names_;
};

bool sameFields(const std::vector<FormField>& a, const std::vector<FormField>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.row == y.row && x.col == y.col && x.length == y.length;
    });
}

// The values of a filled form of the master, or why it is none.
std::string formValues(const BatchMaster& m, const std::vector<uint8_t>& bytes,
                       std::vector<std::string>& values, const std::string& masterName) {
    FormDocument doc;
    const FormDamage damage =
        bytes.size() > MaxFormFileBytes ? FormDamage::TooLong : decodeForm(doc, bytes);
    if (damage != FormDamage::None) return formDamageReason(damage);
    const std::vector<FormField> fields = formFields(doc);
    if (doc.width != m.doc.width || !sameFields(fields, m.fields))
        return "not filled in from " + masterName + " (its fields differ)";
    values.clear();
    for (const FormField& f : fields) values.push_back(cp437ToUtf8(fieldText(doc, f)));
    return "";
}

// The forms are read twice: once to check them all, so that nothing is
// written when one is refused, and once to write their records as they
// come, so that memory does not grow with their number.
int exportData(const Options& o, std::ostream& out, std::ostream& err) {
    const BatchMaster m = loadMaster(o.files[0]);
    const FilledForms forms(o);
    const auto safe = [&o](std::vector<std::string> values) {
        if (!o.raw)
            for (std::string& v : values) v = spreadsheetSafe(v);
        return values;
    };
    Problems problems;
    std::vector<std::string> values;
    for (size_t i = 0; i < forms.size(); ++i) {
        const std::string why = formValues(m, forms.bytes(i), values, o.files[0]);
        if (!why.empty()) problems.add(forms.path(i) + ": " + why);
    }
    if (problems.any()) {
        problems.report(err, NothingWritten);
        return FillExit::BadInput;
    }
    out << csvRecordText(safe(m.names));
    for (size_t i = 0; i < forms.size(); ++i) {
        const std::string why = formValues(m, forms.bytes(i), values, o.files[0]);
        if (!why.empty()) {
            err << Program << ": " << forms.path(i) << ": " << why << "; the export stops here\n";
            return FillExit::Incomplete;
        }
        out << csvRecordText(safe(values));
    }
    return FillExit::Done;
}

}  // namespace

int runFillCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const FillEnvironment& env) {
    try {
        const Options o = parseOptions(args);
        if (o.help) {
            out << "Usage: " << FillUsage << FillHelp;
            return FillExit::Done;
        }
        if (o.version) {
            out << Program << " " << env.version << "\n";
            return FillExit::Done;
        }
        switch (o.mode) {
            case Mode::Fields:
                return listFields(o, out);
            case Mode::Export:
                return exportData(o, out, err);
            case Mode::Fill:
                return runFill(o, err, env);
        }
    } catch (const UsageError& e) {
        if (env.refuse) return env.refuse(e.what());
        err << Program << ": " << e.what() << "\n";
        return FillExit::Usage;
    } catch (const InputError& e) {
        err << Program << ": " << e.what() << "\n";
        return FillExit::BadInput;
    }
    return FillExit::Usage;
}

}  // namespace kestra
