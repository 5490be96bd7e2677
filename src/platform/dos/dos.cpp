// DOS drives and files on the host file system.
//
// A DOS path is resolved component by component from the host root of its
// drive: each component is looked up in the host directory reached so far,
// the exact (upper-case) name first and then any name equal to it ignoring
// ASCII case. Every host failure becomes a DosError with the program's error
// code; the errno table is codeForErrno below.
#include "platform/dos/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

namespace kestra {

namespace fs = std::filesystem;

namespace dosname {

std::string upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

bool illegalChar(unsigned char c) {
    if (c < 32 || c == 127) return true;
    return std::strchr(" \"*+,/:;<=>?[\\]|", c) != nullptr;
}

bool fits83(const std::string& name) {
    size_t dot = std::string::npos;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '.') {
            if (dot != std::string::npos) return false;
            dot = i;
            continue;
        }
        // Host names are UTF-8: a byte above 127 would show as some other
        // code page 437 character, so such names are not offered.
        if (c >= 128 || illegalChar(c)) return false;
    }
    size_t baseLen = dot == std::string::npos ? name.size() : dot;
    if (baseLen < 1 || baseLen > MaxBaseLength) return false;
    if (dot == std::string::npos) return true;
    // "A." is the same name as "A" to DOS, so a host file called "A." has no
    // DOS name of its own.
    size_t extLen = name.size() - dot - 1;
    return extLen >= 1 && extLen <= MaxExtensionLength;
}

namespace {

// True when the rest of a pattern field can match nothing at all: "?" may
// stand for no character at the end of a field, "*" for an empty run.
bool restOptional(const char* p) {
    for (; *p; ++p) {
        if (*p != '?' && *p != '*') return false;
    }
    return true;
}

bool fieldMatches(const char* p, const char* s) {
    if (*p == '\0') return *s == '\0';
    if (*p == '*') {
        for (;; ++s) {
            if (fieldMatches(p + 1, s)) return true;
            if (*s == '\0') return false;
        }
    }
    if (*p == '?') {
        if (*s != '\0' && fieldMatches(p + 1, s + 1)) return true;
        return *s == '\0' && restOptional(p);
    }
    return *p == *s && fieldMatches(p + 1, s + 1);
}

void splitName(const std::string& name, std::string& base, std::string& ext) {
    size_t dot = name.find('.');
    if (dot == std::string::npos) {
        base = name;
        ext.clear();
    } else {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
    }
}

}  // namespace

bool matches(const std::string& pattern, const std::string& name) {
    std::string pb, pe, nb, ne;
    splitName(upper(pattern), pb, pe);
    splitName(upper(name), nb, ne);
    return fieldMatches(pb.c_str(), nb.c_str()) && fieldMatches(pe.c_str(), ne.c_str());
}

}  // namespace dosname

namespace {

using dosname::upper;

int codeForErrno(int err, int missing = ErrorCodes::FileNotFound) {
    switch (err) {
        case ENOENT:
            return missing;
        case ENOTDIR:
            return ErrorCodes::PathNotFound;
        case EROFS:
        case EACCES:
        case EPERM:
            return ErrorCodes::PermissionDenied;
        case ENOMEDIUM:
            return ErrorCodes::DiskNotReady;
        case ENOMEM:
            return ErrorCodes::OutOfMemory;
        case ENOSPC:
        case EDQUOT:
            return ErrorCodes::DiskFull;
        case EIO:
            return ErrorCodes::DeviceIoError;
        case ENAMETOOLONG:
            return ErrorCodes::BadFileName;
        case EEXIST:
        case ENOTEMPTY:
            return ErrorCodes::FileAlreadyExists;
        case EMFILE:
        case ENFILE:
            return ErrorCodes::TooManyFiles;
        case EXDEV:
            return ErrorCodes::RenameAcrossDisks;
        case EISDIR:
        case EBUSY:
        case ETXTBSY:
        case ELOOP:
        case ENXIO:
        case ENODEV:
            return ErrorCodes::PathFileAccess;
        default:
            return ErrorCodes::HostError;
    }
}

[[noreturn]] void throwErrno(int err, const char* what, const fs::path& host,
                             int missing = ErrorCodes::FileNotFound) {
    throw DosError(codeForErrno(err, missing),
                   std::string(what) + " " + host.string() + ": " + std::strerror(err));
}

// An open host file descriptor, closed when it goes out of scope.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Fd& operator=(Fd&&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // Closes now and reports the result (a delayed write error shows here).
    int closeNow() {
        int r = ::close(fd);
        fd = -1;
        return r;
    }
};

// Opens a host file for reading. Non-blocking, so that a FIFO left in a
// forms directory cannot hang the program; anything but an ordinary file is
// refused.
int openForRead(const fs::path& host) {
    int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throwErrno(errno, "open", host);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw DosError(ErrorCodes::PathFileAccess, "not an ordinary file: " + host.string());
    }
    ::fcntl(fd, F_SETFL, 0);
    return fd;
}

// A component of a DOS path that no host entry can have or be looked up by.
bool impossibleComponent(const std::string& c) {
    if (c.empty() || c == "." || c == ".." || c.size() > 255) return true;
    for (unsigned char ch : c) {
        if (ch < 32 || ch == 127 || ch == '/' || ch == '*' || ch == '?') return true;
    }
    return false;
}

// The machine's name as it may stand in a file name (at most 32 characters).
std::string hostTagOf() {
    constexpr size_t HostTagMax = 32;
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return "host";
    std::string tag;
    for (const char* c = buf; *c && tag.size() < HostTagMax; ++c) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                           (*c >= '0' && *c <= '9') || *c == '-';
        tag += plain ? *c : '_';
    }
    return tag.empty() ? "host" : tag;
}

