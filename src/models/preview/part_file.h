// A file written under a temporary name beside its target and put in place
// whole, so a viewer watching the target never reads half of one and a
// failed write leaves the old file as it was.
//
// The temporary file is made so that nothing planted in the directory can
// redirect it: unnamed (O_TMPFILE) until it is complete, and given the name
// TARGET.part only then; where the file system has no unnamed files, it is
// created as TARGET.part with O_EXCL and O_NOFOLLOW. Whatever stands at that
// name (a stale file, a link) is removed, never written through. Every
// failure removes the temporary file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestra {

// The folder of `path` ("." for a bare name).
std::string directoryOf(const std::string& path);

// An unnamed temporary file open for reading and writing, gone when it is
// closed: in `dir` when given and it can have one, else in $TMPDIR, else
// in /tmp. -1 (errno set) when none can be made.
int unnamedFile(const std::string& dir = {});

// Writes all of `data` to `fd`; false (errno set) when it cannot.
bool writeAll(int fd, const uint8_t* data, size_t size);

class PartFile {
  public:
    // Throws PreviewError ("cannot write TARGET: reason").
    explicit PartFile(std::string target);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // False (and errno set) when the bytes could not be written.
    bool write(const uint8_t* data, size_t size);
    // Puts the file in place of the target. Throws PreviewError; the
    // temporary file is gone afterwards either way.
    void commit();
    // Throws PreviewError for the errno of a failed write.
    [[noreturn]] void fail(int error);

    const std::string& target() const { return target_; }

  private:
    void discard();
    std::string target_;
    std::string part_;  // TARGET.part
    int fd_ = -1;
    bool named_ = false;  // the file has the name part_
};

}  // namespace kestra
