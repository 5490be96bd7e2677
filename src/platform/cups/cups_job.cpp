// Printing through CUPS: the destination and what it takes, one job handed
// over and followed with IPP requests to the scheduler (job state, the
// printer's message for the job, the queue's state).
#include "platform/cups/cups_job.h"

#include <cups/cups.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/dos/dos.h"

namespace kestra {

namespace {

using Clock = std::chrono::steady_clock;

// How long libcups may take to reach the scheduler.
constexpr int CupsConnectTimeoutMs = 30000;
// A network printer that kept a refused job is asked to cancel it; it
// gets this long to answer.
constexpr int PrinterConnectTimeoutMs = 3000;
// How long a job is followed after it was handed over, and how often it
// is looked at.
constexpr auto FollowLimit = std::chrono::seconds(4);
constexpr auto FollowInterval = std::chrono::milliseconds(40);
// A job that waits this long while the printer works on another job waits
// in a busy queue.
constexpr auto BusyQueueWait = std::chrono::milliseconds(400);

// The make and model CUPS gives a queue without a driver.
constexpr const char* RawQueueModel = "Local Raw Printer";

// printer-state and printer-is-accepting-jobs as cupsGetNamedDest gives
// them among the destination's options.
constexpr const char* StoppedPrinterState = "5";

struct HttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
};
struct DestFreer {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct DestInfoFreer {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Http = std::unique_ptr<http_t, HttpCloser>;
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

// The scheduler named by CUPS_SERVER or client.conf as they are now.
Http connectToScheduler() {
    cupsSetServer(nullptr);
    return Http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             CupsConnectTimeoutMs, nullptr));
}

// Why CUPS gave no destination, in a few words.
std::string noDestinationReason(http_t* http) {
    if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) return "CUPS server not running";
    // The names CUPS itself looks at first ("lp" in PRINTER means no choice).
    const char* wanted = std::getenv("LPDEST");
    if (wanted == nullptr || *wanted == '\0') {
        wanted = std::getenv("PRINTER");
        if (wanted != nullptr && std::strcmp(wanted, "lp") == 0) wanted = nullptr;
    }
    if (wanted != nullptr && *wanted != '\0')
        return std::string("CUPS printer ") + wanted + " not found";
    cups_dest_t* dests = nullptr;
    int count = cupsGetDests2(http, &dests);
    cupsFreeDests(count, dests);
    return count == 0 ? "No printer set up in CUPS" : "No default printer in CUPS";
}

std::string optionOf(const cups_dest_t* dest, const char* name) {
    const char* value = cupsGetOption(name, dest->num_options, dest->options);
    return value != nullptr ? value : "";
}

std::optional<CupsMedia> defaultMedia(http_t* http, cups_dest_t* dest) {
    std::unique_ptr<cups_dinfo_t, DestInfoFreer> info(cupsCopyDestInfo(http, dest));
    if (!info) return std::nullopt;
    cups_size_t size{};
    if (!cupsGetDestMediaDefault(http, dest, info.get(), CUPS_MEDIA_FLAGS_DEFAULT, &size) ||
        size.width <= 0 || size.length <= 0)
        return std::nullopt;
    return CupsMedia{size.width, size.length};
}

// A request to the scheduler about one of its queues or jobs.
Ipp newRequest(ipp_op_t op) {
    Ipp request(ippNewRequest(op));
    return request;
}

void addUser(ipp_t* request) {
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
}

void addRequested(ipp_t* request, std::initializer_list<const char*> names) {
    std::vector<const char*> list(names);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(list.size()), nullptr, list.data());
}

std::string stringOf(ipp_t* response, const char* name) {
    ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO);
    const char* s = a != nullptr ? ippGetString(a, 0, nullptr) : nullptr;
    return s != nullptr ? s : "";
}

// What the scheduler says of a job.
struct JobStatus {
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    std::vector<std::string> reasons;
    std::string message;  // job-printer-state-message: the printer's last word on it
    std::string uuid;
    bool known = false;
};