// A file whose mode has no write bit is read-only, as a DOS file with the
// read-only attribute, whoever the user is.
bool readOnly(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Whether upper(name) == component, without making either string.
bool upperEquals(const char* name, const std::string& component) {
    size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        if (i == component.size()) return false;
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != component[i]) return false;
    }
    return i == component.size();
}

// The host entry in `dir` for a DOS component: the exact name first, then a
// name equal to it ignoring case (the first in byte order, a directory
// preferred when one is wanted). Empty when there is none.
std::optional<std::string> findEntry(const fs::path& dir, const std::string& component,
                                     bool wantDir) {
    struct stat st {};
    if (::lstat((dir / component).c_str(), &st) == 0 &&
        (!wantDir || isHostDirectory(dir / component))) {
        return component;
    }
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return std::nullopt;
    // Compared in place: a directory such as /tmp or a home directory may
    // hold hundreds of entries, and the start-up directory's parents are
    // looked through before the first frame.
    std::vector<std::string> found;
    while (dirent* e = ::readdir(d)) {
        const char* n = e->d_name;
        if (std::strcmp(n, ".") != 0 && std::strcmp(n, "..") != 0 && upperEquals(n, component))
            found.push_back(n);
    }
    ::closedir(d);
    if (found.empty()) return std::nullopt;
    std::sort(found.begin(), found.end());
    if (wantDir) {
        for (const auto& n : found) {
            if (isHostDirectory(dir / n)) return n;
        }
    }
    return found.front();
}

std::vector<std::string> splitComponents(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= s.size()) {
        size_t end = s.find('\\', start);
        if (end == std::string::npos) end = s.size();
        out.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

}  // namespace

int dosErrorCode(int hostErrno, int missingCode) {
    return codeForErrno(hostErrno, missingCode);
}

// ---------------------------------------------------------------- DriveMap

void DriveMap::map(char letter, fs::path hostRoot, DriveState state) {
    if (!hostRoot.empty()) {
        hostRoot = fs::absolute(hostRoot).lexically_normal();
        if (hostRoot.has_relative_path() && !hostRoot.has_filename()) {
            hostRoot = hostRoot.parent_path();  // "dir/" -> "dir"
        }
    }
    drives_[upper(std::string(1, letter))[0]] = DriveMapping{std::move(hostRoot), state};
}

void DriveMap::mapNotReady(char letter) {
    map(letter, {}, DriveState::NotReady);
}

const DriveMapping* DriveMap::find(char letter) const {
    auto it = drives_.find(upper(std::string(1, letter))[0]);
    return it == drives_.end() ? nullptr : &it->second;
}

DriveMap DriveMap::hostDefault() {
    DriveMap m;
    m.map('C', "/");
    return m;
}

std::string hostToDos(const DriveMap& drives, const fs::path& hostDir) {
    return startupDirectoryOf(drives, hostDir).dos;
}

StartupDirectory startupDirectoryOf(const DriveMap& drives, const fs::path& hostDir) {
    auto canonical = [](const fs::path& p) {
        std::error_code ec;
        fs::path c = fs::weakly_canonical(fs::absolute(p), ec);
        return ec ? fs::absolute(p).lexically_normal() : c;
    };
    fs::path dir = canonical(hostDir);
    StartupDirectory best;
    size_t bestDepth = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const DriveMapping* m = drives.find(letter);
        if (m == nullptr || m->hostRoot.empty()) continue;
        fs::path root = canonical(m->hostRoot);
        fs::path rel = dir.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..") continue;
        size_t depth = std::distance(root.begin(), root.end());
        if (!best.dos.empty() && depth <= bestDepth) continue;
        std::string dos = std::string(1, letter) + ":\\";
        fs::path host = m->hostRoot;
        bool first = true;
        for (const auto& part : rel) {
            if (part == "." || part.empty()) continue;
            if (!first) dos += '\\';
            dos += upper(part.string());
            host /= part;
            first = false;
        }
        best = {dos, host};
        bestDepth = depth;
    }
    return best;
}

// ----------------------------------------------------------- DosFileSystem

DosFileSystem::DosFileSystem(DriveMap drives, std::string startupDir) : drives_(std::move(drives)) {
    std::string s = upper(std::move(startupDir));
    if (s.size() < 2 || s[1] != ':' || s[0] < 'A' || s[0] > 'Z' || !drives_.find(s[0])) {
        throw DosError(ErrorCodes::DeviceUnavailable, "start-up directory not on a mapped drive");
    }
    startupDrive_ = s[0];
    std::string rest = s.substr(2);
    while (!rest.empty() && rest.front() == '\\') rest.erase(rest.begin());
    while (!rest.empty() && rest.back() == '\\') rest.pop_back();
    startupDir_ = rest;
    hostTag_ = hostTagOf();
}

DosFileSystem::DosFileSystem(DriveMap drives, const StartupDirectory& startup)
    : DosFileSystem(std::move(drives), startup.dos) {
    if (startupDir_.empty()) return;  // the root: nothing to look through
    std::vector<std::string> comps = splitComponents(startupDir_);
    // A name no DOS path may hold keeps failing as it would from the root.
    if (std::any_of(comps.begin(), comps.end(), impossibleComponent)) return;
    startupHost_ = startup.host;
    startupComponents_ = std::move(comps);
}

int DosFileSystem::currentDriveNumber() const {
    return startupDrive_ - 'A';
}

