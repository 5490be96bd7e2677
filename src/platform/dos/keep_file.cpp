// Whole files or none, from the normal course of the program or from a
// signal handler.
#include "platform/dos/keep_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kestra {

namespace {

constexpr unsigned PermissionBits = 0777;
constexpr unsigned PrivateDirectoryMode = 0700;
constexpr unsigned OthersMayWrite = 0022;
constexpr int TempNameAttempts = 100;
constexpr size_t MaxPathBytes = 4096;

// Appends the decimal digits of `n` at `out` (room for 20); returns the end.
char* appendNumber(char* out, unsigned long n) {
    char digits[24];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) *out++ = digits[--count];
    return out;
}

// ".kestra-keep.PID.K": hidden, and never an 8.3 name the file list shows.
void makeTempName(char (&out)[64], int attempt) {
    static constexpr char Prefix[] = ".kestra-keep.";
    char* at = out;
    std::memcpy(at, Prefix, sizeof Prefix - 1);
    at += sizeof Prefix - 1;
    at = appendNumber(at, static_cast<unsigned long>(::getpid()));
    *at++ = '.';
    at = appendNumber(at, static_cast<unsigned long>(attempt));
    *at = '\0';
}

int writeAllBytes(int fd, const uint8_t* bytes, size_t length) {
    size_t written = 0;
    while (written < length) {
        const ssize_t w = ::write(fd, bytes + written, length - written);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return errno;
        if (w == 0) return EIO;
        written += static_cast<size_t>(w);
    }
    return 0;
}

// "/proc/self/fd/N" for linking an unnamed file.
void procPathOf(int fd, char (&out)[40]) {
    static constexpr char Prefix[] = "/proc/self/fd/";
    std::memcpy(out, Prefix, sizeof Prefix - 1);
    *appendNumber(out + sizeof Prefix - 1, static_cast<unsigned long>(fd)) = '\0';
}

// A file written but not yet named.
struct StagedFile {
    int dirFd = -1;       // the directory it goes into (not owned)
    int fd = -1;          // the file, open for writing; -1 when there is none
    char tempName[64]{};  // its hidden name; empty for an unnamed file
};

void discardStaged(StagedFile& staged) {
    if (staged.tempName[0] != '\0') ::unlinkat(staged.dirFd, staged.tempName, 0);
    staged.tempName[0] = '\0';
    if (staged.fd >= 0) ::close(staged.fd);
    staged.fd = -1;
}

// Opens the private directory `path` (absolute), creating it and its
// missing parents with mode 0700; -1 and the error when it cannot be used.
int openPrivateDirectory(const char* path, int& error) {
    const size_t length = std::strlen(path);
    if (length == 0 || path[0] != '/' || length >= MaxPathBytes) {
        error = ENOENT;
        return -1;
    }
    char buffer[MaxPathBytes];
    std::memcpy(buffer, path, length + 1);
    // The missing parents first, then the directory itself; what exists
    // already is left as it is.
    for (size_t i = 1; i < length; ++i) {
        if (buffer[i] != '/') continue;
        buffer[i] = '\0';
        ::mkdir(buffer, PrivateDirectoryMode);
        buffer[i] = '/';
    }
    if (::mkdir(path, PrivateDirectoryMode) != 0 && errno != EEXIST) {
        error = errno;
        return -1;
    }
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno;  // ELOOP for a link, ENOTDIR for a file
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & OthersMayWrite) != 0) {
        ::close(fd);
        error = NotPrivateDirectory;
        return -1;
    }
    return fd;
}

