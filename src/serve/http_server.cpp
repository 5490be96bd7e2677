// The HTTP server over libmicrohttpd.
#include "serve/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace kestra {

namespace {

// Runs an HTTP server on libmicrohttpd and passes complete requests to a handler supplied by the
// caller. The constructor binds a numeric address and starts the daemon, which serves connections
// on threads of their own. For a request the library calls onRequest repeatedly: first to take the
// head, then for pieces of the body, last to have the handler's response queued. An Exchange
// carries the request between those calls and is freed in onCompleted. The count of requests in
// flight, guarded by the mutex, lets stop wait for running work before it ends the daemon.
constexpr int ListenBacklog = 512;
// A connection's thread runs the handler: a form, its copy and a PDF fit
// in far less, and the system's 8 MiB a thread is mostly address space.
constexpr size_t ThreadStackBytes = size_t{2} << 20;
constexpr int MaxPort = 65535;
// The most of a refused body of unsaid length read before the connection
// is closed without an answer.
constexpr size_t DropLimit = size_t{1} << 20;

std::string lower(std::string s) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char above 127 may be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Emplace keeps the first value when a key repeats, so ?a=1&a=2 gives "1". A key without a value
// is stored as empty. Returning MHD_YES keeps the library's iteration going.
MHD_Result collect(void* into, MHD_ValueKind /*kind*/, const char* key, const char* value) {
    auto& map = *static_cast<std::map<std::string, std::string>*>(into);
    if (key != nullptr) map.emplace(key, value != nullptr ? value : "");
    return MHD_YES;
}

// Header names are case-insensitive, so keys are stored in lower case and a lookup must ask in
// lower case too. As in collect, the first of several equal names wins.
MHD_Result collectHeader(void* into, MHD_ValueKind /*kind*/, const char* key, const char* value) {
    auto& map = *static_cast<std::map<std::string, std::string>*>(into);
    if (key != nullptr) map.emplace(lower(key), value != nullptr ? value : "");
    return MHD_YES;
}

}  // namespace

// An absent header and an empty one both come back as "".
std::string HttpRequest::header(const std::string& lowerName) const {
    const auto it = headers.find(lowerName);
    return it == headers.end() ? "" : it->second;
}

std::string HttpRequest::arg(const std::string& name) const {
    const auto it = query.find(name);
    return it == query.end() ? "" : it->second;
}

ListenAddress ListenAddress::parse(const std::string& text) {
    ListenAddress a;
    // The last colon separates the port, since an IPv6 host has colons of its own: "[::1]:8080"
    // gives the host "[::1]", stored without brackets as "::1", and the port 8080.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw HttpError("give the address as ADDR:PORT, not " + text);
    a.host = text.substr(0, colon);
    if (a.host.size() >= 2 && a.host.front() == '[' && a.host.back() == ']')
        a.host = a.host.substr(1, a.host.size() - 2);
    const std::string port = text.substr(colon + 1);
    // The length and digit tests must come before std::stoi: with at most five digits the value is
    // 99999 at most, so the conversion can neither throw nor overflow. Port 0 is accepted.
    if (port.empty() || port.size() > 5 ||
        port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) > MaxPort)
        throw HttpError("the port is a number from 0 to 65535, not " + port);
    a.port = std::stoi(port);
    in6_addr v6{};
    in_addr v4{};
    if (inet_pton(AF_INET, a.host.c_str(), &v4) != 1 &&
        inet_pton(AF_INET6, a.host.c_str(), &v6) != 1)
        throw HttpError("the address is a numeric IPv4 or IPv6 address, not " + a.host);
    return a;
}