std::string DosFileSystem::currentDirectory(char drive) const {
    return upper(std::string(1, drive))[0] == startupDrive_ ? startupDir_ : std::string();
}

const DriveMapping& DosFileSystem::drive(char letter) const {
    const DriveMapping* m = drives_.find(letter);
    if (m == nullptr) {
        throw DosError(ErrorCodes::DeviceUnavailable, std::string("no drive ") + letter);
    }
    // A drive whose host directory is gone is treated like a removable drive
    // without its disk.
    if (m->state == DriveState::NotReady || m->hostRoot.empty() || !isHostDirectory(m->hostRoot)) {
        throw DosError(ErrorCodes::DiskNotReady, std::string("drive not ready ") + letter);
    }
    return *m;
}

void DosFileSystem::checkWritable(char letter) const {
    if (drive(letter).state == DriveState::ReadOnly) {
        throw DosError(ErrorCodes::PermissionDenied, std::string("write-protected ") + letter);
    }
}

std::optional<int> DosFileSystem::takeFault(DosOp op) const {
    if (!fault_ || fault_->op != op) return std::nullopt;
    int done = opCounts_[op]++;
    if (done != fault_->afterCount) return std::nullopt;
    const FaultPlan plan = *fault_;
    fault_.reset();
    if (plan.stop) {
        ::raise(SIGSTOP);
        return std::nullopt;
    }
    return plan.code;
}

void DosFileSystem::maybeFail(DosOp op) const {
    if (auto code = takeFault(op)) throw DosError(*code, "injected failure");
}

char DosFileSystem::driveOf(const std::string& dosPath) const {
    if (dosPath.size() >= 2 && dosPath[1] == ':') return upper(dosPath.substr(0, 1))[0];
    return startupDrive_;
}

std::vector<std::string> DosFileSystem::split(const std::string& dosPath, char& letter) const {
    std::string s = upper(dosPath);
    letter = startupDrive_;
    if (s.size() >= 2 && s[1] == ':') {
        letter = s[0];
        if (letter < 'A' || letter > 'Z') {
            throw DosError(ErrorCodes::DeviceUnavailable, "no drive " + s.substr(0, 2));
        }
        s.erase(0, 2);
    }
    std::vector<std::string> comps;
    if (!s.empty() && s.front() == '\\') {
        s.erase(s.begin());
    } else if (letter == startupDrive_ && !startupDir_.empty()) {
        comps = splitComponents(startupDir_);
    }
    if (!s.empty() && s.back() == '\\') s.pop_back();  // "C:\FORMS\" names the directory
    if (!s.empty()) {
        for (auto& c : splitComponents(s)) {
            // "C:\A\\B": an empty directory name in the middle
            if (c.empty()) throw DosError(ErrorCodes::PathNotFound, "empty directory name");
            comps.push_back(std::move(c));
        }
    }
    return comps;
}

size_t DosFileSystem::startupPrefix(char letter, const std::vector<std::string>& components) const {
    const size_t n = startupComponents_.size();
    if (n == 0 || letter != startupDrive_ || components.size() < n ||
        !std::equal(startupComponents_.begin(), startupComponents_.end(), components.begin()) ||
        !isHostDirectory(startupHost_))
        return 0;
    return n;
}

fs::path DosFileSystem::resolve(char letter, const std::vector<std::string>& components,
                                bool lastIsFile) const {
    fs::path cur = drive(letter).hostRoot;
    const size_t first = startupPrefix(letter, components);
    if (first > 0) cur = startupHost_;
    for (size_t i = first; i < components.size(); ++i) {
        const std::string& c = components[i];
        bool isFile = lastIsFile && i + 1 == components.size();
        if (impossibleComponent(c)) throw DosError(ErrorCodes::BadFileName, "bad name " + c);
        auto entry = findEntry(cur, c, !isFile);
        if (isFile) {
            // A new file takes the upper-case name typed, which must be a
            // proper DOS name.
            if (!entry && !dosname::fits83(c)) {
                throw DosError(ErrorCodes::BadFileName, "bad file name " + c);
            }
            return cur / (entry ? *entry : c);
        }
        if (!entry) {
            // Not found may also mean not allowed to look, or no medium.
            struct stat st {};
            if (::lstat((cur / c).c_str(), &st) != 0 && errno != ENOENT && errno != ENOTDIR) {
                throwErrno(errno, "stat", cur / c, ErrorCodes::PathNotFound);
            }
            bool legal = std::none_of(c.begin(), c.end(), [](char ch) {
                return dosname::illegalChar(static_cast<unsigned char>(ch));
            });
            throw DosError(legal ? ErrorCodes::PathNotFound : ErrorCodes::BadFileName,
                           "no directory " + c);
        }
        cur /= *entry;
        struct stat st {};
        if (::stat(cur.c_str(), &st) != 0) throwErrno(errno, "stat", cur, ErrorCodes::PathNotFound);
        if (!S_ISDIR(st.st_mode)) {
            throw DosError(ErrorCodes::PathNotFound, "not a directory " + cur.string());
        }
    }
    return cur;
}

fs::path DosFileSystem::toHost(const std::string& dosPath) const {
    char letter = 'C';
    auto comps = split(dosPath, letter);
    return resolve(letter, comps, !comps.empty());
}