// Writes the bytes into a new file of the directory with exactly `mode`,
// flushed; 0, or the error with nothing left.
int stageWholeFile(int dirFd, const uint8_t* bytes, size_t length, unsigned mode, StagedFile& out) {
    out.dirFd = dirFd;
    // Unnamed first: a process that dies half-way leaves nothing behind.
    out.fd = ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (out.fd < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
        for (int attempt = 0; out.fd < 0; ++attempt) {
            if (attempt == TempNameAttempts) return EEXIST;
            makeTempName(out.tempName, attempt);
            out.fd = ::openat(dirFd, out.tempName,
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (out.fd < 0 && errno != EEXIST) {
                const int error = errno;
                out.tempName[0] = '\0';
                return error;
            }
        }
    }
    // The mode exactly, whatever the umask made of it at creation.
    int error = ::fchmod(out.fd, mode) != 0 ? errno : 0;
    if (error == 0) error = writeAllBytes(out.fd, bytes, length);
    if (error == 0 && ::fsync(out.fd) != 0 && errno != EINVAL) error = errno;
    if (error != 0) discardStaged(out);
    return error;
}

// Gives the staged file `name`, replacing nothing: EEXIST when anything has
// that name. 0 when named.
int nameStaged(StagedFile& staged, const char* name) {
    if (staged.tempName[0] == '\0') {
        char proc[40];
        procPathOf(staged.fd, proc);
        if (::linkat(AT_FDCWD, proc, staged.dirFd, name, AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno != ENOENT) return errno;
        // No /proc: the privileged way, which may work all the same.
        return ::linkat(staged.fd, "", staged.dirFd, name, AT_EMPTY_PATH) == 0 ? 0 : errno;
    }
    if (::renameat2(staged.dirFd, staged.tempName, staged.dirFd, name, RENAME_NOREPLACE) == 0) {
        staged.tempName[0] = '\0';
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace rename: a link never replaces a
    // name either.
    if (::linkat(staged.dirFd, staged.tempName, staged.dirFd, name, 0) != 0) return errno;
    ::unlinkat(staged.dirFd, staged.tempName, 0);
    staged.tempName[0] = '\0';
    return 0;
}

// Copies `a` then "/" (unless `a` ends in one) then `b` into out, cut to room.
void joinPath(char* out, size_t room, const char* a, const char* b) {
    if (room == 0) return;
    size_t at = 0;
    auto put = [&](char c) {
        if (at + 1 < room) out[at++] = c;
    };
    for (const char* p = a; *p; ++p) put(*p);
    if (at == 0 || out[at - 1] != '/') put('/');
    for (const char* p = b; *p; ++p) put(*p);
    out[at] = '\0';
}

}  // namespace

int keepWholeFile(const char* directory, KeepDirectory kind, const uint8_t* bytes, size_t length,
                  unsigned mode, KeepNameRule rule, const void* context, char* pathOut,
                  size_t pathRoom) {
    int error = 0;
    int dirFd = -1;
    if (kind == KeepDirectory::Private) {
        dirFd = openPrivateDirectory(directory, error);
    } else {
        dirFd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0) error = errno;
    }
    if (dirFd < 0) return error;
    StagedFile staged;
    error = stageWholeFile(dirFd, bytes, length, mode & PermissionBits, staged);
    for (long n = 0; error == 0; ++n) {
        char name[16];
        if (!rule(context, n, name)) {
            error = NamesUsedUp;
            break;
        }
        error = nameStaged(staged, name);
        if (error == 0) {
            joinPath(pathOut, pathRoom, directory, name);
            break;
        }
        if (error != EEXIST) break;
        error = 0;  // taken: the next name
    }
    discardStaged(staged);
    ::close(dirFd);
    return error;
}

void writeStandardError(const char* text) {
    size_t length = std::strlen(text);
    while (length > 0) {
        const ssize_t w = ::write(STDERR_FILENO, text, length);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        text += w;
        length -= static_cast<size_t>(w);
    }
}

unsigned hostFileMode(const char* path, unsigned fallback) {
    struct stat st {};
    if (::stat(path, &st) != 0) return fallback;
    return static_cast<unsigned>(st.st_mode) & PermissionBits;
}

unsigned newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

const char* keepErrorText(int error) {
    switch (error) {
        case 0:
            return "no error";
        case NoStateDirectory:
            return "no state directory (neither XDG_STATE_HOME nor HOME is set)";
        case NotPrivateDirectory:
            return "not a private directory of this user";
        case NamesUsedUp:
            return "every recovery name is taken";
        case ENOSPC:
            return "no space left on the file system";
        case EDQUOT:
            return "disk quota exceeded";
        case EROFS:
            return "read-only file system";
        case EACCES:
        case EPERM:
            return "permission denied";
        case ENOENT:
            return "the directory does not exist";
        case ENOTDIR:
            return "not a directory";
        case ELOOP:
            return "a symbolic link, not followed";
        case EIO:
            return "input/output error";
        case ENAMETOOLONG:
            return "the name is too long";
        case EMFILE:
        case ENFILE:
            return "too many open files";
        case ENOMEM:
            return "out of memory";
        case EEXIST:
            return "the name is taken";
        default:
            return "the file system refused it";
    }
}

}  // namespace kestra
