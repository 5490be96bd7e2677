// The command line of kestra-fill.
#include "app/fill_command.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>

#include "models/batch/copies.h"
#include "models/batch/csv.h"
#include "models/batch/fill.h"
#include "models/batch/names.h"
#include "models/form/form_file.h"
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
// A CSV file is read whole; far more than any batch of forms needs.
constexpr size_t MaxCsvBytes = size_t{1} << 30;
// Problems beyond this many are counted, not listed.
constexpr size_t MaxListedProblems = 20;
// The drive a directory of the command line is seen through.
constexpr const char* DriveRoot = "C:\\";
constexpr char DriveLetter = 'C';

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Bad input found before anything was done: one message.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Mode { Fill, Fields, Export };

struct Options {
    Mode mode = Mode::Fill;
    std::vector<std::string> files;
    std::optional<std::string> outDir;
    std::optional<std::string> pdfFile;
    std::optional<std::string> nameColumn;
    std::optional<std::string> printerFile;
    std::optional<PaperKind> paper;
    bool print = false;
    bool header = false;
    bool force = false;
    bool truncate = false;
    bool unidirectional = false;
    bool fieldsOnly = false;
    bool align = false;
    bool help = false;
    bool version = false;
    PitchChoice pitch = PitchChoice::Default;
};

}  // namespace

const char* const FillUsage =
    "kestra-fill [OPTION...] MASTER.FM_ DATA.csv (--out DIR | --print | --pdf OUT.pdf)\n"
    "       kestra-fill --fields MASTER.FM_\n"
    "       kestra-fill --export MASTER.FM_ (FILLED.FMS... | DIR)\n";

const char* const FillHelp =
    "Fills in the master form once for every record of DATA.csv, typing each value\n"
    "into its field as the fill-in editor does, and saves, prints or previews the\n"
    "copies; or lists the master's fields; or writes the data of filled forms as\n"
    "CSV to standard output.\n"
    "\n"
    "The fields are the runs of underscores of the master, in the order Tab visits\n"
    "them where the master has tab stops on its fields, else row by row; the\n"
    "master text left of a field is its label (a field without one is \"Field N\").\n"
    "Each record gives the fields' values in that order, or, with --header, under\n"
    "column names that match the labels. DATA.csv is UTF-8 CSV (RFC 4180).\n"
    "\n"
    "  --out DIR         save each copy in DIR as a .FMS file\n"
    "  --print           print each copy as a job of its own\n"
    "  --pdf OUT.pdf     one page per copy in OUT.pdf, as the printer would print it\n"
    "  --paper a4|letter the paper of the PDF (default: $PAPERSIZE, else\n"
    "                    /etc/papersize, else letter)\n"
    "  --header          the first record names the columns\n"
    "  --name COL        name each copy from column COL (a number from 1, or a\n"
    "                    header name); without it the copies are numbered\n"
    "  --force           replace copies that exist in DIR\n"
    "  --truncate        cut values that are longer than their fields\n"
    "  --printer FILE    the printer definition (.PRT) to print with; without it,\n"
    "                    the one KS.INI beside the master names\n"
    "  --pitch P         10, 12, 15 or off (no pitch command); without it 10\n"
    "  --uni             print unidirectionally\n"
    "  --fields-only     stationery: print only the values, in their places, with\n"
    "                    no master text and no underlining, for pre-printed forms\n"
    "  --align           first an alignment page: an underlined X on every field\n"
    "                    position (DATA.csv may then be left out)\n"
    "  --help, --version\n"
    "\n"
    "Nothing is written or printed when a record cannot be filled in: every\n"
    "problem is listed with its CSV line and field. Exit status: 0 done, 1 bad\n"
    "input (nothing done), 2 bad command line, 3 writing or printing failed part\n"
    "way. --print sends to the file or device KESTRA_LPT1 names (a name ending in\n"
    ".pdf: the copies are laid out into that PDF), else to CUPS.\n";