namespace {

// Reads an open file up to `maxBytes`.
std::vector<uint8_t> readUpTo(const Fd& fd, size_t maxBytes, const fs::path& host) {
    std::vector<uint8_t> out;
    uint8_t buf[65536];
    try {
        while (out.size() < maxBytes) {
            size_t want = std::min(sizeof buf, maxBytes - out.size());
            ssize_t n = ::read(fd.fd, buf, want);
            if (n < 0) {
                if (errno == EINTR) continue;
                throwErrno(errno, "read", host);
            }
            if (n == 0) break;
            out.insert(out.end(), buf, buf + n);
        }
    } catch (const std::bad_alloc&) {
        throw DosError(ErrorCodes::OutOfMemory, "file too large: " + host.string());
    }
    return out;
}

// Opens the regular file `host` for reading, its failures as the program
// reports them for a file the user named: the host's error as a DOS code
// (a directory as EISDIR), anything but an ordinary file as an access fault.
// A FIFO or device does not block the open (O_NONBLOCK, cleared once it is
// known to be a regular file).
int openNamedFile(const fs::path& host) {
    const auto fail = [](int err) {
        throw DosError(codeForErrno(err, ErrorCodes::FileNotFound), std::strerror(err));
    };
    Fd fd(::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.fd < 0) fail(errno);
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0) fail(errno);
    if (S_ISDIR(st.st_mode)) fail(EISDIR);
    if (!S_ISREG(st.st_mode)) throw DosError(ErrorCodes::PathFileAccess, "Not an ordinary file");
    ::fcntl(fd.fd, F_SETFL, 0);
    return std::exchange(fd.fd, -1);
}

}  // namespace

std::vector<uint8_t> DosFileSystem::readFile(const std::string& dosPath, size_t maxBytes) const {
    fs::path host = toHost(dosPath);
    maybeFail(DosOp::Open);
    Fd fd(openForRead(host));
    maybeFail(DosOp::Read);
    return readUpTo(fd, maxBytes, host);
}

std::vector<uint8_t> readInstalledFile(const fs::path& host, size_t maxBytes) {
    try {
        Fd fd(openForRead(host));
        return readUpTo(fd, maxBytes, host);
    } catch (const DosError&) {
        return {};
    }
}

std::vector<uint8_t> readHostFile(const fs::path& host, size_t maxBytes) {
    Fd fd(openNamedFile(host));
    try {
        return readUpTo(fd, maxBytes, host);
    } catch (const DosError& e) {
        throw DosError(e.code, e.code == ErrorCodes::OutOfMemory ? "Out of memory" : "Read error");
    }
}

bool isHostDirectory(const fs::path& host) {
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint64_t DosFileSystem::fileSize(const std::string& dosPath) const {
    fs::path host = toHost(dosPath);
    maybeFail(DosOp::Open);
    Fd fd(openForRead(host));
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0) throwErrno(errno, "stat", host);
    return static_cast<uint64_t>(st.st_size);
}

bool DosFileSystem::exists(const std::string& dosPath) const {
    fs::path host;
    try {
        host = toHost(dosPath);
    } catch (const DosError& e) {
        if (e.code == ErrorCodes::PathNotFound || e.code == ErrorCodes::BadFileName) return false;
        throw;
    }
    struct stat st {};
    if (::lstat(host.c_str(), &st) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throwErrno(errno, "stat", host);
}

void DosFileSystem::probe(const std::string& dosPath) const {
    fs::path host = toHost(dosPath);
    maybeFail(DosOp::Open);
    Fd fd(openForRead(host));
}

void DosFileSystem::writeAll(int fd, const std::vector<uint8_t>& bytes, const fs::path& host) {
    size_t limit = bytes.size();
    std::optional<int> fault = takeFault(DosOp::Write);
    // An injected failure models a disk that fills up: half the data gets
    // written first.
    if (fault) limit = bytes.size() / 2;
    size_t done = 0;
    while (done < limit) {
        ssize_t n = ::write(fd, bytes.data() + done, limit - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwErrno(errno, "write", host);
        }
        done += static_cast<size_t>(n);
    }
    if (fault) throw DosError(*fault, "injected write failure");
}

void DosFileSystem::writeFile(const std::string& dosPath, const std::vector<uint8_t>& bytes) {
    checkWritable(driveOf(dosPath));
    fs::path host = toHost(dosPath);
    maybeFail(DosOp::Create);
    // Non-blocking open: a FIFO without a reader fails instead of hanging.
    // A link in the file's place is an error, never a way to another file.
    Fd fd(::open(host.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.fd < 0) throwErrno(errno, "create", host, ErrorCodes::PathNotFound);
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        throw DosError(ErrorCodes::PathFileAccess, "not an ordinary file: " + host.string());
    }
    if (readOnly(st.st_mode)) {
        throw DosError(ErrorCodes::PermissionDenied, "read-only file: " + host.string());
    }
    ::fcntl(fd.fd, F_SETFL, 0);
    if (::ftruncate(fd.fd, 0) != 0) throwErrno(errno, "truncate", host);
    writeAll(fd.fd, bytes, host);
    if (fd.closeNow() != 0) throwErrno(errno, "close", host);
}

// ------------------------------------------------------- atomic replacement
//
// writeFileAtomic works in the target's directory:
//
// 1. Names left by killed processes of this machine are removed.
// 2. The new file is made unnamed (O_TMPFILE), written, given the old
//    file's owner and mode, and flushed. A kill up to here leaves nothing.
// 3. Without a backup, the new file is linked in under a hidden name and
//    renamed over the target (or linked in as the target when the name is
//    free). A rename replaces the entry itself, so a link in the target's
//    place is replaced, not followed.
// 4. With a backup, the older backup and the old file each get a second,
//    hidden name (hard links, nothing copied); the old file's hidden name is
//    renamed over the backup, so the old file is the backup in one step and
//    still the target; then the new file is renamed over the target, and
//    the older backup's hidden name goes. If the last rename fails, the
//    older backup is renamed back. A kill leaves the old file under both
//    names, or the new file and its backup, plus hidden names that step 1
//    of a later write removes.
// 5. Where the host refuses hard links (FAT, or a file of another user on a
//    host that protects hard links), the backup is made by renames alone:
//    the older backup to a hidden name, the old file to the backup, the new
//    file to the target. For the moment between the last two the file is
//    only under the backup's name.

namespace {

constexpr const char* HiddenPrefix = ".~ks";
constexpr const char* HiddenSuffix = ".tmp";
constexpr int HiddenNameAttempts = 100;

// A hidden name is HiddenPrefix, the process id, ".", an id of the writer
// within the process, ".", the machine's tag and HiddenSuffix. It starts
// with a dot and holds several, so it is never an 8.3 name and never shows
// in a directory search. Returns the process id, or 0 when `name` is not
// such a name or was made on another machine.
pid_t hiddenNameOwner(const std::string& name, const std::string& hostTag) {
    const std::string prefix = HiddenPrefix;
    const std::string suffix = std::string(".") + hostTag + HiddenSuffix;
    if (name.size() < prefix.size() + suffix.size() ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return 0;
    }
    const std::string middle =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    const size_t dot = middle.find('.');
    if (dot == 0 || dot == std::string::npos || dot > 9) return 0;
    if (middle.find('.', dot + 1) != std::string::npos) return 0;
    pid_t pid = 0;
    for (size_t i = 0; i < dot; ++i) {
        if (middle[i] < '0' || middle[i] > '9') return 0;
        pid = pid * 10 + (middle[i] - '0');
    }
    return pid;
}

// True when the host refuses a hard link for this file system or this file
// (rather than failing for a reason that would fail any write).
bool linkRefused(int err) {
    return err == EPERM || err == EOPNOTSUPP || err == EMLINK || err == ENOSYS || err == EXDEV;
}

// The host refused a hard link: the caller takes the rename-only way.
struct HardLinkRefused {};

// Gives an open unnamed file a name: through its /proc entry, which needs
// no privilege, or else by the descriptor itself.
int linkUnnamed(int fd, const fs::path& name) {
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != ENOENT) return -1;
    return ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
}

// Removes the names that are set (hidden names a failed step leaves).
void unlinkAll(std::initializer_list<fs::path*> names) {
    for (fs::path* name : names) {
        if (!name->empty()) ::unlink(name->c_str());
        name->clear();
    }
}

}  // namespace

