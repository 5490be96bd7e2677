// A plain HTTP/1.1 client for this machine's own servers, for the server's
// tests and benchmark: it connects to 127.0.0.1 only, sends one request a
// connection and reads the whole answer, with a time limit on every wait.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kestra {

struct LoopbackReply {
    int status = 0;                              // 0: no answer (the message says why)
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string error;

    std::string header(const std::string& lowerName) const;
};

// Sends `method target` to 127.0.0.1:`port` with `headers` (each "Name:
// value") and `body`, and reads the answer. `rawHead` replaces the whole
// request head when given, for requests no well-behaved client sends.
LoopbackReply loopbackRequest(int port, const std::string& method, const std::string& target,
                              const std::vector<std::string>& headers = {},
                              const std::string& body = {}, int timeoutMs = 30000);
LoopbackReply loopbackRaw(int port, const std::string& request, int timeoutMs = 30000);

}  // namespace kestra
