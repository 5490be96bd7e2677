/*
 * Builds a file beside its target and swaps it in with one rename. The PartFile constructor opens
 * the temporary file, write() adds bytes through writeAll, and commit() links a name if there is
 * none yet, closes and renames. The pair fd_ and named_ records what is left to clean up, so
 * destroying an uncommitted PartFile removes its temporary file.
 */
#include "models/preview/part_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "models/preview/printed_page.h"

namespace kestra {

namespace {

constexpr mode_t FileMode = 0666;  // through the umask

[[noreturn]] void throwFor(const std::string& what, const std::string& path, int error) {
    const std::string reason = std::strerror(error);
    throw PreviewError(what + " " + path + ": " + reason, reason);
}

// Gives the open file `fd` the name `name`, removing whatever stood there
// (a link is removed, not followed).
bool linkAs(int fd, const std::string& name) {
    // For fd 5 this is /proc/self/fd/5, a symbolic link to the open file; AT_SYMLINK_FOLLOW makes
    // linkat link the file itself and not that link.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return true;
        }
        if (errno != EEXIST || attempt > 0) return false;
        // ENOENT means the name vanished in between, so the second attempt goes ahead.
        if (::unlink(name.c_str()) != 0 && errno != ENOENT) return false;
    }
    return false;
}

}  // namespace

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/a" gives "/", where the general case would give an empty string.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int unnamedFile(const std::string& dir) {
    constexpr int Flags = O_TMPFILE | O_RDWR | O_CLOEXEC;
    constexpr mode_t Private = 0600;
    if (!dir.empty()) {
        if (const int fd = ::open(dir.c_str(), Flags, Private); fd >= 0) return fd;
    }
    const char* tmp = std::getenv("TMPDIR");
    if (tmp != nullptr && *tmp != '\0') {
        if (const int fd = ::open(tmp, Flags, Private); fd >= 0) return fd;
    }
    return ::open("/tmp", Flags, Private);
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so callers would report a stale reason.
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

PartFile::PartFile(std::string target) : target_(std::move(target)), part_(target_ + ".part") {
    // Opened in the target's own folder because neither linkat nor rename crosses file systems.
    fd_ = ::open(directoryOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, FileMode);
    if (fd_ >= 0) return;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        throwFor("cannot write", target_, errno);
    }
    // No unnamed files here: the name, made afresh.
    constexpr int Flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    fd_ = ::open(part_.c_str(), Flags, FileMode);
    if (fd_ < 0 && errno == EEXIST && ::unlink(part_.c_str()) == 0) {
        fd_ = ::open(part_.c_str(), Flags, FileMode);
    }
    if (fd_ < 0) throwFor("cannot write", target_, errno);
    named_ = true;
}

PartFile::~PartFile() {
    discard();
}

// Clears both fields, so the destructor can run it again after fail() or commit().
void PartFile::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (named_) ::unlink(part_.c_str());
    named_ = false;
}

bool PartFile::write(const uint8_t* data, size_t size) {
    return writeAll(fd_, data, size);
}

void PartFile::fail(int error) {
    discard();
    throwFor("cannot write", target_, error);
}

void PartFile::commit() {
    if (!named_) {
        if (!linkAs(fd_, part_)) fail(errno);
        named_ = true;
    }
    if (::close(fd_) != 0) {
        // Linux releases the descriptor even when close fails; closing it again in discard() could
        // hit another file.
        fd_ = -1;
        fail(errno);
    }
    fd_ = -1;
    if (::rename(part_.c_str(), target_.c_str()) != 0) {
        // Saved first, since the unlink in discard() may overwrite errno.
        const int error = errno;
        discard();
        throwFor("cannot replace", target_, error);
    }
    named_ = false;
}

}  // namespace kestra