// What the name a write replaces holds now.
struct DosFileSystem::ReplacedFile {
    bool exists = false;           // the name is taken, by a file or a link
    bool keepsAttributes = false;  // an ordinary file: the new one takes its owner and mode
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

// The new file's content, written, flushed and open: unnamed, or under a
// hidden name where the host cannot name an unnamed file.
struct DosFileSystem::StagedFile {
    Fd fd;
    fs::path name;  // empty while unnamed
};

DosFileSystem::ReplacedFile DosFileSystem::examineReplaced(const fs::path& host) const {
    ReplacedFile old;
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0) {
        if (errno == ENOENT) return old;
        throwErrno(errno, "stat", host);
    }
    old.exists = true;
    // A link is replaced like any entry; what it points to is never looked at.
    if (S_ISLNK(st.st_mode)) return old;
    if (!S_ISREG(st.st_mode)) {
        throw DosError(ErrorCodes::PathFileAccess, "not an ordinary file: " + host.string());
    }
    if (readOnly(st.st_mode)) {
        throw DosError(ErrorCodes::PermissionDenied, "read-only file: " + host.string());
    }
    old.keepsAttributes = true;
    old.mode = st.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    old.uid = st.st_uid;
    old.gid = st.st_gid;
    return old;
}

fs::path DosFileSystem::hiddenName(const fs::path& dir) {
    char id[32];
    std::snprintf(id, sizeof id, "%jx-%u",
                  static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(this)), ++hiddenCounter_);
    return dir /
           (HiddenPrefix + std::to_string(::getpid()) + "." + id + "." + hostTag_ + HiddenSuffix);
}

bool DosFileSystem::isStaleName(const char* name) const {
    const pid_t pid = hiddenNameOwner(name, hostTag_);
    if (pid <= 0 || pid == ::getpid()) return false;
    // A process that still runs may be in the middle of its own save.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

void DosFileSystem::removeStaleNames(const fs::path& dir) const {
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return;
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d))
        if (isStaleName(e->d_name)) stale.emplace_back(e->d_name);
    ::closedir(d);
    for (const std::string& name : stale) ::unlink((dir / name).c_str());
}

