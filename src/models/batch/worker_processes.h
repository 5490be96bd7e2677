// Work on every core in processes of their own: children forked from this
// process, each answering requests with replies (bytes both) through a
// socket, one request at a time.
//
// Threads of one process share what their libraries keep for the whole
// process, and some libraries write it on every call: cairo takes its clips
// from process-wide pools of freed ones, and the C library's localeconv(),
// which cairo calls for every number it writes, fills one static result.
// Drawing threads then spend their time handing those cache lines to one
// another. Forked children share none of it, so drawing in them scales with
// the cores.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestra {

// A child ended, or its socket failed, before it gave its reply.
struct WorkerLost : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class WorkerProcesses {
  public:
    // What a child does with each request. It runs in the child, which
    // ends when its socket is closed; an exception ends the child too
    // (its caller gets WorkerLost), so a reply should carry its own errors.
    using Serve = std::function<std::vector<uint8_t>(const std::vector<uint8_t>& request)>;

    // Forks `count` children. Call it while this process runs no other
    // thread: a child has only the thread that forked it, and a lock
    // another thread held at the fork stays held in it. Throws
    // std::system_error when a socket or a child cannot be made (the
    // children made so far are ended).
    WorkerProcesses(size_t count, const Serve& serve);
    // Closes the sockets and waits for every child.
    ~WorkerProcesses();
    WorkerProcesses(const WorkerProcesses&) = delete;
    WorkerProcesses& operator=(const WorkerProcesses&) = delete;

    size_t size() const { return children_.size(); }
    // Hands `request` to an idle child and returns its reply; up to size()
    // threads may call at once (more wait for a child). Throws WorkerLost
    // (the child that took it is not asked again).
    std::vector<uint8_t> call(const std::vector<uint8_t>& request);

  private:
    struct Child {
        pid_t pid = -1;
        int socket = -1;  // this process's end
        bool busy = false;
        bool lost = false;
    };
    void endAll();
    std::vector<Child> children_;
    std::mutex mutex_;
    std::condition_variable idle_;
};

// Numbers and strings written one after another into bytes, and read back
// in the same order, for the requests and replies of worker processes.
class ByteWriter {
  public:
    void number(uint64_t n);
    void text(std::string_view s);
    std::vector<uint8_t>& bytes() { return bytes_; }

  private:
    std::vector<uint8_t> bytes_;
};

class ByteReader {
  public:
    explicit ByteReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    // Throw WorkerLost past the end (a reply cut short).
    uint64_t number();
    std::string text();
    size_t count() { return static_cast<size_t>(number()); }
    bool atEnd() const { return at_ == bytes_.size(); }

  private:
    const std::vector<uint8_t>& bytes_;
    size_t at_ = 0;
};

}  // namespace kestra
