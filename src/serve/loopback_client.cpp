// A plain HTTP/1.1 client for this machine's own servers.
#include "serve/loopback_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace kestra {

namespace {

constexpr int MillisPerSecond = 1000, MicrosPerMilli = 1000;

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

std::string LoopbackReply::header(const std::string& lowerName) const {
    const auto it = headers.find(lowerName);
    return it == headers.end() ? "" : it->second;
}

LoopbackReply loopbackRaw(int port, const std::string& request, int timeoutMs) {
    LoopbackReply reply;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        reply.error = std::strerror(errno);
        return reply;
    }
    // 1500 ms becomes 1 s and 500000 us. The limit holds for one wait in send or recv, not for the
    // whole exchange.
    timeval limit{timeoutMs / MillisPerSecond, (timeoutMs % MillisPerSecond) * MicrosPerMilli};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        reply.error = std::string("connect: ") + std::strerror(errno);
        ::close(fd);
        return reply;
    }
    // A server may answer and close before it has read everything (a body
    // it refuses): what it said is still read.
    for (size_t sent = 0; sent < request.size();) {
        // Without MSG_NOSIGNAL, sending to a server that has already closed would raise SIGPIPE
        // and end the test program.
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    std::string raw;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero is the peer's close, the normal end. An error or timeout after some bytes keeps
        // what has come, and the parser below judges it.
        if (n <= 0) {
            if (n < 0 && raw.empty()) reply.error = std::string("recv: ") + std::strerror(errno);
            break;
        }
        raw.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    const size_t headEnd = raw.find("\r\n\r\n");
    if (raw.rfind("HTTP/1.", 0) != 0 || headEnd == std::string::npos) {
        if (reply.error.empty()) reply.error = "no HTTP answer";
        return reply;
    }
    // In "HTTP/1.1 201 Created" the first space is at 8, so atoi starts at 9 and stops after 201.
    reply.status = std::atoi(raw.c_str() + raw.find(' ') + 1);
    size_t pos = raw.find("\r\n") + 2;
    while (pos < headEnd) {
        const size_t end = raw.find("\r\n", pos);
        const std::string line = raw.substr(pos, end - pos);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            // Spaces after the colon are skipped. A header sent twice keeps its last value.
            const size_t value = line.find_first_not_of(' ', colon + 1);
            reply.headers[lower(line.substr(0, colon))] =
                value == std::string::npos ? "" : line.substr(value);
        }
        pos = end + 2;
    }
    reply.body = raw.substr(headEnd + 4);
    const std::string length = reply.header("content-length");
    // Bytes beyond the stated length are cut off; a body shorter than stated stays as it came.
    if (!length.empty() && std::stoul(length) < reply.body.size())
        reply.body.resize(std::stoul(length));
    return reply;
}

LoopbackReply loopbackRequest(int port, const std::string& method, const std::string& target,
                              const std::vector<std::string>& headers, const std::string& body,
                              int timeoutMs) {
    std::string request = method + " " + target +
                          " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nConnection: close\r\n";
    for (const std::string& h : headers) request += h + "\r\n";
    // An empty POST still states a length of 0, so the server need not wait for a body.
    if (!body.empty() || method == "POST")
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body;
    return loopbackRaw(port, request, timeoutMs);
}

}  // namespace kestra