DosFileSystem::StagedFile DosFileSystem::stage(const fs::path& dir,
                                               const std::vector<uint8_t>& bytes,
                                               const ReplacedFile& old) {
    maybeFail(DosOp::Create);
    StagedFile staged;
    // An unnamed file can be named later only through /proc (or with a
    // privilege); without /proc it gets a hidden name from the start.
    if (hardLinks_ && ::access("/proc/self/fd", X_OK) == 0) {
        staged.fd.fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (staged.fd.fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            throwErrno(errno, "create", dir, ErrorCodes::PathNotFound);
        }
    }
    for (int attempt = 0; staged.fd.fd < 0; ++attempt) {
        const fs::path name = hiddenName(dir);
        staged.fd.fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (staged.fd.fd >= 0) {
            staged.name = name;
        } else if (errno != EEXIST || attempt >= HiddenNameAttempts) {
            throwErrno(errno, "create", name, ErrorCodes::PathNotFound);
        }
    }
    try {
        writeAll(staged.fd.fd, bytes, dir);
        if (old.keepsAttributes) {
            // The owner first, since a change of owner may clear mode bits.
            // Only a privileged user may give a file away; a group the user
            // is in will do for everyone else, and otherwise the new file is
            // the user's own.
            if (::fchown(staged.fd.fd, old.uid, old.gid) != 0 &&
                ::fchown(staged.fd.fd, static_cast<uid_t>(-1), old.gid) != 0) {
                // Not even the group: the new file stays the user's own.
            }
            if (::fchmod(staged.fd.fd, old.mode) != 0) throwErrno(errno, "chmod", dir);
        }
        if (::fsync(staged.fd.fd) != 0) throwErrno(errno, "sync", dir);
    } catch (...) {
        unlinkAll({&staged.name});
        throw;
    }
    return staged;
}

void DosFileSystem::placeStaged(StagedFile& staged, const fs::path& target, bool targetTaken) {
    if (staged.name.empty()) {
        maybeFail(DosOp::Link);
        if (!targetTaken) {
            if (linkUnnamed(staged.fd.fd, target) == 0) return;
            if (errno != EEXIST) throwErrno(errno, "link", target, ErrorCodes::PathNotFound);
        }
        for (int attempt = 0; staged.name.empty(); ++attempt) {
            const fs::path name = hiddenName(target.parent_path());
            if (linkUnnamed(staged.fd.fd, name) == 0) {
                staged.name = name;
            } else if (errno != EEXIST || attempt >= HiddenNameAttempts) {
                throwErrno(errno, "link", name, ErrorCodes::PathNotFound);
            }
        }
    }
    renameStep(staged.name, target);
    staged.name.clear();
}

fs::path DosFileSystem::linkHidden(const fs::path& from) {
    if (!hardLinks_) throw HardLinkRefused{};
    maybeFail(DosOp::Link);
    for (int attempt = 0;; ++attempt) {
        const fs::path name = hiddenName(from.parent_path());
        // No AT_SYMLINK_FOLLOW: a link gets a second name itself.
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), 0) == 0) return name;
        if (linkRefused(errno)) throw HardLinkRefused{};
        if (errno != EEXIST || attempt >= HiddenNameAttempts) throwErrno(errno, "link", from);
    }
}

void DosFileSystem::renameStep(const fs::path& from, const fs::path& to) {
    maybeFail(DosOp::Rename);
    if (::rename(from.c_str(), to.c_str()) != 0) throwErrno(errno, "rename", to);
}

void DosFileSystem::replaceKeepingBackup(StagedFile& staged, const fs::path& target,
                                         const fs::path& backup, bool backupExists) {
    fs::path older, previous;  // second names of the older backup and the old file
    try {
        if (backupExists) older = linkHidden(backup);
        previous = linkHidden(target);
    } catch (const HardLinkRefused&) {
        unlinkAll({&older, &previous});
        replaceKeepingBackupByRenames(staged, target, backup, backupExists);
        return;
    } catch (...) {
        unlinkAll({&older, &previous});
        throw;
    }
    try {
        renameStep(previous, backup);
        previous.clear();
        placeStaged(staged, target, true);
    } catch (...) {
        // The old file is still the target. The backup gets its old content
        // back, or its name goes again if there was none.
        if (previous.empty()) {
            if (!older.empty()) {
                if (::rename(older.c_str(), backup.c_str()) == 0) older.clear();
            } else {
                ::unlink(backup.c_str());
            }
        }
        unlinkAll({&older, &previous});
        throw;
    }
    unlinkAll({&older});
}

void DosFileSystem::replaceKeepingBackupByRenames(StagedFile& staged, const fs::path& target,
                                                  const fs::path& backup, bool backupExists) {
    fs::path older;
    if (backupExists) {
        older = hiddenName(target.parent_path());
        renameStep(backup, older);
    }
    bool moved = false;  // the old file is under the backup's name
    try {
        renameStep(target, backup);
        moved = true;
        placeStaged(staged, target, false);
    } catch (...) {
        if (moved) ::rename(backup.c_str(), target.c_str());
        if (!older.empty() && ::rename(older.c_str(), backup.c_str()) == 0) older.clear();
        unlinkAll({&older});
        throw;
    }
    unlinkAll({&older});
}

void DosFileSystem::writeFileAtomic(const std::string& dosPath, const std::vector<uint8_t>& bytes,
                                    const std::string& backupDosPath) {
    checkWritable(driveOf(dosPath));
    const fs::path target = toHost(dosPath);
    const fs::path dir = target.parent_path();
    const ReplacedFile old = examineReplaced(target);
    fs::path backup;
    bool backupExists = false;
    if (old.exists && !backupDosPath.empty()) {
        backup = toHost(backupDosPath);
        if (backup.parent_path() != dir) {
            throw DosError(ErrorCodes::RenameAcrossDisks, "backup in another directory");
        }
        if (backup == target) backup.clear();  // the file is its own backup: none is made
        if (!backup.empty()) backupExists = examineReplaced(backup).exists;
    }
    removeStaleNames(dir);
    StagedFile staged = stage(dir, bytes, old);
    try {
        if (backup.empty()) {
            placeStaged(staged, target, old.exists);
        } else {
            replaceKeepingBackup(staged, target, backup, backupExists);
        }
    } catch (...) {
        unlinkAll({&staged.name});
        throw;
    }
    // Make the renames durable; a failure here loses nothing already
    // written, so it is not reported.
    Fd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.fd >= 0) (void)::fsync(dirFd.fd);
}

