// The kestra-serve program run as a user runs it, for the server's tests:
// in a scratch copy of the sample forms, on a free loopback port (the
// program picks it and says which), stopped with SIGTERM at the end.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "serve/loopback_client.h"

namespace kestra::test {

// The folder of the source tree / build tree the tests were started from.
std::filesystem::path sourceDir();
std::filesystem::path binaryDir();
// A new empty directory of its own under the system's temporary folder.
std::filesystem::path scratchDirectory(const std::string& tag);
// The whole content of a file ("" when it cannot be read).
std::string slurp(const std::filesystem::path& file);
// Runs a shell command; its standard output, and its exit status.
std::string run(const std::string& command, int* status = nullptr);
std::string quote(const std::string& s);

class ServeProcess {
  public:
    // Starts build/app/kestra-serve on 127.0.0.1:0 with `args` before
    // DIR and `env` ("NAME=value") added to the environment, and waits
    // until it says where it listens.
    ServeProcess(const std::filesystem::path& dir, const std::vector<std::string>& args = {},
                 const std::vector<std::string>& env = {});
    // Stops it with SIGTERM if it still runs.
    ~ServeProcess();
    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;

    int port() const { return port_; }
    // What it printed on standard output up to the line with the address.
    const std::string& banner() const { return banner_; }
    // SIGTERM, then its exit status (-1: killed by a signal, or it did not
    // stop within the time limit).
    int stop();

    LoopbackReply get(const std::string& target, const std::vector<std::string>& headers = {});
    LoopbackReply post(const std::string& target, const std::string& contentType,
                       const std::string& body, const std::vector<std::string>& headers = {});

  private:
    int pid_ = -1;
    int port_ = 0;
    std::string banner_;
};

}  // namespace kestra::test