JobStatus jobStatus(http_t* http, int jobId) {
    Ipp request = newRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(jobId);
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    addUser(request.get());
    addRequested(request.get(),
                 {"job-state", "job-state-reasons", "job-printer-state-message", "job-uuid"});
    Ipp response(cupsDoRequest(http, request.release(), "/"));
    JobStatus status;
    if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return status;
    ipp_attribute_t* state = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    if (state == nullptr) return status;
    status.known = true;
    status.state = static_cast<ipp_jstate_t>(ippGetInteger(state, 0));
    if (ipp_attribute_t* r =
            ippFindAttribute(response.get(), "job-state-reasons", IPP_TAG_KEYWORD)) {
        for (int i = 0; i < ippGetCount(r); ++i)
            status.reasons.emplace_back(ippGetString(r, i, nullptr));
    }
    status.message = stringOf(response.get(), "job-printer-state-message");
    status.uuid = stringOf(response.get(), "job-uuid");
    return status;
}

// The queue's state now (IPP_PSTATE_*), 0 when the scheduler did not say.
int queueState(http_t* http, const std::string& queue) {
    Ipp request = newRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const std::string uri = "ipp://localhost/printers/" + queue;
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 uri.c_str());
    addUser(request.get());
    addRequested(request.get(), {"printer-state"});
    Ipp response(cupsDoRequest(http, request.release(), "/"));
    if (!response) return 0;
    ipp_attribute_t* state = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
    return state != nullptr ? ippGetInteger(state, 0) : 0;
}

bool hasReason(const JobStatus& s, std::string_view reason) {
    for (const std::string& r : s.reasons)
        if (r == reason) return true;
    return false;
}

// A reason that an IPP printer or CUPS gives for a job that failed: the
// "...-error" keywords ("document-format-error",
// "job-completed-with-errors", ...).
bool isErrorReason(std::string_view reason) {
    return reason.find("-error") != std::string_view::npos;
}

// The printer's message for a job that CUPS still calls completed names a
// failure: the backends' wording for a refused document or a broken
// connection ("Unable to add document to print job.", "Printer cannot
// print supplied content.", "Can't create temporary file").
bool namesAFailure(std::string_view message) {
    static constexpr std::array<std::string_view, 9> Words = {"Unable", "unable", "Can't",
                                                              "cannot", "Cannot", "not supported",
                                                              "rror",   "ailed",  "refused"};
    for (std::string_view w : Words)
        if (message.find(w) != std::string_view::npos) return true;
    return false;
}

// The failure of a job in a few words: the printer's message, else the
// first error reason, else what happened to the job.
std::string failureOf(const JobStatus& s, const char* otherwise) {
    if (!s.message.empty()) return "CUPS: " + s.message;
    for (const std::string& r : s.reasons)
        if (isErrorReason(r)) return "CUPS: " + r;
    return std::string("CUPS: ") + otherwise;
}

