#include "platform/cups/cups_job.h"

#include <cups/cups.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/dos/dos.h"

namespace kestra {

namespace {

// How long libcups may take to reach the server.
constexpr int CupsConnectTimeoutMs = 30000;

[[noreturn]] void fail(int code, const std::string& reason) {
    throw DosError(code, printerDetail(reason));
}

// Owners of libcups objects for one submission.
struct HttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
};
struct DestFreer {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};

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

}  // namespace

void submitCupsJob(const SpoolJob& spooled) {
    const std::span<const uint8_t> job = spooled.bytes;
    const std::string& title = spooled.title;
    // The server named by CUPS_SERVER or client.conf as they are now.
    cupsSetServer(nullptr);
    std::unique_ptr<http_t, HttpCloser> http(httpConnect2(cupsServer(), ippPort(), nullptr,
                                                          AF_UNSPEC, cupsEncryption(), 1,
                                                          CupsConnectTimeoutMs, nullptr));
    if (!http) fail(ErrorCodes::DeviceFault, "CUPS server not running");
    std::unique_ptr<cups_dest_t, DestFreer> dest(cupsGetNamedDest(http.get(), nullptr, nullptr));
    if (!dest) fail(ErrorCodes::DeviceFault, noDestinationReason(http.get()));

    const std::string name = dest->name;
    const int id =
        cupsCreateJob(http.get(), name.c_str(), title.c_str(), dest->num_options, dest->options);
    if (id == 0) fail(ErrorCodes::DeviceFault, std::string("CUPS: ") + cupsLastErrorString());
    auto refuse = [&](const std::string& reason) {
        cupsCancelJob2(http.get(), name.c_str(), id, 0);
        fail(ErrorCodes::DeviceFault, "CUPS: " + reason);
    };
    if (cupsStartDocument(http.get(), name.c_str(), id, title.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE)
        refuse(cupsLastErrorString());
    if (cupsWriteRequestData(http.get(), reinterpret_cast<const char*>(job.data()), job.size()) !=
        HTTP_STATUS_CONTINUE)
        refuse("the job could not be sent");
    if (cupsFinishDocument(http.get(), name.c_str()) != IPP_STATUS_OK)
        refuse(cupsLastErrorString());
}

}  // namespace kestra
