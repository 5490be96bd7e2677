/*
 * Finds the installed data directory from the executable's own path and copies missing data files
 * into another directory. The lookup is a chain: the running program's path becomes a list of
 * candidates, and the first that is a directory wins. The copy first collects and sorts the
 * matching source names, then compares them with one listing of the destination, and only then
 * writes. A problem with a single file goes into that file's result, so the remaining files are
 * still tried.
 */
#include "platform/dos/data_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/dos/dos.h"

namespace kestra {

namespace fs = std::filesystem;

namespace {

using dosname::upper;

// The strict comparison means a name that is nothing but the tail does not match: with ".hlp",
// "KESTRA.HLP" matches and ".hlp" does not.
bool endsWithInAnyCase(const std::string& name, const std::string& tail) {
    return name.size() > tail.size() &&
           upper(name.substr(name.size() - tail.size())) == upper(tail);
}

// Every entry name of `dir`, upper-cased; empty when it cannot be read.
std::vector<std::string> upperNamesIn(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(upper(it->path().filename().string()));
    return names;
}

// Writes `bytes` into the new file `target`, which must not exist yet
// (O_EXCL: neither a file nor a link of that name is ever followed or
// replaced). On a failure the new file is removed again. Returns "" or the
// cause; EEXIST is reported as such so that a file that appeared meanwhile
// counts as already there.
std::string createWith(const fs::path& target, const std::string& bytes, bool* existed) {
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *existed = errno == EEXIST;
        return std::strerror(errno);
    }
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from `done`. A result of 0
        // counts as a failure, since retrying it could loop forever.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The cause is taken before close and unlink, which may change errno.
            std::string cause = n < 0 ? std::strerror(errno) : "nothing written";
            ::close(fd);
            ::unlink(target.c_str());
            return cause;
        }
        done += static_cast<size_t>(n);
    }
    // Some file systems report a delayed write error only at close, so the copy counts as made
    // only after this succeeds.
    if (::close(fd) != 0) {
        std::string cause = std::strerror(errno);
        ::unlink(target.c_str());
        return cause;
    }
    return {};
}

}  // namespace

std::vector<fs::path> dataDirCandidates(const fs::path& exe, const std::string& relativeToBin) {
    // For /opt/k/bin/kestra and "../share/kestra" the candidates are /opt/k/share/kestra and
    // /opt/k/data.
    const fs::path bin = exe.parent_path();
    std::vector<fs::path> out;
    if (!relativeToBin.empty()) out.push_back((bin / relativeToBin).lexically_normal());
    out.push_back((bin.parent_path() / "data").lexically_normal());
    return out;
}

std::string findDataDirFor(const fs::path& exe, const std::string& relativeToBin) {
    std::error_code ec;
    for (const fs::path& dir : dataDirCandidates(exe, relativeToBin))
        if (fs::is_directory(dir, ec)) return dir.string();
    return {};
}

std::string findDataDir(const std::string& relativeToBin) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return findDataDirFor(exe, relativeToBin);
}

std::vector<CopiedFile> copyMissingFiles(const fs::path& from, const fs::path& to,
                                         const std::string& extension) {
    std::error_code ec;
    std::vector<fs::path> sources;
    fs::directory_iterator it(from, ec);
    if (ec) throw std::runtime_error("cannot read " + from.string() + ": " + ec.message());
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // The name is tested first, so other entries need no type check. A failed check skips just
        // this entry, because the increment sets `ec` anew.
        if (endsWithInAnyCase(name, extension) && it->is_regular_file(ec)) sources.push_back(*it);
    }
    std::sort(sources.begin(), sources.end());

    // An unreadable `to` gives an empty list here; createWith then reports the cause for each
    // file.
    const std::vector<std::string> present = upperNamesIn(to);
    std::vector<CopiedFile> results;
    for (const fs::path& source : sources) {
        CopiedFile r;
        r.name = source.filename().string();
        if (std::find(present.begin(), present.end(), upper(r.name)) != present.end()) {
            r.outcome = CopyOutcome::AlreadyThere;
            results.push_back(r);
            continue;
        }
        std::ifstream in(source, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // Without the is_open test, a source that cannot be opened would look like an empty file
        // and be copied as one.
        if (!in.is_open() || in.bad()) {
            r.problem = "cannot read " + source.string();
            results.push_back(r);
            continue;
        }
        bool existed = false;
        r.problem = createWith(to / r.name, bytes, &existed);
        if (r.problem.empty()) {
            r.outcome = CopyOutcome::Copied;
        } else if (existed) {
            r.outcome = CopyOutcome::AlreadyThere;
            r.problem.clear();
        }
        results.push_back(r);
    }
    return results;
}

}  // namespace kestra
