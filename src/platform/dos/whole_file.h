// A host file read or replaced as a whole: what the build's generators
// (kestra-helpgen, kestra-prtgen) use to read a source and to write the file
// made from it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kestra {

// The whole content of the host file `path`, or nothing when it cannot be
// opened.
std::optional<std::string> readWholeFile(const std::string& path);

// Replaces the host file `path` by `bytes`: they are written under
// path + ".tmp", flushed, and only then renamed to `path`, so that `path`
// holds the old file or the whole new one. On a failure the temporary file
// is removed and the fault returned ("NAME: cannot be written"); nothing on
// success.
std::optional<std::string> replaceWholeFile(const std::string& path,
                                            std::span<const uint8_t> bytes);

}  // namespace kestra