namespace {

// ---- the command line ----

std::optional<PitchChoice> pitchFrom(const std::string& text) {
    if (text == "10") return PitchChoice::Cpi10;
    if (text == "12") return PitchChoice::Cpi12;
    if (text == "15") return PitchChoice::Cpi15;
    if (text == "off" || text == "OFF" || text == "Off") return PitchChoice::Off;
    return std::nullopt;
}

Options parseOptions(const std::vector<std::string>& args) {
    Options o;
    std::optional<Mode> mode;
    const auto setMode = [&](Mode m) {
        if (mode && *mode != m) throw UsageError("--fields and --export go alone");
        mode = m;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> attached;
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            attached = arg.substr(arg.find('=') + 1);
            arg.erase(arg.find('='));
        }
        const auto value = [&]() -> std::string {
            if (attached) return *attached;
            if (i + 1 >= args.size()) throw UsageError(arg + " wants a value");
            return args[++i];
        };
        const auto flag = [&](bool& f) {
            if (attached) throw UsageError(arg + " takes no value");
            f = true;
        };
        if (arg == "--out") {
            o.outDir = value();
        } else if (arg == "--pdf") {
            o.pdfFile = value();
        } else if (arg == "--name") {
            o.nameColumn = value();
        } else if (arg == "--printer") {
            o.printerFile = value();
        } else if (arg == "--paper") {
            const std::string p = value();
            o.paper = paperFromName(p);
            if (!o.paper) throw UsageError("--paper is a4 or letter, not " + p);
        } else if (arg == "--pitch") {
            const std::string p = value();
            const std::optional<PitchChoice> choice = pitchFrom(p);
            if (!choice) throw UsageError("--pitch is 10, 12, 15 or off, not " + p);
            o.pitch = *choice;
        } else if (arg == "--print") {
            flag(o.print);
        } else if (arg == "--header") {
            flag(o.header);
        } else if (arg == "--force") {
            flag(o.force);
        } else if (arg == "--truncate") {
            flag(o.truncate);
        } else if (arg == "--uni") {
            flag(o.unidirectional);
        } else if (arg == "--fields-only") {
            flag(o.fieldsOnly);
        } else if (arg == "--align") {
            flag(o.align);
        } else if (arg == "--help") {
            flag(o.help);
        } else if (arg == "--version") {
            flag(o.version);
        } else if (arg == "--fields") {
            setMode(Mode::Fields);
        } else if (arg == "--export") {
            setMode(Mode::Export);
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            throw UsageError("unknown option " + arg);
        } else {
            o.files.push_back(arg);
        }
    }
    if (o.help || o.version) {
        if (args.size() != 1) throw UsageError("--help and --version go alone");
        return o;
    }
    o.mode = mode.value_or(Mode::Fill);
    const bool fillOptions = o.outDir || o.pdfFile || o.print || o.header || o.nameColumn ||
                             o.force || o.truncate || o.align || o.fieldsOnly;
    if (o.mode != Mode::Fill) {
        if (fillOptions || o.printerFile || o.paper || o.unidirectional ||
            o.pitch != PitchChoice::Default)
            throw UsageError(std::string(o.mode == Mode::Fields ? "--fields" : "--export") +
                             " takes no other options");
        if (o.mode == Mode::Fields && o.files.size() != 1)
            throw UsageError("--fields takes one master");
        if (o.mode == Mode::Export && o.files.size() < 2)
            throw UsageError("--export takes a master and filled forms or a directory");
        return o;
    }
    const int outputs = (o.outDir ? 1 : 0) + (o.print ? 1 : 0) + (o.pdfFile ? 1 : 0);
    if (outputs != 1) throw UsageError("say where the copies go: --out DIR, --print or --pdf FILE");
    const bool printed = o.print || o.pdfFile;
    if (!printed && (o.printerFile || o.unidirectional || o.pitch != PitchChoice::Default ||
                     o.fieldsOnly || o.align))
        throw UsageError(
            "--printer, --pitch, --uni, --fields-only and --align go with --print "
            "or --pdf");
    if (o.outDir == std::nullopt && o.force) throw UsageError("--force goes with --out");
    if (!o.pdfFile && o.paper) throw UsageError("--paper goes with --pdf");
    const size_t wanted = o.align ? 1 : 2;
    if (o.files.size() < wanted || o.files.size() > 2)
        throw UsageError(o.files.size() > 2 ? "too many files" : "give a master and a CSV file");
    if (o.files.size() == 1 && (o.header || o.nameColumn || o.truncate))
        throw UsageError("--header, --name and --truncate need a CSV file");
    return o;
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

class Problems {
  public:
    void add(std::string text) { list_.push_back(std::move(text)); }
    bool any() const { return !list_.empty(); }
    void report(std::ostream& err) const {
        for (size_t i = 0; i < list_.size() && i < MaxListedProblems; ++i)
            err << Program << ": " << list_[i] << "\n";
        if (list_.size() > MaxListedProblems)
            err << Program << ": ... and " << list_.size() - MaxListedProblems
                << " more problems\n";
        err << Program << ": nothing was done\n";
    }

