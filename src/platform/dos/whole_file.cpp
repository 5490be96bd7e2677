// A host file read or replaced as a whole.
#include "platform/dos/whole_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace kestra {

std::optional<std::string> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // An empty file gives an empty string, which callers can tell from the nullopt of a file that
    // did not open.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::optional<std::string> replaceWholeFile(const std::string& path,
                                            std::span<const uint8_t> bytes) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // A failed open or write leaves the stream failed too, so this one test covers all three
        // steps.
        if (!out.flush()) {
            std::remove(temp.c_str());
            return temp + ": cannot be written";
        }
    }
    // The inner block has closed the stream by now, and the temporary name lies in the same
    // directory as the target.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return path + ": cannot be written";
    }
    return std::nullopt;
}

}  // namespace kestra
