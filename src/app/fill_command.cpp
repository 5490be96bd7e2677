// The command line of kestra-fill: the options read (fill_options.h), then
// one of three runs: the fill, the field list and the export
// (fill_export.h). The fill reads the data as a stream, on every core, in
// record order: for saved and printed copies twice, once to check every
// record and count them (fill_records.h), once to make the copies
// (fill_save.h, fill_print.h); for a PDF once, each record checked as its
// page is drawn, since the PDF is put in place only at the end
// (fill_pdf.h).
#include "app/fill_command.h"

#include <sched.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/fill_export.h"
#include "app/fill_inputs.h"
#include "app/fill_options.h"
#include "app/fill_pdf.h"
#include "app/fill_print.h"
#include "app/fill_records.h"
#include "app/fill_report.h"
#include "app/fill_save.h"
#include "models/batch/copies.h"
#include "models/batch/names.h"
#include "models/preview/cups_pages.h"
#include "models/preview/pdf_printer_port.h"
#include "models/print/printer_definition.h"

namespace kestra {

std::unique_ptr<PrinterPort> makeFillPrinterPort(const PrinterProfile& profile,
                                                 CupsSendChoice cups) {
    const DefinitionStrings definition = definitionStrings(profile);
    return makeHostPrinterPort(cupsSubmit(cups), [definition] { return definition; });
}

namespace fill {

namespace {

// The cores this process may run on.
size_t coresAvailable() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// What a fill prints with: the printer profile (with --pitch and --uni)
// and, where the copies are laid out into a PDF, its path and faces.
struct Printing {
    PrinterProfile profile;
    std::optional<std::string> pdfPath;
    std::shared_ptr<const PreviewFonts> fonts;
};

Printing loadPrinting(const Options& o, const FillEnvironment& env, std::ostream& err) {
    Printing printing;
    // The PDF the copies are laid out into: --pdf's, or a print into the
    // PDF KESTRA_LPT1 names.
    printing.pdfPath = o.pdfFile;
    if (o.print && !env.printerPdf.empty()) printing.pdfPath = env.printerPdf;
    if (printing.pdfPath) {
        try {
            printing.fonts = PreviewFonts::load();
        } catch (const PreviewError& e) {
            throw InputError(std::string("no PDF: ") + e.what());
        }
    }
    if (o.print || o.pdfFile) {
        printing.profile = loadProfile(o.printerFile, o.files[0], err);
        const std::string why = choosePrintOptions(printing.profile, o.pitch, o.unidirectional);
        if (!why.empty()) throw InputError(why);
    }
    return printing;
}

// The first pass of saved and printed copies (a PDF is checked record by
// record as it is drawn): every record checked, and with --out the names
// given twice.
Checked checkAll(DataFile& data, const FillPlan& plan, const Options& o, size_t jobs,
                 Problems& problems) {
    const bool named = o.outDir && plan.columns.nameColumn >= 0;
    Checked checked = checkRecords(data, plan, jobs, named, problems);
    if (plan.columns.nameColumn < 0 && checked.total > MaxNumberedCopies)
        throw InputError(TooManyToNumber);
    if (o.outDir) findSameNames(checked, plan.csvName, problems);
    return checked;
}

int runFill(const Options& o, std::ostream& err, const FillEnvironment& env) {
    const BatchMaster master = loadMaster(o.files[0]);
    const Printing printing = loadPrinting(o, env, err);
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
    if (data && !printing.pdfPath) {
        checked = checkAll(*data, plan, o, jobs, problems);
        if (o.outDir) {
            saved.emplace(*o.outDir, plan, checked);
            if (!problems.any()) saved->checkExisting(o.force, problems);
        }
    }
    // Printed copies, not laid out into a PDF: what a message says of them.
    const bool printer = o.print && !printing.pdfPath;
    if (problems.any()) {
        problems.report(err, printer ? NothingPrinted : NothingWritten);
        return FillExit::BadInput;
    }
    if (checked.cutValues > 0)
        err << Program << ": " << checked.cutValues << " values were cut to their fields\n";

    const FillRun run{o, plan, checked, jobs, err, env};
    DataFile* records = data ? &*data : nullptr;
    try {
        if (saved) return saveCopies(*data, *saved, run);
        if (printing.pdfPath)
            return previewCopies(records, master, printing.profile, *printing.fonts,
                                 *printing.pdfPath, run);
        return printCopies(records, master, printing.profile, run);
    } catch (const DataChanged& e) {
        err << Program << ": " << e.what() << "\n"
            << Program << ": " << (printer ? "no more was printed" : NothingWritten) << "\n";
        return printer ? FillExit::Incomplete : FillExit::BadInput;
    }
}

}  // namespace

}  // namespace fill

int runFillCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const FillEnvironment& env) {
    using namespace fill;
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
