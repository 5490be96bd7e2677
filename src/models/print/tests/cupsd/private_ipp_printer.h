// A driverless network printer of a test's own: ippeveprinter (package
// cups-ipp-utils) on a free port of the loopback, taking only the document
// formats the test names, and keeping every document it receives.
//
// ippeveprinter will not start without a DNS-SD daemon, so the printer
// comes with one of its own: a private D-Bus bus and avahi-daemon limited
// to the loopback interface, in a mount namespace of its own (its pid
// file and socket are on a private /run), so neither the machine's bus nor
// its network sees anything. Where that cannot be had (not root, the
// programs missing), `running()` is false and `failure()` says why, for the
// test to skip with.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kestra::test {

class PrivateIppPrinter {
  public:
    // `dir` is a directory of the test's own (the private cupsd's);
    // `formats` the MIME types the printer takes ("image/pwg-raster").
    PrivateIppPrinter(const std::filesystem::path& dir, const std::string& formats);
    ~PrivateIppPrinter();
    PrivateIppPrinter(const PrivateIppPrinter&) = delete;
    PrivateIppPrinter& operator=(const PrivateIppPrinter&) = delete;

    bool running() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }
    // ipp://localhost:PORT/ipp/print
    std::string uri() const;
    // The documents received so far, in the order of their jobs.
    std::vector<std::filesystem::path> documents() const;
    // What the printer and its DNS-SD daemon wrote, for failure messages.
    std::string log() const;

  private:
    bool startBus();
    bool startAvahi();
    bool startPrinter(const std::string& formats);

    std::filesystem::path dir_;
    int port_ = 0;
    std::vector<pid_t> children_;  // in the order started
    std::string failure_;
};

}  // namespace kestra::test