bool ListenAddress::isLoopback() const {
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

std::string ListenAddress::url() const {
    // Only an IPv6 host contains a colon; it gets back the brackets that parse removed, so the
    // port stays distinguishable.
    const bool v6 = host.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// One request on its way in: the body collected so far.
struct HttpCallbacks {
    // Allocated in the first onRequest call and kept in the library's per-request state pointer
    // until onCompleted deletes it.
    struct Exchange {
        HttpRequest request;
        bool refused = false;   // the body is too large
        bool answered = false;  // the refusal is on its way already
        size_t dropped = 0;     // bytes of a refused body read and dropped
    };

    static MHD_Result answer(MHD_Connection* c, const HttpResponse& r) {
        // The library must copy the body, because it sends after this function returns, when the
        // caller's HttpResponse may already be gone.
        MHD_Response* response = MHD_create_response_from_buffer(
            r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
        if (response == nullptr) return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType.c_str());
        for (const auto& [name, value] : r.headers)
            MHD_add_response_header(response, name.c_str(), value.c_str());
        const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(r.status), response);
        // This gives up only our own reference; a queued response is kept alive by the library
        // until it is sent.
        MHD_destroy_response(response);
        return queued;
    }

    static HttpResponse tooLarge() {
        HttpResponse r;
        r.status = MHD_HTTP_CONTENT_TOO_LARGE;
        r.contentType = "text/plain; charset=utf-8";
        r.body = "413 the request is too large\n";
        r.headers.emplace_back("Connection", "close");
        return r;
    }

    static MHD_Result onRequest(void* self, MHD_Connection* c, const char* url, const char* method,
                                const char* /*version*/, const char* upload, size_t* uploadSize,
                                void** state) {
        auto& server = *static_cast<HttpServer*>(self);
        auto* ex = static_cast<Exchange*>(*state);
        // A null state marks the first call for a request, when only the head has arrived. No body
        // is consumed here; returning MHD_YES asks for the calls that follow.
        if (ex == nullptr) {
            ex = new Exchange;
            *state = ex;
            {
                std::lock_guard lock(server.mutex_);
                ++server.inFlight_;
            }
            ex->request.method = method;
            ex->request.path = url;
            MHD_get_connection_values(c, MHD_HEADER_KIND, collectHeader, &ex->request.headers);
            MHD_get_connection_values(c, MHD_GET_ARGUMENT_KIND, collect, &ex->request.query);
            const std::string length = ex->request.header("content-length");
            // The limit of 12 digits keeps std::stoull within range. That matters because this
            // runs outside the try block below, and an exception must not pass into the library.
            if (!length.empty() && (length.size() > 12 ||
                                    length.find_first_not_of("0123456789") != std::string::npos ||
                                    std::stoull(length) > server.limits_.bodyBytes)) {
                // A declared length over the limit is refused before any body is read. Setting
                // answered as well keeps the last call from queuing a second response.
                ex->refused = ex->answered = true;
                return answer(c, tooLarge());
            }
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            // A body of unsaid length that grows too large is read on and
            // dropped, so the client is there to read the refusal at its
            // end, up to a limit: then the connection is closed.
            const size_t size = *uploadSize;
            *uploadSize = 0;
            if (ex->refused) {
                ex->dropped += size;
                return ex->dropped > DropLimit ? MHD_NO : MHD_YES;
            }
            // Checked before appending, so the stored body never exceeds the limit: with a limit
            // of 1000 bytes and 900 held, a piece of 200 is refused.
            if (ex->request.body.size() + size > server.limits_.bodyBytes) {
                ex->refused = true;
                ex->request.body.clear();
                // Clearing alone would usually keep the buffer allocated while the rest of the
                // body is being dropped.
                ex->request.body.shrink_to_fit();
                return MHD_YES;
            }
            ex->request.body.append(upload, size);
            return MHD_YES;
        }
        // An upload size of zero on a later call means the body is complete, so this is where the
        // response is queued.
        if (ex->refused) return ex->answered ? MHD_YES : answer(c, tooLarge());
        // Nothing may be thrown into the library's own C code.
        try {
            // This runs on the connection's own thread, so the handler can be entered by several
            // requests at once and must guard what they share.
            return answer(c, server.handler_(ex->request));
        } catch (const std::exception& e) {
            HttpResponse failed;
            failed.status = MHD_HTTP_INTERNAL_SERVER_ERROR;
            failed.contentType = "text/plain; charset=utf-8";
            failed.body = std::string("500 ") + e.what() + "\n";
            return answer(c, failed);
        }
    }

    static void onCompleted(void* self, MHD_Connection* /*c*/, void** state,
                            MHD_RequestTerminationCode /*why*/) {
        auto* ex = static_cast<Exchange*>(*state);
        // The state is still null if the request ended before onRequest saw it; such a request was
        // never counted, so nothing may be subtracted.
        if (ex == nullptr) return;
        delete ex;
        *state = nullptr;
        auto& server = *static_cast<HttpServer*>(self);
        std::lock_guard lock(server.mutex_);
        if (--server.inFlight_ == 0) server.idle_.notify_all();
    }
};

HttpServer::HttpServer(const ListenAddress& where, HttpLimits limits, Handler handler)
    : limits_(limits), handler_(std::move(handler)) {
    addrinfo hints{};
    // Numeric flags keep getaddrinfo from looking up names, so starting never waits on DNS.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(where.port);
    if (getaddrinfo(where.host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr)
        throw HttpError("not an address to listen on: " + where.host);
    listenFd_ = ::socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (listenFd_ >= 0) {
        ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (found->ai_family == AF_INET6)
            ::setsockopt(listenFd_, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
    const bool bound = listenFd_ >= 0 &&
                       ::bind(listenFd_, found->ai_addr, found->ai_addrlen) == 0 &&
                       ::listen(listenFd_, ListenBacklog) == 0;
    // Saved at once, because freeaddrinfo and close may overwrite errno before the message is
    // built.
    const int bindErrno = errno;
    freeaddrinfo(found);
    if (!bound) {
        if (listenFd_ >= 0) ::close(listenFd_);
        throw HttpError("cannot listen on " + where.url().substr(7) + ": " +
                        std::strerror(bindErrno));
    }
    sockaddr_storage local{};
    socklen_t localSize = sizeof local;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&local), &localSize);
    // Asked back from the socket because for port 0 the system picks a free one. The port sits in
    // a different structure for each address family and is in network byte order.
    port_ = ntohs(local.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&local)->sin6_port
                                              : reinterpret_cast<sockaddr_in*>(&local)->sin_port);
    // The port argument is 0 because the socket passed below is already bound and listening.
    // MHD_USE_ITC is needed for the MHD_quiesce_daemon call in stop.
    daemon_ = MHD_start_daemon(
        MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_ITC |
            MHD_USE_POLL,
        0, nullptr, nullptr, &HttpCallbacks::onRequest, this, MHD_OPTION_LISTEN_SOCKET, listenFd_,
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits_.headBytes, MHD_OPTION_CONNECTION_LIMIT,
        limits_.connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits_.perClient,
        MHD_OPTION_CONNECTION_TIMEOUT, limits_.idleSeconds, MHD_OPTION_THREAD_STACK_SIZE,
        ThreadStackBytes, MHD_OPTION_NOTIFY_COMPLETED, &HttpCallbacks::onCompleted, this,
        MHD_OPTION_END);
    if (daemon_ == nullptr) {
        ::close(listenFd_);
        throw HttpError("the HTTP library cannot start on " + where.url().substr(7));
    }
}

HttpServer::~HttpServer() {
    // No grace is given here; an owner who wants running requests to finish calls stop with a wait
    // first, after which this does nothing.
    stop(0);
}

void HttpServer::stop(int graceMs) {
    if (daemon_ == nullptr) return;
    // Quiescing ends the accepting of new connections while existing ones go on, and hands the
    // listening socket back to us to close.
    const MHD_socket returned = MHD_quiesce_daemon(daemon_);
    if (returned != MHD_INVALID_SOCKET) ::close(returned);
    {
        std::unique_lock lock(mutex_);
        // Returns as soon as no request is in flight, or after graceMs at the latest. Idle
        // kept-alive connections are not counted and do not delay it.
        idle_.wait_for(lock, std::chrono::milliseconds(graceMs), [this] { return inFlight_ == 0; });
    }
    // Must run with the mutex released: it waits for the connection threads, and those take the
    // mutex in onCompleted, so holding it here would deadlock.
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

}  // namespace kestra
