/*
 * Forks child processes, each joined to the parent by a socket pair, and passes requests and
 * replies across it as length-prefixed messages. A call picks an idle child under the mutex,
 * exchanges its two messages with the lock released, then marks the child free or lost and wakes
 * the waiting threads. In the child, a loop answers requests until the parent closes its end,
 * which is also how shutdown works.
 */
#include "models/batch/worker_processes.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace kestra {

namespace {

// A message: its length in eight bytes (little-endian), then its bytes.
constexpr size_t LengthBytes = 8;
// A child that ends because its work threw.
constexpr int ServeFailed = 1;

bool sendAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        // One send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed
        // peer into an error return; without it SIGPIPE would by default end the whole process.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// False at the end of the stream or on an error.
bool receiveAll(int fd, uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the peer closed its end, so a message broken off halfway fails just as a
        // missing one does.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool sendMessage(int fd, const std::vector<uint8_t>& bytes) {
    uint8_t length[LengthBytes];
    for (size_t i = 0; i < LengthBytes; ++i)
        length[i] = static_cast<uint8_t>(bytes.size() >> (8 * i));
    return sendAll(fd, length, LengthBytes) && sendAll(fd, bytes.data(), bytes.size());
}

bool receiveMessage(int fd, std::vector<uint8_t>& bytes) {
    uint8_t length[LengthBytes];
    if (!receiveAll(fd, length, LengthBytes)) return false;
    uint64_t size = 0;
    // Lowest byte first, as sendMessage wrote it: bytes 2, 1 and six zeros give 2 + (1 << 8) =
    // 258.
    for (size_t i = 0; i < LengthBytes; ++i) size |= uint64_t{length[i]} << (8 * i);
    bytes.resize(static_cast<size_t>(size));
    return receiveAll(fd, bytes.data(), bytes.size());
}

// The loop of a child: a reply for each request until the socket closes.
// It never returns; it ends with _exit, so that nothing the parent set up
// (its buffered output, its objects' destructors) runs twice.
[[noreturn]] void serveRequests(int fd, const WorkerProcesses::Serve& serve) {
    int status = 0;
    try {
        std::vector<uint8_t> request;
        while (receiveMessage(fd, request)) {
            if (!sendMessage(fd, serve(request))) break;
        }
    } catch (...) {
        status = ServeFailed;
    }
    ::_exit(status);
}

}  // namespace

WorkerProcesses::WorkerProcesses(size_t count, const Serve& serve) {
    // With the room reserved, the push_back after a fork cannot reallocate and throw, which would
    // leave a running child unrecorded.
    children_.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            // Saved first, because the close and waitpid calls in endAll may overwrite errno.
            const int error = errno;
            endAll();
            throw std::system_error(error, std::generic_category(), "socketpair");
        }
        // The child inherits the parent's ends of the earlier sockets. If it kept them open,
        // closing them in the parent would not end those streams, and endAll would wait forever
        // for the earlier children.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The child keeps its own end only.
            for (const Child& other : children_) ::close(other.socket);
            ::close(ends[0]);
            serveRequests(ends[1], serve);
        }
        ::close(ends[1]);
        if (pid < 0) {
            const int error = errno;
            ::close(ends[0]);
            endAll();
            throw std::system_error(error, std::generic_category(), "fork");
        }
        children_.push_back(Child{pid, ends[0], false, false});
    }
}

WorkerProcesses::~WorkerProcesses() {
    endAll();
}

// Closing comes first because a child leaves its loop only when its stream ends; waiting before
// that would block. Lost children are reaped here too. No call may still be running, since the
// list is emptied.
void WorkerProcesses::endAll() {
    for (Child& child : children_) {
        if (child.socket >= 0) ::close(child.socket);
        child.socket = -1;
    }
    for (Child& child : children_) {
        int status = 0;
        while (child.pid > 0 && ::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
        child.pid = -1;
    }
    children_.clear();
}

std::vector<uint8_t> WorkerProcesses::call(const std::vector<uint8_t>& request) {
    Child* child = nullptr;
    {
        std::unique_lock lock(mutex_);
        bool anyLeft = false;
        // Waiting ends in two cases: a child is idle, or all are lost and `child` stays null. With
        // one child lost and the other busy, anyLeft is true and the thread goes on waiting.
        idle_.wait(lock, [&] {
            anyLeft = false;
            for (Child& c : children_) {
                anyLeft = anyLeft || !c.lost;
                if (!c.busy && !c.lost) {
                    child = &c;
                    return true;
                }
            }
            return !anyLeft;
        });
        if (child == nullptr) throw WorkerLost("no worker process is left");
        // The flag reserves the child's socket for this thread, so the exchange below needs no
        // lock and other calls can run meanwhile.
        child->busy = true;
    }
    std::vector<uint8_t> reply;
    const bool answered =
        sendMessage(child->socket, request) && receiveMessage(child->socket, reply);
    {
        std::lock_guard lock(mutex_);
        child->busy = false;
        // After a failed exchange the stream may stand in the middle of a message, so this child
        // is never picked again.
        child->lost = !answered;
    }
    // All of them: a lost child may leave the waiting calls none to wait for.
    idle_.notify_all();
    if (!answered) throw WorkerLost("a worker process ended before it answered");
    return reply;
}

void ByteWriter::number(uint64_t n) {
    for (size_t i = 0; i < LengthBytes; ++i) bytes_.push_back(static_cast<uint8_t>(n >> (8 * i)));
}

void ByteWriter::text(std::string_view s) {
    number(s.size());
    bytes_.insert(bytes_.end(), s.begin(), s.end());
}

uint64_t ByteReader::number() {
    // at_ never passes the end, so the subtraction cannot wrap.
    if (bytes_.size() - at_ < LengthBytes) throw WorkerLost("a worker's reply is cut short");
    uint64_t n = 0;
    for (size_t i = 0; i < LengthBytes; ++i) n |= uint64_t{bytes_[at_ + i]} << (8 * i);
    at_ += LengthBytes;
    return n;
}

std::string ByteReader::text() {
    const uint64_t size = number();
    // Compared with what remains rather than by adding to at_, since a huge size could overflow
    // the sum.
    if (bytes_.size() - at_ < size) throw WorkerLost("a worker's reply is cut short");
    std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), static_cast<size_t>(size));
    at_ += static_cast<size_t>(size);
    return s;
}

}  // namespace kestra
