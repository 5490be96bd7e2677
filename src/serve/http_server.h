// A small HTTP/1.1 server over libmicrohttpd: each connection is served on
// a thread of its own, so a handler that waits (a print job followed to
// its end) holds up no other client. Requests and answers are plain
// values; the handler sees the method, the path as sent, the query, the
// headers and the whole body, which is held to a small limit before the
// handler is ever called.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;

namespace kestra {

struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string path;    // percent-decoded, without the query
    // The query's arguments, percent-decoded; an argument given twice
    // keeps its first value.
    std::map<std::string, std::string> query;
    // Header names in lower case.
    std::map<std::string, std::string> headers;
    std::string body;

    // The header's value, or "".
    std::string header(const std::string& lowerName) const;
    // The query argument's value, or "".
    std::string arg(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The limits of what a client may send.
struct HttpLimits {
    // The request line and every header together; a larger head is
    // refused (431) by the library itself.
    size_t headBytes = 16 * 1024;
    size_t bodyBytes = 64 * 1024;  // more is refused with 413 unread
    unsigned connections = 1024;   // open connections at once, all clients
    unsigned perClient = 256;      // open connections at once, one address
    unsigned idleSeconds = 30;     // a connection that sends nothing is closed
};

struct HttpError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An address and port to listen on, as "ADDR:PORT" ("127.0.0.1:8631",
// "[::1]:8631", "0.0.0.0:80"). Throws HttpError for anything else.
struct ListenAddress {
    std::string host;  // without brackets
    int port = 0;
    static ListenAddress parse(const std::string& text);
    // True for 127.0.0.0/8 and ::1.
    bool isLoopback() const;
    std::string url() const;  // "http://127.0.0.1:8631"
};

class HttpServer {
  public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    // Binds and listens on `where` (port 0: a free port, see port()) and
    // starts serving. Throws HttpError naming the cause.
    HttpServer(const ListenAddress& where, HttpLimits limits, Handler handler);
    // Stops at once (see stop()).
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int port() const { return port_; }
    // Takes no new connections, lets the requests in flight finish (for at
    // most `graceMs`), then closes every connection.
    void stop(int graceMs = 30000);

  private:
    friend struct HttpCallbacks;

    HttpLimits limits_;
    Handler handler_;
    MHD_Daemon* daemon_ = nullptr;
    int listenFd_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable idle_;
    size_t inFlight_ = 0;  // requests begun and not yet answered and sent
};

}  // namespace kestra