void DosFileSystem::writeNewFile(const std::string& dosPath, const std::vector<uint8_t>& bytes) {
    checkWritable(driveOf(dosPath));
    const fs::path target = toHost(dosPath);
    const fs::path dir = target.parent_path();
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0)
        throw DosError(ErrorCodes::FileAlreadyExists, "exists: " + target.string());
    removeStaleNames(dir);
    createStaged(target, bytes);
}

void DosFileSystem::createStaged(const fs::path& target, const std::vector<uint8_t>& bytes) {
    StagedFile staged = stage(target.parent_path(), bytes, ReplacedFile{});
    maybeFail(DosOp::Link);
    // A link, unlike a rename, never replaces a name that appeared meanwhile.
    const int linked = staged.name.empty()
                           ? linkUnnamed(staged.fd.fd, target)
                           : ::linkat(AT_FDCWD, staged.name.c_str(), AT_FDCWD, target.c_str(), 0);
    const int linkError = errno;
    unlinkAll({&staged.name});
    if (linked != 0) throwErrno(linkError, "link", target, ErrorCodes::PathNotFound);
}

void DosFileSystem::remove(const std::string& dosPath) {
    checkWritable(driveOf(dosPath));
    fs::path host = toHost(dosPath);
    maybeFail(DosOp::Remove);
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0) throwErrno(errno, "remove", host);
    if (S_ISDIR(st.st_mode)) {
        throw DosError(ErrorCodes::PathFileAccess, "is a directory: " + host.string());
    }
    if (::unlink(host.c_str()) != 0) throwErrno(errno, "remove", host);
}

void DosFileSystem::rename(const std::string& fromDosPath, const std::string& toDosPath) {
    char from = driveOf(fromDosPath);
    char to = driveOf(toDosPath);
    checkWritable(from);
    if (from != to) {
        drive(to);
        throw DosError(ErrorCodes::RenameAcrossDisks, "rename across drives");
    }
    fs::path src = toHost(fromDosPath);
    fs::path dst = toHost(toDosPath);
    maybeFail(DosOp::Rename);
    struct stat st {};
    if (::lstat(src.c_str(), &st) != 0) throwErrno(errno, "rename", src);
    if (S_ISDIR(st.st_mode)) {
        throw DosError(ErrorCodes::PathFileAccess, "is a directory: " + src.string());
    }
    if (src == dst) return;  // the same host file under both names
    // Like DOS, a rename never replaces an existing file.
    if (::renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno != EINVAL && errno != ENOSYS) throwErrno(errno, "rename", src);
    if (::lstat(dst.c_str(), &st) == 0) {
        throw DosError(ErrorCodes::FileAlreadyExists, "exists: " + dst.string());
    }
    if (::rename(src.c_str(), dst.c_str()) != 0) throwErrno(errno, "rename", src);
}

int DosFileSystem::findFirst(const std::string& pattern, FindState& state,
                             std::string& name) const {
    state = FindState{};
    try {
        std::string s = upper(pattern);
        std::string prefix;
        if (s.size() >= 2 && s[1] == ':') {
            prefix = s.substr(0, 2);
            s.erase(0, 2);
        }
        size_t slash = s.rfind('\\');
        std::string wild = slash == std::string::npos ? s : s.substr(slash + 1);
        std::string dirPart = slash == std::string::npos ? "" : s.substr(0, slash);
        if (slash == 0) dirPart = "\\";
        char letter = 'C';
        auto comps = split(prefix + dirPart, letter);
        fs::path dir = resolve(letter, comps, false);
        if (wild.empty()) return ErrorCodes::NoFileFirst;

        DIR* d = ::opendir(dir.c_str());
        if (d == nullptr) return codeForErrno(errno, ErrorCodes::PathNotFound);
        std::set<std::string> seen;
        errno = 0;
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            std::string u = upper(n);
            if (dosname::fits83(n) && dosname::matches(wild, u) && !seen.count(u)) {
                struct stat st {};
                if (::stat((dir / n).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                    seen.insert(u);
                    state.names.push_back(u);
                }
            }
            errno = 0;
        }
        int err = errno;
        ::closedir(d);
        if (err != 0) return codeForErrno(err, ErrorCodes::PathNotFound);
        // The host's directory order is arbitrary (a hash on most file
        // systems); names in order make "the first files found" the same
        // on every run and every machine.
        std::sort(state.names.begin(), state.names.end());
    } catch (const DosError& e) {
        return e.code;
    }
    if (state.names.empty()) return ErrorCodes::NoFileFirst;
    name = state.names[0];
    state.next = 1;
    return 0;
}

int DosFileSystem::findNext(FindState& state, std::string& name) const {
    if (state.next >= state.names.size()) return ErrorCodes::NoMoreFiles;
    name = state.names[state.next++];
    return 0;
}

// ------------------------------------------------------------ HostFileStream

HostFileStream::HostFileStream(const fs::path& host) : fd_(openNamedFile(host)) {}

HostFileStream::~HostFileStream() {
    if (fd_ >= 0) ::close(fd_);
}

size_t HostFileStream::read(char* buffer, size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) throw DosError(codeForErrno(errno), std::strerror(errno));
    }
}

void HostFileStream::rewind() {
    if (::lseek(fd_, 0, SEEK_SET) != 0) throw DosError(codeForErrno(errno), std::strerror(errno));
}

// -------------------------------------------------------------- CopyDirectory

