#include "app/fill_print.h"

#include <cstdlib>
#include <memory>
#include <ostream>

#include "models/batch/copies.h"
#include "models/print/print_engine.h"
#include "platform/dos/dos.h"
#include "platform/printer/printer_port.h"

namespace kestra::fill {

namespace {

// The copy of one record as it is printed: filled in, and in stationery
// mode only its values.
FormDocument& printedCopy(const NumberedRecord& item, const FillPlan& p, bool fieldsOnly) {
    FormDocument& copy = workersCopy();
    size_t cut = 0;
    if (!fillFrom(item, p, copy, cut).empty()) throw DataChanged(p.csvName);
    if (fieldsOnly) copy = stationeryCopy(copy, p.master->fields);
    return copy;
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

// The jobs of a print as they went: how many the printer took, how many of
// those wait in a queue, and why it refused the last where it did.
struct JobsSent {
    size_t sent = 0;
    size_t queued = 0;
    std::string queuedNote;
    std::string failure;
};

// Sends `job` through `port`: false when the printer refused it.
bool sendTo(PrinterPort& port, const MadeJob& job, JobsSent& jobs) {
    const PrintResult r = sendJob(port, job);
    if (r.outcome == PrintOutcome::PrinterError) {
        jobs.failure = job.title + ": " + printerTrouble(r);
        return false;
    }
    if (!r.note.empty()) {
        ++jobs.queued;
        jobs.queuedNote = r.note;
    }
    ++jobs.sent;
    return true;
}

// How CUPS is sent to: --cups, else KESTRA_CUPS (nothing, said on `err`,
// when that is wrong).
std::optional<CupsSendChoice> cupsChoice(const Options& o, std::ostream& err) {
    std::optional<CupsSendChoice> cups = o.cups;
    if (!cups) cups = cupsSendChoiceFromEnvironment();
    if (!cups) {
        err << Program << ": " << CupsChoiceVariable << " must be auto, raw or pages, not "
            << std::getenv(CupsChoiceVariable) << "\n";
    }
    return cups;
}

// The end of a print: the jobs that wait said, and, where the printer
// refused one, how far it went. Returns one of FillExit.
int printEnd(const JobsSent& jobs, bool all, Progress& progress, std::ostream& err) {
    // Jobs waiting behind others are not an error, but not printed yet.
    if (jobs.queued > 0) {
        progress.end();
        err << Program << ": " << jobs.queued << (jobs.queued == 1 ? " job waits" : " jobs wait")
            << " in a busy queue (" << jobs.queuedNote << ")\n";
    }
    if (all) return FillExit::Done;
    progress.end();
    err << Program << ": " << jobs.failure << "; that job was dropped";
    if (jobs.sent == 0) {
        err << "\n" << Program << ": " << NothingPrinted << "\n";
        return FillExit::BadInput;
    }
    err << " and no more were sent; " << jobs.sent << " printed before it\n";
    return FillExit::Incomplete;
}

}  // namespace

MadeJob makeJob(FormDocument& doc, const PrinterProfile& profile, const std::string& title) {
    MemoryPrinterPort job;
    printCopy(doc, profile, job, title);
    return {std::move(job.bytes), title};
}

std::optional<MadeJob> alignmentJob(const BatchMaster& master, const PrinterProfile& profile,
                                    const Options& o) {
    if (!o.align) return std::nullopt;
    FormDocument page = alignmentPage(master.doc, master.fields);
    return makeJob(page, profile, fileNameOf(o.files[0]) + " (alignment)");
}

int printCopies(DataFile* data, const BatchMaster& master, const PrinterProfile& profile,
                const FillRun& run) {
    const std::optional<CupsSendChoice> cups = cupsChoice(run.o, run.err);
    if (!cups) return FillExit::Usage;
    std::unique_ptr<PrinterPort> port = run.env.printerPort(profile, *cups);
    Progress progress(run.err, run.env.progress, run.checked.own, "copies printed");
    JobsSent jobs;
    const auto take = [&](MadeJob& job) {
        if (!sendTo(*port, job, jobs)) return false;
        progress.step(jobs.sent - (run.o.align ? 1 : 0));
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
    return printEnd(jobs, all, progress, run.err);
}

}  // namespace kestra::fill
