// Feeds arbitrary bytes to the help file's record access and checker, and
// as source text to its generator. Records are always 80 characters; a
// built file passes the checker.
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "check.h"
#include "models/help/help_file.h"

namespace {

using namespace kestra;
using kestra::fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> file(data, size);
    // Record numbers from the first bytes, any int, then every record of the
    // file and one past it.
    if (size >= 4) {
        int32_t record;
        memcpy(&record, data, 4);
        check(helpRecord(file, record).size() == HelpLineChars, "record of 80 characters");
    }
    const int records = static_cast<int>(size / HelpRecordBytes) + 1;
    for (int r = -1; r <= records; ++r)
        check(helpRecord(file, r).size() == HelpLineChars, "record of 80 characters");
    (void)checkHelpFile(file);

    const HelpBuild built =
        buildHelpFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (built.ok()) check(checkHelpFile(built.bytes).empty(), "a built file passes the check");
    return 0;
}