CopyDirectory::CopyDirectory(const fs::path& dir) : dir_(dir) {
    dirFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd_ < 0) throwErrno(errno, "open", dir, ErrorCodes::PathNotFound);
    const std::string tag = hostTagOf();
    char id[40];
    std::snprintf(id, sizeof id, "%jxb", static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(this)));
    hiddenStem_ = std::string(HiddenPrefix) + std::to_string(::getpid()) + "." + id;
    // The one look at the directory.
    const int listFd = ::dup(dirFd_);
    DIR* d = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (d == nullptr) {
        const int err = errno;
        if (listFd >= 0) ::close(listFd);
        ::close(dirFd_);
        throwErrno(err, "open", dir, ErrorCodes::PathNotFound);
    }
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (dosname::fits83(name)) {
            names_.emplace(upper(name), name);
            continue;
        }
        const pid_t pid = hiddenNameOwner(name, tag);
        if (pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
            stale.push_back(name);
    }
    ::closedir(d);
    for (const std::string& name : stale) ::unlinkat(dirFd_, name.c_str(), 0);
    hiddenStem_ += "-";
    suffix_ = "." + tag + HiddenSuffix;
}

CopyDirectory::~CopyDirectory() {
    if (!committed_) removeStaged();
    ::close(dirFd_);
}

const std::string* CopyDirectory::find(const std::string& upperName) const {
    const auto it = names_.find(upperName);
    return it == names_.end() ? nullptr : &it->second;
}

CopyDirectory::Entry CopyDirectory::examine(const std::string& hostName) const {
    Entry entry;
    struct stat st {};
    if (::fstatat(dirFd_, hostName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return entry;
    entry.link = S_ISLNK(st.st_mode);
    entry.ordinaryFile = S_ISREG(st.st_mode);
    entry.readOnly = entry.ordinaryFile && readOnly(st.st_mode);
    entry.mode = st.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    return entry;
}

std::string CopyDirectory::hiddenName(size_t index) const {
    return hiddenStem_ + std::to_string(index) + suffix_;
}

void CopyDirectory::stage(size_t index, const std::vector<uint8_t>& bytes, const std::string& name,
                          std::optional<unsigned> mode) {
    // Files below the mark are removed again on failure: the mark is set
    // before the file exists.
    size_t mark = staged_.load();
    while (mark < index + 1 && !staged_.compare_exchange_weak(mark, index + 1)) {
    }
    const std::string hidden = hiddenName(index);
    const fs::path shown = dir_ / name;
    Fd fd(::openat(dirFd_, hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   0666));
    if (fd.fd < 0) throwErrno(errno, "create", shown, ErrorCodes::PathNotFound);
    try {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd.fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throwErrno(errno, "write", shown);
            done += static_cast<size_t>(n);
        }
        if (mode && ::fchmod(fd.fd, static_cast<mode_t>(*mode)) != 0)
            throwErrno(errno, "chmod", shown);
        if (fd.closeNow() != 0) throwErrno(errno, "write", shown);
    } catch (...) {
        ::unlinkat(dirFd_, hidden.c_str(), 0);
        throw;
    }
}

// A hidden name that cannot be removed here is never a copy's name, and
// the next batch in this directory removes it once this process has ended.
void CopyDirectory::removeStaged() {
    const size_t count = staged_.load();
    for (size_t i = 0; i < count; ++i) ::unlinkat(dirFd_, hiddenName(i).c_str(), 0);
}

namespace {

// Gives `from` the new name `to` in `dirFd` without replacing an entry
// that has that name: renameat2 where the file system has it, else a link
// (which never replaces) and the old name's removal.
int renameNoReplace(int dirFd, const char* from, const char* to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(dirFd, from, dirFd, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
#endif
    if (::linkat(dirFd, from, dirFd, to, 0) != 0) return -1;
    ::unlinkat(dirFd, from, 0);
    return 0;
}

}  // namespace

void CopyDirectory::commit(size_t count, const std::function<Target(size_t)>& targetOf) {
    if (::syncfs(dirFd_) != 0) {
        const int err = errno;
        removeStaged();
        throwErrno(err, "sync", dir_);
    }
    size_t named = 0;  // new names given, in the first step
    size_t replaced = 0;
    size_t notRemoved = 0;  // new names that could not be taken back
    const auto undoNew = [&] {
        for (size_t i = 0; i < count && named > 0; ++i) {
            const Target t = targetOf(i);
            if (t.replaces) continue;
            if (::unlinkat(dirFd_, t.hostName.c_str(), 0) != 0 && errno != ENOENT) ++notRemoved;
            --named;
        }
    };
    try {
        for (int step = 0; step < 2; ++step) {
            for (size_t i = 0; i < count; ++i) {
                const Target t = targetOf(i);
                if (t.replaces != (step == 1)) continue;
                const std::string hidden = hiddenName(i);
                const int r = t.replaces
                                  ? ::renameat(dirFd_, hidden.c_str(), dirFd_, t.hostName.c_str())
                                  : renameNoReplace(dirFd_, hidden.c_str(), t.hostName.c_str());
                if (r != 0) throwErrno(errno, "rename", dir_ / t.hostName);
                (t.replaces ? replaced : named) += 1;
            }
        }
    } catch (const DosError& e) {
        // The new names go again, and so do the files not named yet.
        undoNew();
        removeStaged();
        committed_ = true;
        throw CommitError(e, replaced, notRemoved);
    }
    committed_ = true;
    if (::fsync(dirFd_) != 0) throwErrno(errno, "sync", dir_);
}

}  // namespace kestra
