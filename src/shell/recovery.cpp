// Writing the open form to a recovery file.
#include "shell/recovery.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "models/form/form_file.h"
#include "models/form/form_mode.h"

namespace kestra {

namespace {

constexpr char RecoveryMark = '~';
constexpr const char* UnnamedForm = "NEWFORM";

}  // namespace

std::string recoveryFileName(const std::string& baseName, const std::string& extension, int n) {
    const std::string base = baseName.empty() ? UnnamedForm : baseName;
    const std::string number = n == 0 ? "" : std::to_string(n);
    const size_t room = dosname::MaxBaseLength - 1;  // after the mark
    if (number.size() > room) return {};
    return RecoveryMark + base.substr(0, room - number.size()) + number + extension;
}

std::optional<std::string> saveOpenFormForRecovery(Program& p) {
    if (!p.formOpen || !p.doc.modified) return std::nullopt;
    std::vector<uint8_t> bytes(MaxFormFileBytes);
    bytes.resize(encodeStorableForm(p.doc, bytes));
    const std::string extension = formFileExtension(p.formMode);
    // Every number the seven characters after the mark can hold, until one
    // names a file that does not exist yet.
    for (int n = 0;; ++n) {
        const std::string name = recoveryFileName(p.doc.baseName, extension, n);
        if (name.empty()) break;
        const std::string path = p.paths.file(name);
        try {
            p.dos.writeNewFile(path, bytes);
            return path;
        } catch (const DosError& e) {
            if (e.code != ErrorCodes::FileAlreadyExists) return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string recoveryNotice(const Program& p, const std::string& dosPath) {
    std::string where = dosPath;
    try {
        where = p.dos.toHost(dosPath).string();
    } catch (const DosError&) {
        // The DOS path names it well enough.
    }
    return "kestra: the open form had unsaved changes; they are kept in " + where;
}

void CrashRecovery::prepare(void* self) {
    CrashRecovery& c = *static_cast<CrashRecovery*>(self);
    const Program& p = c.program_;
    if (!p.formOpen || !p.doc.modified) {
        c.armed_ = false;
        return;
    }
    if (c.armed_ && c.preparedPath_ == p.paths.currentPath && c.preparedBase_ == p.doc.baseName &&
        c.preparedMode_ == p.formMode)
        return;
    c.armed_ = false;
    std::string dir;
    try {
        dir = p.dos.toHost(p.paths.file(recoveryFileName(p.doc.baseName, ".FM_", 0)))
                  .parent_path()
                  .string();
    } catch (const DosError&) {
        return;  // a forms directory that does not map: nothing to prepare
    }
    dir += '/';
    const std::string base = p.doc.baseName.empty() ? UnnamedForm : p.doc.baseName;
    const char* extension = formFileExtension(p.formMode);
    if (dir.size() + dosname::MaxBaseLength + 4 >= MaxPath || base.size() > dosname::MaxBaseLength)
        return;
    std::memcpy(c.directory_.data(), dir.c_str(), dir.size() + 1);
    std::memcpy(c.base_.data(), base.c_str(), base.size() + 1);
    std::memcpy(c.extension_.data(), extension, std::strlen(extension) + 1);
    c.preparedPath_ = p.paths.currentPath;
    c.preparedBase_ = p.doc.baseName;
    c.preparedMode_ = p.formMode;
    c.armed_ = true;
}

void CrashRecovery::save(void* self) {
    CrashRecovery& c = *static_cast<CrashRecovery*>(self);
    if (!c.armed_) return;
    const size_t length = encodeStorableForm(c.program_.doc, c.bytes_);
    if (length == 0) return;
    const size_t dirLength = std::strlen(c.directory_.data());
    const size_t baseLength = std::strlen(c.base_.data());
    // The names of recoveryFileName, built in place: "~", the base name cut
    // to make room for the number, the number, the extension.
    char path[MaxPath + 16];
    for (int n = 0; n < 100; ++n) {
        char number[3] = {0, 0, 0};
        size_t digits = 0;
        if (n >= 10) number[digits++] = static_cast<char>('0' + n / 10);
        if (n >= 1) number[digits++] = static_cast<char>('0' + n % 10);
        const size_t keep = std::min(baseLength, dosname::MaxBaseLength - 1 - digits);
        size_t at = 0;
        std::memcpy(path, c.directory_.data(), dirLength);
        at += dirLength;
        path[at++] = RecoveryMark;
        std::memcpy(path + at, c.base_.data(), keep);
        at += keep;
        std::memcpy(path + at, number, digits);
        at += digits;
        std::memcpy(path + at, c.extension_.data(), 5);  // with its terminating NUL
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return;
        }
        size_t written = 0;
        while (written < length) {
            const ssize_t w = ::write(fd, c.bytes_.data() + written, length - written);
            if (w <= 0) break;
            written += static_cast<size_t>(w);
        }
        ::fsync(fd);
        ::close(fd);
        static constexpr char Notice[] = "kestra: the program failed; the open form is kept in ";
        [[maybe_unused]] ssize_t w = ::write(STDERR_FILENO, Notice, sizeof Notice - 1);
        w = ::write(STDERR_FILENO, path, std::strlen(path));
        w = ::write(STDERR_FILENO, "\n", 1);
        return;
    }
}

}  // namespace kestra
