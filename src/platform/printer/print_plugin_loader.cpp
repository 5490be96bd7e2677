/*
 * Finds and opens the print plug-in when a job first needs it, and passes jobs to its C table for
 * the PDF preview and for CUPS. Both routes get the table from PrintPlugin::table(), wrap the job
 * in a JobView and make the call with a zeroed status. A failure goes through PrintPlugin::fail(),
 * which turns the status into a DosError. The PrintPlugin is held by shared pointer, so the
 * library stays open as long as a port or submit function uses it.
 */
#include "platform/printer/print_plugin_loader.h"

#include <dlfcn.h>

#include <cstring>
#include <utility>

#include "platform/dos/dos.h"

namespace kestra {

namespace fs = std::filesystem;

namespace {

// The short reasons for the printer error on the bottom row, which shows
// 30 characters of them.
constexpr const char* MissingDetail = KESTRA_PRINT_PLUGIN_FILE " missing";
// At 27 characters this fits the row's 30, and the "missing" text takes 26.
constexpr const char* UnusableDetail = KESTRA_PRINT_PLUGIN_FILE " unusable";

// A job of a form is a few kilobytes; this bounds a runaway one.
constexpr size_t MaxPreviewJobBytes = size_t{64} << 20;

// Zeroing gives code 0 and two empty strings, so a status the plug-in leaves untouched can still
// be read.
kestra_print_status emptyStatus() {
    kestra_print_status status;
    std::memset(&status, 0, sizeof status);
    return status;
}

// A job and the storage its C view points into.
class JobView {
  public:
    JobView(std::span<const uint8_t> bytes, const std::string& title,
            const DefinitionStrings& definition) {
        for (const std::string& item : definition)
            items_.push_back({reinterpret_cast<const uint8_t*>(item.data()), item.size()});
        job_.stream = {bytes.data(), bytes.size()};
        job_.title = title.c_str();
        // Any count of items other than 31 is passed as NULL, which selects the built-in PLAIN
        // printer.
        job_.definition = items_.size() == KESTRA_PRINT_DEFINITION_ITEMS ? items_.data() : nullptr;
    }
    const kestra_print_job* get() const { return &job_; }

  private:
    // job_.definition points into this vector, so it must not change after the constructor.
    std::vector<kestra_print_bytes> items_;
    kestra_print_job job_{};
};

// The preview through the plug-in. The document is opened at the first job,
// so the plug-in and its font are looked for only when something prints.
class PluginPdfPrinterPort : public PrinterPort {
  public:
    PluginPdfPrinterPort(std::string path, DefinitionSource definition,
                         std::shared_ptr<PrintPlugin> plugin)
        : path_(std::move(path)), definition_(std::move(definition)), plugin_(std::move(plugin)) {}
    // A document exists only if table() succeeded before, so the call here returns the stored
    // table and cannot throw.
    ~PluginPdfPrinterPort() override {
        if (document_ != nullptr) plugin_->table().pdf_close(document_);
    }

    void send(uint8_t byte) override {
        // The test comes before the append: a job of exactly 67,108,864 bytes is accepted and the
        // next byte throws.
        if (job_.size() >= MaxPreviewJobBytes) {
            throw DosError(ErrorCodes::DeviceFault, "Print job too large for the preview");
        }
        job_.push_back(byte);
    }

    void endJob() override {
        std::vector<uint8_t> job;
        // Taking the bytes out first leaves job_ empty for the next job, even when a call below
        // throws.
        job.swap(job_);
        // An empty job ends here, before table() would load the plug-in.
        if (job.empty()) return;
        const kestra_print_plugin& table = plugin_->table();
        kestra_print_status status = emptyStatus();
        // A failed open leaves document_ null, so the next job tries again; after a success, later
        // jobs add to the same document.
        if (document_ == nullptr) {
            document_ = table.pdf_open(path_.c_str(), &status);
            if (document_ == nullptr) plugin_->fail(status);
        }
        const JobView view(job, std::string(), definition_ ? definition_() : DefinitionStrings{});
        if (table.pdf_add_job(document_, view.get(), &status) != 0) plugin_->fail(status);
    }

    // A job stopped by a printer error adds no pages.
    void abandonJob() override { job_.clear(); }