// A network printer (an ipp: or ipps: device) that refused a document may
// keep the job CUPS made there, waiting for a document that never comes,
// and take no other job until it is cancelled. The job is found by the
// UUID CUPS gave both, else as the newest unfinished job of this user under
// this title, and cancelled.
void cancelAtPrinter(const std::string& deviceUri, const std::string& uuid,
                     const std::string& title) {
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, deviceUri.c_str(), scheme, sizeof scheme, user,
                        sizeof user, host, sizeof host, &port, resource,
                        sizeof resource) < HTTP_URI_STATUS_OK)
        return;
    const bool ipps = std::strcmp(scheme, "ipps") == 0;
    if (!ipps && std::strcmp(scheme, "ipp") != 0) return;
    Http printer(httpConnect2(host, port, nullptr, AF_UNSPEC,
                              ipps ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED, 1,
                              PrinterConnectTimeoutMs, nullptr));
    if (!printer) return;
    Ipp request = newRequest(IPP_OP_GET_JOBS);
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 deviceUri.c_str());
    addUser(request.get());
    ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                 "not-completed");
    addRequested(request.get(), {"job-id", "job-uuid", "job-name", "job-originating-user-name"});
    Ipp jobs(cupsDoRequest(printer.get(), request.release(), resource));
    if (!jobs) return;
    // The jobs come as groups of attributes, one group a job.
    int found = 0;
    auto consider = [&](int id, const std::string& jobUuid, const std::string& name,
                        const std::string& owner) {
        if (id == 0) return;
        if (!uuid.empty() && jobUuid == uuid) found = id;
        if (jobUuid != uuid && name == title && owner == cupsUser() && id > found) found = id;
    };
    int id = 0;
    std::string jobUuid, name, owner;
    for (ipp_attribute_t* a = ippFirstAttribute(jobs.get()); a != nullptr;
         a = ippNextAttribute(jobs.get())) {
        const char* attr = ippGetName(a);
        if (attr == nullptr) {  // the end of a job's group
            consider(id, jobUuid, name, owner);
            id = 0;
            jobUuid = name = owner = "";
            continue;
        }
        const char* text = ippGetString(a, 0, nullptr);
        if (std::strcmp(attr, "job-id") == 0) id = ippGetInteger(a, 0);
        if (std::strcmp(attr, "job-uuid") == 0 && text != nullptr) jobUuid = text;
        if (std::strcmp(attr, "job-name") == 0 && text != nullptr) name = text;
        if (std::strcmp(attr, "job-originating-user-name") == 0 && text != nullptr) owner = text;
    }
    consider(id, jobUuid, name, owner);
    if (found == 0) return;
    Ipp cancel = newRequest(IPP_OP_CANCEL_JOB);
    ippAddString(cancel.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 deviceUri.c_str());
    ippAddInteger(cancel.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", found);
    addUser(cancel.get());
    Ipp answer(cupsDoRequest(printer.get(), cancel.release(), resource));
}

// A failed job is cancelled wherever it still is.
CupsJobResult failed(http_t* http, const std::string& queue, const std::string& deviceUri,
                     const std::string& title, int jobId, const JobStatus& status,
                     std::string detail) {
    cupsCancelJob2(http, queue.c_str(), jobId, 0);
    cancelAtPrinter(deviceUri, status.uuid, title);
    return {CupsJobState::Failed, std::move(detail), jobId};
}

}  // namespace

CupsDestination findCupsDestination() {
    CupsDestination found;
    Http http = connectToScheduler();
    if (!http) {
        found.failure = "CUPS server not running";
        return found;
    }
    std::unique_ptr<cups_dest_t, DestFreer> dest(cupsGetNamedDest(http.get(), nullptr, nullptr));
    if (!dest) {
        found.failure = noDestinationReason(http.get());
        return found;
    }
    found.name = dest->name;
    if (optionOf(dest.get(), "printer-is-accepting-jobs") == "false") {
        found.failure = "CUPS printer " + found.name + " rejects jobs";
        return found;
    }
    if (optionOf(dest.get(), "printer-state") == StoppedPrinterState) {
        found.failure = "CUPS printer " + found.name + " is paused";
        return found;
    }
    found.wantsPages = optionOf(dest.get(), "printer-make-and-model") != RawQueueModel;
    if (found.wantsPages) found.media = defaultMedia(http.get(), dest.get());
    return found;
}