  private:
    std::vector<std::string> list_;
};

// "done / total" on one line of a terminal, written again as the count
// grows by a thousandth of the total, and ended when the work is.
class Progress {
  public:
    Progress(std::ostream& err, bool on, size_t total, const char* what)
        : err_(err), on_(on && total > 0), total_(total), what_(what) {}
    ~Progress() {
        if (shown_) err_ << "\n";
    }
    void step(size_t done) {
        constexpr size_t Steps = 1000;
        if (!on_ || (done != total_ && done * Steps / total_ == last_ * Steps / total_ && shown_))
            return;
        last_ = done;
        shown_ = true;
        err_ << "\r" << Program << ": " << done << " / " << total_ << " " << what_ << std::flush;
    }

  private:
    std::ostream& err_;
    bool on_;
    size_t total_;
    const char* what_;
    size_t last_ = 0;
    bool shown_ = false;
};

// ---- the records ----

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// One copy to make: its record and its name.
struct Copy {
    const CsvRecord* record = nullptr;
    std::string baseName;
};

class Batch {
  public:
    Batch(const BatchMaster& master, const ColumnPlan& plan, const Options& o)
        : master_(master),
          plan_(plan),
          csvName_(o.files.size() > 1 ? o.files[1] : ""),
          cut_(o.truncate) {}

    // Fills `copy` (a copy of the master) from `record`; false, with the
    // problems added, when the record cannot be filled in.
    bool fill(const CsvRecord& record, FormDocument& copy, Problems& problems) {
        const RecordFill r = fillRecord(master_, plan_, record.values, cut_, copy);
        const std::string at = csvName_ + " line " + std::to_string(record.line);
        if (r.wrongCount) {
            problems.add(at + ": " + std::to_string(record.values.size()) + " values, " +
                         (plan_.byName
                              ? "the header has " + std::to_string(plan_.columns) + " columns"
                              : "the master has " + std::to_string(plan_.columns) + " fields"));
            return false;
        }
        for (const FieldRefusal& refusal : r.refused)
            problems.add(csvName_ + " line " + std::to_string(record.valueLines[refusal.column]) +
                         ", field " + std::to_string(refusal.field + 1) + " " +
                         quoted(master_.names[refusal.field]) + ": " + refusal.reason);
        cutValues_ += r.cutValues;
        return r.filled();
    }
    size_t cutValues() const { return cutValues_; }