  private:
    std::string path_;
    DefinitionSource definition_;
    std::shared_ptr<PrintPlugin> plugin_;
    kestra_pdf_document* document_ = nullptr;
    std::vector<uint8_t> job_;
};

}  // namespace

// For /opt/k/bin/app and "../lib/kestra/plugins" this gives
// /opt/k/lib/kestra/plugins/libkestra-print.so, then /opt/k/bin/libkestra-print.so. An empty
// relativeToBin leaves only the second.
std::vector<fs::path> printPluginCandidates(const fs::path& exe, const std::string& relativeToBin) {
    const fs::path bin = exe.parent_path();
    std::vector<fs::path> out;
    if (!relativeToBin.empty())
        out.push_back((bin / relativeToBin / KESTRA_PRINT_PLUGIN_FILE).lexically_normal());
    out.push_back((bin / KESTRA_PRINT_PLUGIN_FILE).lexically_normal());
    return out;
}

PrintPlugin::PrintPlugin(std::vector<fs::path> candidates)
    : find_([candidates = std::move(candidates)] { return candidates; }) {}

PrintPlugin::PrintPlugin(CandidateFinder find) : find_(std::move(find)) {}

PrintPlugin::~PrintPlugin() {
    // Opened with RTLD_NODELETE: the libraries it brought in (fontconfig,
    // libcups) may have registered exit handlers, so the code stays mapped.
    if (handle_ != nullptr) ::dlclose(handle_);
}

std::shared_ptr<PrintPlugin> PrintPlugin::forProgram(const std::string& relativeToBin) {
    return std::make_shared<PrintPlugin>(CandidateFinder([relativeToBin] {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        // When the link cannot be read the list is empty, and table() reports the plug-in as
        // missing, looked for "it nowhere".
        return ec ? std::vector<fs::path>{} : printPluginCandidates(exe, relativeToBin);
    }));
}

// Either outcome is kept: table_ after a success, refusal_ after a refusal. Later calls do not
// search the disk again, so a plug-in installed after a refusal is not noticed by this object.
const kestra_print_plugin& PrintPlugin::table() {
    if (table_ != nullptr) return *table_;
    if (refusal_) throw DosError(ErrorCodes::DeviceFault, *refusal_);
    // Records the refusal before throwing, and keeps an earlier problem_ if there is one. It never
    // returns; the return type only lets the callers below write "return refuse(...)".
    auto refuse = [&](const char* detail,
                      const std::string& message) -> const kestra_print_plugin& {
        refusal_ = detail;
        if (!problem_) problem_ = message;
        throw DosError(ErrorCodes::DeviceFault, detail);
    };
    std::string looked;
    const std::vector<fs::path> candidates = find_ ? find_() : std::vector<fs::path>{};
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        looked += (looked.empty() ? "" : ", ") + candidate.string();
        // A candidate whose state cannot be read counts as absent. The first one that exists
        // decides: if it fails to load or does not match, the search stops there.
        if (!fs::exists(candidate, ec)) continue;
        // RTLD_NOW resolves the functions at once, so an unresolved one is refused here instead of
        // failing in the middle of a job.
        handle_ = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (handle_ == nullptr) {
            // dlerror clears its message when read, so it is called once and the result kept.
            const char* why = ::dlerror();
            return refuse(UnusableDetail, "the print plug-in " + candidate.string() +
                                              " cannot be loaded: " + (why ? why : "unknown"));
        }
        auto entry = reinterpret_cast<kestra_print_plugin_entry>(
            ::dlsym(handle_, KESTRA_PRINT_PLUGIN_ENTRY));
        const kestra_print_plugin* table = entry != nullptr ? entry() : nullptr;
        // The version and size are checked before any function pointer of the table is used.
        // Another version is refused, whether older or newer, while a table larger than this
        // program's struct passes.
        if (table == nullptr || table->abi != KESTRA_PRINT_PLUGIN_ABI ||
            table->size < sizeof(kestra_print_plugin)) {
            return refuse(UnusableDetail, "the print plug-in " + candidate.string() +
                                              " is not the one built with this program;"
                                              " please install Kestra again");
        }
        table_ = table;
        return *table_;
    }
    return refuse(MissingDetail, "the print plug-in " KESTRA_PRINT_PLUGIN_FILE
                                 " is not installed (looked for " +
                                     (looked.empty() ? std::string("it nowhere") : looked) +
                                     "); please install Kestra again");
}

void PrintPlugin::fail(const kestra_print_status& status) {
    // The length is bounded by the arrays, 64 and 512 bytes, so a text that fills its array
    // without a closing zero is not read past the end.
    std::string detail(status.detail, strnlen(status.detail, sizeof status.detail));
    std::string message(status.message, strnlen(status.message, sizeof status.message));
    // The whole message is kept only when it says more than the short reason, and only the first
    // one.
    if (!problem_ && !message.empty() && message != detail) problem_ = message;
    // Code 0 becomes a device fault, as when pdf_open returns NULL without setting a code, so the
    // error thrown is never number 0.
    throw DosError(status.code != 0 ? status.code : ErrorCodes::DeviceFault, printerDetail(detail));
}

SpoolSubmit pluginCupsSubmit(std::shared_ptr<PrintPlugin> plugin) {
    return [plugin](const SpoolJob& job) {
        const kestra_print_plugin& table = plugin->table();
        const JobView view(job.bytes, job.title, job.definition);
        kestra_print_status status = emptyStatus();
        if (table.cups_submit(view.get(), &status) != 0) plugin->fail(status);
        // On success the detail is the result: empty for a printed job, else what became of it.
        return std::string(status.detail, strnlen(status.detail, sizeof status.detail));
    };
}

std::unique_ptr<PrinterPort> makePluginPdfPrinterPort(std::string path, DefinitionSource definition,
                                                      std::shared_ptr<PrintPlugin> plugin) {
    return std::make_unique<PluginPdfPrinterPort>(std::move(path), std::move(definition),
                                                  std::move(plugin));
}

}  // namespace kestra