CupsJobResult submitCupsJob(const CupsDestination& destination, std::span<const uint8_t> document,
                            const std::string& title, CupsFormat format) {
    Http http = connectToScheduler();
    if (!http) return {CupsJobState::Failed, "CUPS server not running", 0};
    std::unique_ptr<cups_dest_t, DestFreer> dest(
        cupsGetNamedDest(http.get(), destination.name.c_str(), nullptr));
    if (!dest) return {CupsJobState::Failed, "CUPS printer " + destination.name + " not found", 0};
    const std::string& queue = destination.name;
    const std::string deviceUri = optionOf(dest.get(), "device-uri");

    const int id =
        cupsCreateJob(http.get(), queue.c_str(), title.c_str(), dest->num_options, dest->options);
    if (id == 0) return {CupsJobState::Failed, std::string("CUPS: ") + cupsLastErrorString(), 0};
    auto refused = [&](const std::string& reason) {
        return failed(http.get(), queue, deviceUri, title, id, {}, "CUPS: " + reason);
    };
    const char* mime = format == CupsFormat::Pdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW;
    if (cupsStartDocument(http.get(), queue.c_str(), id, title.c_str(), mime, 1) !=
        HTTP_STATUS_CONTINUE)
        return refused(cupsLastErrorString());
    if (cupsWriteRequestData(http.get(), reinterpret_cast<const char*>(document.data()),
                             document.size()) != HTTP_STATUS_CONTINUE)
        return refused("the job could not be sent");
    if (cupsFinishDocument(http.get(), queue.c_str()) != IPP_STATUS_OK)
        return refused(cupsLastErrorString());

    // Followed until it is settled, a few seconds at most.
    const Clock::time_point start = Clock::now();
    bool waitingBusy = false;  // since busySince, while the printer works on another job
    Clock::time_point busySince;
    JobStatus status;
    for (;;) {
        status = jobStatus(http.get(), id);
        if (!status.known) return {CupsJobState::Printed, {}, id};  // purged already: done
        switch (status.state) {
            case IPP_JSTATE_COMPLETED: {
                // CUPS may call a job the printer refused completed; the
                // printer's message and the reasons tell.
                bool error = namesAFailure(status.message);
                for (const std::string& r : status.reasons) error = error || isErrorReason(r);
                if (error)
                    return failed(http.get(), queue, deviceUri, title, id, status,
                                  failureOf(status, "job failed"));
                return {CupsJobState::Printed, {}, id};
            }
            case IPP_JSTATE_ABORTED:
                return failed(http.get(), queue, deviceUri, title, id, status,
                              failureOf(status, "job aborted"));
            case IPP_JSTATE_CANCELED:
                return failed(http.get(), queue, deviceUri, title, id, status,
                              failureOf(status, "job cancelled"));
            case IPP_JSTATE_STOPPED:
                return failed(http.get(), queue, deviceUri, title, id, status,
                              failureOf(status, "job stopped"));
            case IPP_JSTATE_HELD:
            case IPP_JSTATE_PENDING: {
                if (hasReason(status, "printer-stopped"))
                    return failed(http.get(), queue, deviceUri, title, id, status,
                                  "CUPS printer " + queue + " is paused");
                // Waiting while the printer prints another job: queued.
                const bool busy = queueState(http.get(), queue) == IPP_PSTATE_PROCESSING;
                if (!busy) {
                    waitingBusy = false;
                } else if (!waitingBusy) {
                    waitingBusy = true;
                    busySince = Clock::now();
                } else if (Clock::now() - busySince >= BusyQueueWait) {
                    return {CupsJobState::Queued, "Queued on " + queue, id};
                }
                break;
            }
            case IPP_JSTATE_PROCESSING:
                break;
        }
        if (Clock::now() - start >= FollowLimit) break;
        std::this_thread::sleep_for(FollowInterval);
    }
    // Still being printed when the time is up: the printer has it. Still
    // waiting: queued.
    if (status.state == IPP_JSTATE_PROCESSING) return {CupsJobState::Printed, {}, id};
    return {CupsJobState::Queued, "Queued on " + queue, id};
}

std::string submitRawCupsJob(const SpoolJob& job) {
    const CupsDestination dest = findCupsDestination();
    if (!dest.failure.empty()) throw DosError(ErrorCodes::DeviceFault, printerDetail(dest.failure));
    const CupsJobResult r = submitCupsJob(dest, job.bytes, job.title, CupsFormat::Raw);
    if (r.state == CupsJobState::Failed)
        throw DosError(ErrorCodes::DeviceFault, printerDetail(r.detail));
    return r.state == CupsJobState::Queued ? r.detail : std::string();
}

}  // namespace kestra
