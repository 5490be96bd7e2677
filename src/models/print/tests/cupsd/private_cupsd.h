// A CUPS scheduler of a test's own: its configuration, spool, state, logs
// and socket all live under one temporary directory, it listens on that
// socket only (no network port), and the test's libcups is pointed at it
// through CUPS_SERVER. A CUPS of the system, running or not, is never
// touched.
//
// Queues are raw queues or queues with a driver whose device is a small
// backend of the test's own that writes each job to a file, as a USB or
// parallel backend writes it to the printer, or queues for a network
// printer (the system's IPP backend). (A raw queue with a "file:" device URI is no stand-in: the
// scheduler runs no process for it and writes nothing.)
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestra::test {

// Sets (or, with nullptr, clears) an environment variable for one scope.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// The PDF in what a queue's printer received: a PDF printer's driver may
// put a job control header (PJL) before it. Empty when there is none.
inline std::vector<uint8_t> pdfPart(const std::vector<uint8_t>& received) {
    static constexpr char Start[] = "%PDF-";
    auto at = std::search(received.begin(), received.end(), Start, Start + sizeof Start - 1);
    return {at, received.end()};
}

class PrivateCupsd {
  public:
    // Writes the configuration and starts cupsd in the foreground as a
    // child of this process (it ends with the test process at the latest).
    // The environment is set for libcups: CUPS_SERVER is the socket,
    // CUPS_SERVERROOT and HOME are directories of this instance (so no
    // lpoptions or client.conf of the machine or the user count), LPDEST and
    // PRINTER are unset. Everything is put back by the destructor.
    PrivateCupsd();
    ~PrivateCupsd();
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;

    // cupsd is not installed at all (a missing dependency, not a skip).
    bool missing() const { return missing_; }
    // cupsd started and takes requests; otherwise `failure()` says why.
    bool running() const { return pid_ > 0; }
    const std::string& failure() const { return failure_; }

    // Adds an enabled raw queue whose printer is the file `output`
    // (lpadmin -p NAME -v URI -m raw -E), optionally as the server's
    // default destination (lpadmin -d). Each job replaces what `output`
    // holds and is also kept as `output` + ".job" + its job id. Returns
    // lpadmin's complaints, or "" when it succeeded.
    std::string addRawQueue(const std::string& name, const std::filesystem::path& output,
                            bool makeDefault);
    // The same with cups-filters' driver for a printer that takes PDF
    // (Generic-PDF_Printer-PDF.ppd): the system's filters make the PDF the
    // printer gets, which the file then holds.
    std::string addPdfQueue(const std::string& name, const std::filesystem::path& output,
                            bool makeDefault);
    // A queue for the network printer at `printerUri` (ipp://...), with
    // lpadmin's model `model` ("everywhere" asks the printer what it takes;
    // "raw" passes documents on unchanged).
    std::string addIppQueue(const std::string& name, const std::string& printerUri,
                            const std::string& model, bool makeDefault);
    // Runs one of CUPS's tools on this scheduler (cupsdisable NAME,
    // cupsreject NAME, ...); returns its complaints, or "".
    std::string runTool(const std::string& tool, const std::vector<std::string>& args);

    struct Job {
        int id = 0;
        std::string title;
        bool completed = false;
    };
    // The jobs of a queue, as the scheduler reports them.
    std::vector<Job> jobs(const std::string& queue) const;
    // Waits up to `timeoutMs` until every job of the queue has completed;
    // returns the jobs then, or nothing on time-out.
    std::optional<std::vector<Job>> waitForJobs(const std::string& queue, size_t count,
                                                int timeoutMs) const;

    // The scheduler's error log, for failure messages.
    std::string log() const;
    std::filesystem::path dir() const { return dir_; }

  private:
    std::string addQueue(const std::string& name, const std::vector<std::string>& how,
                         bool makeDefault);
    void writeConfiguration();
    void start();
    void stop();
    void setEnv(const char* name, const char* value);
    int run(const std::vector<std::string>& argv, std::string& output) const;

    std::filesystem::path dir_;
    std::filesystem::path socket_;
    pid_t pid_ = -1;
    bool missing_ = false;
    std::string failure_;
    // Saved environment: name, old value (nullopt when it was unset).
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnv_;
};

}  // namespace kestra::test
