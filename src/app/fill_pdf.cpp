#include "app/fill_pdf.h"

#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <system_error>
#include <thread>
#include <vector>

#include "app/fill_print.h"
#include "models/batch/copies.h"
#include "models/batch/names.h"
#include "models/batch/worker_processes.h"
#include "models/preview/pdf_appender.h"
#include "models/preview/pdf_printer_port.h"
#include "models/preview/print_preview.h"

namespace kestra::fill {

namespace {

// ---- a part of the PDF ----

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

// ---- a part drawn in a worker process ----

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

// ---- the run ----

// A worker's own faces: cairo's font faces are not shared between
// threads. The caller's thread keeps the faces it was given.
const PreviewFonts& workersFonts(const PreviewFonts& callers, std::thread::id caller) {
    if (std::this_thread::get_id() == caller) return callers;
    thread_local std::shared_ptr<const PreviewFonts> own = PreviewFonts::load();
    return *own;
}

// Draws the parts of the PDF: in worker processes where there are any
// (worker_processes.h says why), else on threads of this one, each thread
// with faces of its own.
class PartMaker {
  public:
    PartMaker(const FillRun& run, const PrinterProfile& profile, const PreviewOptions& options,
              const PreviewFonts& fonts)
        : run_(run), profile_(profile), options_(options), fonts_(fonts) {}

    // Starts `count` worker processes; where they cannot be made, the
    // parts are drawn on threads instead.
    void startWorkers(size_t count) {
        try {
            workers_.emplace(count, [this](const std::vector<uint8_t>& request) {
                return servePart(request, run_, profile_, options_, fonts_);
            });
        } catch (const std::system_error&) {
            // Drawn on threads instead.
        }
    }

    // The part of `records`, drawn while `drawing` (else only checked).
    PdfPart make(const std::vector<NumberedRecord>& records, bool drawing) {
        if (workers_) return partFrom(workers_->call(partRequest(records, drawing)));
        return drawnPart(records, run_, profile_, options_, workersFonts(fonts_, caller_), drawing);
    }

  private:
    const FillRun& run_;
    const PrinterProfile& profile_;
    const PreviewOptions& options_;
    const PreviewFonts& fonts_;
    const std::thread::id caller_ = std::this_thread::get_id();
    std::optional<WorkerProcesses> workers_;
};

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

// What the parts taken so far came to.
struct PdfTally {
    Problems problems;
    size_t cut = 0;
    size_t longer = 0;
    size_t done = 0;  // copies joined
};

// The alignment page's job laid out as a part of its own, where one is
// asked for.
void addAlignment(PdfJoiner& pdf, const BatchMaster& master, const PrinterProfile& profile,
                  const PreviewOptions& options, const PreviewFonts& fonts, const Options& o) {
    std::optional<MadeJob> align = alignmentJob(master, profile, o);
    if (!align) return;
    PdfWriter part(fonts);
    for (const PrintedPage& page : previewJob(align->bytes, profile, options).pages)
        part.addPage(page);
    pdf.add(part.finish(paperSize(options.paper)));
}

// The records of `data` drawn in parts and joined in their order, until
// one has problems: from then on the parts handed out are only checked,
// and none is joined.
void addRecords(DataFile& data, const Checked* counted, const FillRun& run, PartMaker& maker,
                PdfJoiner& pdf, PdfTally& tally, Progress& progress) {
    // Set once a record had problems: read on the threads that make parts.
    std::atomic<bool> refused = false;
    partsInOrder(
        data, run.plan, counted, run.jobs,
        [&](std::vector<NumberedRecord>& records) { return maker.make(records, !refused.load()); },
        [&](PdfPart& part) {
            if (!part.problems.empty()) refused = true;
            for (std::string& problem : part.problems) tally.problems.add(std::move(problem));
            tally.cut += part.cut;
            if (tally.problems.any() || !part.drawn) return;
            pdf.add(part.bytes);
            tally.longer += part.longer;
            tally.done += part.copies;
            progress.step(tally.done);
        });
}

// The PDF put in place, unless a record had problems (they are listed,
// and nothing is written). Returns one of FillExit.
int finishPdf(PdfJoiner& pdf, const PdfTally& tally, const PreviewFonts& fonts, PaperSize blank,
              std::ostream& err) {
    if (tally.problems.any()) {
        tally.problems.report(err, NothingWritten);
        return FillExit::BadInput;
    }
    if (tally.cut > 0) err << Program << ": " << tally.cut << " values were cut to their fields\n";
    // A PDF needs a page: one blank sheet when no copy was made.
    if (pdf.pages() == 0) pdf.add(PdfWriter(fonts).finish(blank));
    pdf.finish();
    return FillExit::Done;
}

// The PDF at `path` not made, for `why`.
int notWritten(Progress& progress, std::ostream& err, const std::string& path,
               const std::string& why) {
    progress.end();
    err << Program << ": " << path << ": " << why << "\n"
        << Program << ": " << NothingWritten << "\n";
    return FillExit::BadInput;
}

}  // namespace

int previewCopies(DataFile* data, const BatchMaster& master, const PrinterProfile& profile,
                  const PreviewFonts& fonts, const std::string& path, const FillRun& run) {
    PreviewOptions options;
    options.paper = run.o.paper.value_or(systemPaper());
    // The progress line needs the count of the records: read once more
    // for it, without filling them in, only where it is shown.
    std::optional<Checked> counted;
    if (data != nullptr && run.env.progress) counted = countRecords(*data, run.plan);
    Progress progress(run.err, run.env.progress, counted ? counted->own : 0, "copies laid out");
    PdfTally tally;
    PartMaker maker(run, profile, options, fonts);
    if (data != nullptr && run.jobs > 1) maker.startWorkers(run.jobs);
    try {
        PdfJoiner pdf(path);
        addAlignment(pdf, master, profile, options, fonts, run.o);
        if (data != nullptr)
            addRecords(*data, counted ? &*counted : nullptr, run, maker, pdf, tally, progress);
        progress.end();
        const int status = finishPdf(pdf, tally, fonts, paperSize(options.paper), run.err);
        if (status != FillExit::Done) return status;
    } catch (const PreviewError& e) {
        return notWritten(progress, run.err, path, e.what());
    } catch (const std::bad_alloc&) {
        return notWritten(progress, run.err, path, "out of memory");
    } catch (const WorkerLost& e) {
        return notWritten(progress, run.err, path, e.what());
    }
    if (tally.longer > 0)
        run.err << Program << ": " << tally.longer
                << " copies took more than one page on this paper\n";
    return FillExit::Done;
}

}  // namespace kestra::fill