  private:
    const BatchMaster& master_;
    const ColumnPlan& plan_;
    std::string csvName_;
    bool cut_;
    size_t cutValues_ = 0;
};

// The copies' names: from the name column, or numbered after the master.
// Names given twice are a problem where the copies are saved.
std::vector<Copy> nameCopies(const std::vector<CsvRecord>& records, size_t first,
                             const ColumnPlan& plan, const Options& o, Problems& problems) {
    std::vector<Copy> copies;
    const size_t total = records.size() - first;
    const std::string master = fs::path(o.files[0]).stem().string();
    std::vector<std::pair<std::string, int>> seen;
    for (size_t i = first; i < records.size(); ++i) {
        const CsvRecord& r = records[i];
        Copy copy{&r, {}};
        if (plan.nameColumn < 0) {
            copy.baseName = copyBaseName(master, nullptr, i - first + 1, total);
        } else if (static_cast<size_t>(plan.nameColumn) < r.values.size()) {
            copy.baseName = copyBaseName(master, &r.values[plan.nameColumn], i - first + 1, total);
            if (copy.baseName.empty())
                problems.add(o.files[1] + " line " + std::to_string(r.line) + ": the value " +
                             quoted(r.values[plan.nameColumn]) + " gives no file name");
        }
        if (o.outDir && !copy.baseName.empty()) {
            const auto dup = std::find_if(seen.begin(), seen.end(),
                                          [&](const auto& s) { return s.first == copy.baseName; });
            if (dup != seen.end())
                problems.add(o.files[1] + " line " + std::to_string(r.line) + ": the name " +
                             copy.baseName + CopyExtension + " is also that of line " +
                             std::to_string(dup->second));
            else
                seen.emplace_back(copy.baseName, r.line);
        }
        copies.push_back(std::move(copy));
    }
    if (plan.nameColumn < 0 && total > MaxNumberedCopies)
        throw InputError("more records than eight digits can number: name them with --name");
    return copies;
}

// ---- the outputs ----

// The 8.3 names of the files in the directory `dos` shows as drive C.
std::set<std::string> filesOn(const DosFileSystem& dos, const std::string& dirName) {
    std::set<std::string> names;
    FindState state;
    std::string name;
    int code = 0;
    try {
        for (code = dos.findFirst(std::string(DriveRoot) + "*.*", state, name); code == 0;
             code = dos.findNext(state, name))
            names.insert(name);
    } catch (const DosError& e) {
        throw InputError(dirName + ": " + e.what());
    }
    if (code != ErrorCodes::NoFileFirst && code != ErrorCodes::NoMoreFiles)
        throw InputError(dirName + ": cannot be listed (error " + std::to_string(code) + ")");
    return names;
}

// The copies saved in one go: the new files all at once (the directory is
// looked through once, and a failure takes back every file made), then,
// with --force, the files they replace, each in one step.
int saveCopies(const std::vector<Copy>& copies, Batch& batch, const Options& o, std::ostream& err,
               const FillEnvironment& env) {
    const std::string& dirName = *o.outDir;
    if (!isHostDirectory(dirName)) throw InputError(dirName + ": no such directory");
    DosFileSystem dos = driveOn(dirName);
    const std::set<std::string> present = filesOn(dos, dirName);
    std::vector<size_t> fresh, replaced;
    Problems taken;
    for (size_t i = 0; i < copies.size(); ++i) {
        const std::string file = copies[i].baseName + CopyExtension;
        if (present.count(file) == 0) {
            fresh.push_back(i);
            continue;
        }
        replaced.push_back(i);
        if (!o.force)
            taken.add((fs::path(dirName) / file).string() + " exists (--force replaces it)");
    }
    if (taken.any()) {
        taken.report(err);
        return FillExit::BadInput;
    }

    Progress progress(err, env.progress, copies.size(), "copies saved");
    FormDocument copy;
    Problems unexpected;
    const auto bytesOf = [&](size_t i) {
        batch.fill(*copies[i].record, copy, unexpected);
        return copyFileBytes(copy);
    };
    std::vector<std::string> freshNames;
    for (size_t i : fresh) freshNames.push_back(copies[i].baseName + CopyExtension);
    size_t done = 0;
    const auto failed = [&](const std::string& file, const DosError& e, size_t kept) {
        err << (done > 0 && env.progress ? "\n" : "") << Program << ": " << file << ": " << e.what()
            << "\n"
            << Program << ": the new copies were removed again";
        if (kept > 0) err << "; the " << kept << " copies replaced before it stay replaced";
        err << "\n";
        return FillExit::Incomplete;
    };
    try {
        dos.writeNewFiles(DriveRoot, freshNames, [&](size_t k) {
            progress.step(++done);
            return bytesOf(fresh[k]);
        });
    } catch (const DosError& e) {
        return failed(dirName, e, 0);
    }
    for (size_t r = 0; r < replaced.size(); ++r) {
        const std::string file = copies[replaced[r]].baseName + CopyExtension;
        try {
            dos.writeFileAtomic(DriveRoot + file, bytesOf(replaced[r]));
        } catch (const DosError& e) {
            for (const std::string& name : freshNames) {
                try {
                    dos.remove(DriveRoot + name);
                } catch (const DosError&) {
                }
            }
            return failed(file, e, r);
        }
        progress.step(++done);
    }
    return FillExit::Done;
}

// The documents a print or preview sends, one job each: the alignment page
// first where asked for, then every copy, in stationery mode only its
// values. `send` returns false to stop.
template <class Send>
bool forEachJob(const BatchMaster& master, const std::vector<Copy>& copies, Batch& batch,
                const Options& o, Send send) {
    if (o.align) {
        FormDocument page = alignmentPage(master.doc, master.fields);
        if (!send(page, fileNameOf(o.files[0]) + " (alignment)", 0)) return false;
    }
    FormDocument copy;
    Problems unexpected;
    for (size_t i = 0; i < copies.size(); ++i) {
        batch.fill(*copies[i].record, copy, unexpected);
        if (o.fieldsOnly) copy = stationeryCopy(copy, master.fields);
        if (!send(copy, copies[i].baseName + CopyExtension, i + 1)) return false;
    }
    return true;
}

int printCopies(const BatchMaster& master, const std::vector<Copy>& copies, Batch& batch,
                const PrinterProfile& profile, const Options& o, std::ostream& err,
                const FillEnvironment& env) {
    std::unique_ptr<PrinterPort> port = env.printerPort();
    Progress progress(err, env.progress, copies.size(), "copies printed");
    std::string failure;
    const bool all = forEachJob(
        master, copies, batch, o, [&](FormDocument& doc, const std::string& title, size_t done) {
            const PrintResult r = printCopy(doc, profile, *port, title);
            if (r.outcome == PrintOutcome::PrinterError) {
                failure = title + ": printer error " + std::to_string(r.errorCode) +
                          (r.detail.empty() ? "" : " (" + r.detail + ")");
                return false;
            }
            progress.step(done);
            return true;
        });
    if (all) return FillExit::Done;
    err << "\n" << Program << ": " << failure << "; that job was dropped and no more were sent\n";
    return FillExit::Incomplete;
}

// Every job laid out as the printer would print it, its pages written to
// the PDF page by page as they come (one page in memory at a time); the
// file is put in place whole at the end.
int previewCopies(const BatchMaster& master, const std::vector<Copy>& copies, Batch& batch,
                  const PrinterProfile& profile, const PreviewFonts& fonts, const std::string& path,
                  const Options& o, std::ostream& err, const FillEnvironment& env) {
    PreviewOptions options;
    options.paper = o.paper.value_or(systemPaper());
    Progress progress(err, env.progress, copies.size(), "copies laid out");
    size_t longer = 0;
    try {
        PdfWriter pdf(fonts, path);
        forEachJob(master, copies, batch, o,
                   [&](FormDocument& doc, const std::string& title, size_t done) {
                       MemoryPrinterPort job;
                       printCopy(doc, profile, job, title);
                       SpanSource stream(job.bytes);
                       longer += previewJobInto(stream, profile, options, pdf).pageCount > 1;
                       progress.step(done);
                       return true;
                   });
        pdf.finish(paperSize(options.paper));
    } catch (const PreviewError& e) {
        err << Program << ": " << path << ": " << e.what() << "\n";
        return FillExit::Incomplete;
    } catch (const std::bad_alloc&) {
        err << Program << ": " << path << ": out of memory; the PDF was not written\n";
        return FillExit::Incomplete;
    }
    if (longer > 0)
        err << Program << ": " << longer << " copies took more than one page on this paper\n";
    return FillExit::Done;
}

int runFill(const Options& o, std::ostream& err, const FillEnvironment& env) {
    const BatchMaster master = loadMaster(o.files[0]);
    const bool printed = o.print || o.pdfFile;
    PrinterProfile profile;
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
    if (printed) {
        profile = loadProfile(o, err);
        const std::string why = choosePrintOptions(profile, o.pitch, o.unidirectional);
        if (!why.empty()) throw InputError(why);
    }
    std::vector<CsvRecord> records;
    if (o.files.size() > 1) {
        const std::vector<uint8_t> bytes = readNamedFile(o.files[1], MaxCsvBytes + 1);
        if (bytes.size() > MaxCsvBytes) throw InputError(o.files[1] + ": too large");
        try {
            records = readCsv({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        } catch (const CsvError& e) {
            throw InputError(o.files[1] + " line " + std::to_string(e.line) + ": " + e.what());
        }
    }
    const size_t first = o.header && !records.empty() ? 1 : 0;
    ColumnPlan plan;
    try {
        plan = planColumns(master, first == 1 ? &records[0].values : nullptr,
                           o.nameColumn.value_or(""));
    } catch (const PlanError& e) {
        throw InputError(e.what());
    }

    Problems problems;
    const std::vector<Copy> copies = nameCopies(records, first, plan, o, problems);
    Batch batch(master, plan, o);
    FormDocument copy;
    for (const Copy& c : copies) batch.fill(*c.record, copy, problems);
    if (problems.any()) {
        problems.report(err);
        return FillExit::BadInput;
    }
    if (batch.cutValues() > 0)
        err << Program << ": " << batch.cutValues() << " values were cut to their fields\n";

    if (o.outDir) return saveCopies(copies, batch, o, err, env);
    if (pdfPath)
        return previewCopies(master, copies, batch, profile, *fonts, *pdfPath, o, err, env);
    return printCopies(master, copies, batch, profile, o, err, env);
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

// The filled forms --export reads: the files named, or every ".FMS" of
// the one directory named.
std::vector<std::pair<std::string, std::vector<uint8_t>>> filledForms(const Options& o) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> forms;
    if (o.files.size() == 2 && isHostDirectory(o.files[1])) {
        const DosFileSystem dos = driveOn(o.files[1]);
        FindState state;
        std::string name;
        try {
            int code = dos.findFirst(std::string(DriveRoot) + "*" + CopyExtension, state, name);
            for (; code == 0; code = dos.findNext(state, name)) {
                forms.emplace_back((fs::path(o.files[1]) / name).string(),
                                   dos.readFile(DriveRoot + name, MaxFormFileBytes + 1));
            }
        } catch (const DosError& e) {
            throw InputError(o.files[1] + ": " + e.what());
        }
        return forms;
    }
    for (size_t i = 1; i < o.files.size(); ++i)
        forms.emplace_back(o.files[i], readNamedFile(o.files[i], MaxFormFileBytes + 1));
    return forms;
}

bool sameFields(const std::vector<FormField>& a, const std::vector<FormField>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.row == y.row && x.col == y.col && x.length == y.length;
    });
}

int exportData(const Options& o, std::ostream& out, std::ostream& err) {
    const BatchMaster m = loadMaster(o.files[0]);
    Problems problems;
    std::string csv = csvRecordText(m.names);
    for (const auto& [path, bytes] : filledForms(o)) {
        FormDocument doc;
        const FormDamage damage =
            bytes.size() > MaxFormFileBytes ? FormDamage::TooLong : decodeForm(doc, bytes);
        if (damage != FormDamage::None) {
            problems.add(path + ": " + formDamageReason(damage));
            continue;
        }
        const std::vector<FormField> fields = formFields(doc);
        if (doc.width != m.doc.width || !sameFields(fields, m.fields)) {
            problems.add(path + ": not filled in from " + o.files[0] + " (its fields differ)");
            continue;
        }
        std::vector<std::string> values;
        for (const FormField& f : fields) values.push_back(cp437ToUtf8(fieldText(doc, f)));
        csv += csvRecordText(values);
    }
    if (problems.any()) {
        problems.report(err);
        return FillExit::BadInput;
    }
    out << csv;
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
