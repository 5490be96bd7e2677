// Prints how fast kestra-serve answers over loopback, with 1 and 16
// clients at once: the invoice's page (GET /forms/INVOICE.FM_) and copies
// saved through the API (POST /api/forms/INVOICE.FM_/copies, each a new
// .FMS file written whole); requests per second and the slowest answer.
// Each client opens a connection per request, as a browser's new visit
// does. Every run is bounded by a count and a time.
//
//   bench_serve_bench [source directory]   (default: this source tree)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "serve/copy_printer.h"
#include "serve/forms_directory.h"
#include "serve/forms_site.h"
#include "serve/http_server.h"
#include "serve/loopback_client.h"

using namespace kestra;
namespace fs = std::filesystem;

namespace {

constexpr int MaxRequestsPerClient = 5000;
// Checked only before a request starts, so a run can last longer by the requests then under way.
constexpr double SecondsPerRun = 3.0;

struct Figures {
    long requests = 0;
    // Failed requests are counted in requests too, so the printed rate includes them.
    long failures = 0;
    double seconds = 0;
    double slowestMs = 0;
};

// Starts one thread per client and joins them all before adding up. The clients count must be at
// least 1, since the slowest time is read from a vector of that size.
Figures run(int port, int clients, const std::string& method, const std::string& target,
            const std::vector<std::string>& headers, const std::string& body, int okStatus) {
    std::atomic<long> requests{0}, failures{0};
    // One slot per client, written by that client's thread alone, so the slots need no lock; the
    // two counters are shared and therefore atomic.
    std::vector<double> slowest(static_cast<size_t>(clients), 0);
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::duration<double>(SecondsPerRun);
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        // The client's number is captured by value because the loop goes on changing c; the locals
        // captured by reference outlive the threads, which are joined below.
        threads.emplace_back([&, c] {
            for (int i = 0; i < MaxRequestsPerClient && std::chrono::steady_clock::now() < until;
                 ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                const LoopbackReply r = loopbackRequest(port, method, target, headers, body);
                const std::chrono::duration<double, std::milli> took =
                    std::chrono::steady_clock::now() - t0;
                slowest[static_cast<size_t>(c)] =
                    std::max(slowest[static_cast<size_t>(c)], took.count());
                ++requests;
                if (r.status != okStatus) ++failures;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    Figures f;
    f.requests = requests;
    f.failures = failures;
    // The time really taken, not the limit: 6000 requests in 3.0 s are reported as 2000 /s.
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.slowestMs = *std::max_element(slowest.begin(), slowest.end());
    return f;
}

void report(const char* what, int clients, const Figures& f) {
    std::printf(
        "%-34s %2d client%s %9.0f /s  (%ld requests in %.1f s, slowest %.1f ms, %ld failed)\n",
        what, clients, clients == 1 ? " " : "s", f.requests / f.seconds, f.requests, f.seconds,
        f.slowestMs, f.failures);
}

}  // namespace

int main(int argc, char** argv) {
    // Three steps up from dev/bench/serve_bench.cpp: dev/bench, dev, then the source tree.
    const fs::path source =
        argc > 1 ? fs::path(argv[1]) : fs::path(__FILE__).parent_path().parent_path().parent_path();
    // A writable array, because mkdtemp puts the name it made in place of the X's.
    char pattern[] = "/tmp/serve-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const fs::path dir = pattern;
    for (const char* name : {"INVOICE.FM_", "KS.INI"})
        fs::copy_file(source / "data" / "samples" / name, dir / name);

    FormsDirectory forms(dir);
    CopyPrinter printer("", PreviewFonts::load());
    FormsSite site(forms, printer, SiteOptions{});
    // Port 0 lets the system pick a free port, which server.port() then gives to the clients. The
    // handler holds site by reference, so site is declared first and destroyed after the server.
    HttpServer server(ListenAddress::parse("127.0.0.1:0"), HttpLimits{},
                      [&site](const HttpRequest& r) { return site.handle(r); });
    std::printf("kestra-serve over loopback, %u cores; each run at most %.0f s\n",
                std::thread::hardware_concurrency(), SecondsPerRun);
    const std::string save =
        R"({"fields":{"Invoice No":"1001","Date":"05.01.2027","Customer":"Ann Lee, Ltd",)"
        R"("Description 1":"Ruled ledger paper","Qty 1":"2","Price 1":"14.50","Amount 1":"29.00"}})";
    // The answer alone, without the connection: what the page costs the
    // server itself.
    {
        HttpRequest page;
        page.method = "GET";
        page.path = "/forms/INVOICE.FM_";
        page.headers["host"] = "127.0.0.1";
        constexpr int Pages = 2000;
        const auto t0 = std::chrono::steady_clock::now();
        size_t bytes = 0;
        for (int i = 0; i < Pages; ++i) bytes += site.handle(page).body.size();
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("%-34s %-10s %9.0f /s  (%d answers of %zu bytes, no connection)\n",
                    "the invoice's page, made", "", Pages / s, Pages, bytes / Pages);
    }
    // The runs share one directory, so the 16-client runs start with the copies saved by the
    // single client already there.
    for (int clients : {1, 16}) {
        report("the invoice's page", clients,
               run(server.port(), clients, "GET", "/forms/INVOICE.FM_", {}, "", 200));
        report("copies saved through the API", clients,
               run(server.port(), clients, "POST", "/api/forms/INVOICE.FM_/copies",
                   {"Content-Type: application/json"}, save, 201));
    }
    server.stop(0);
    long copies = 0;
    // The comparison adds 1 for a match and 0 otherwise, so the two sample files are left out.
    for (const auto& e : fs::directory_iterator(dir)) copies += e.path().extension() == ".FMS";
    std::printf("%ld copies saved\n", copies);
    fs::remove_all(dir);
    return 0;
}
