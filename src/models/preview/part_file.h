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
