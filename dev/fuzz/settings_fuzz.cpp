// Feeds arbitrary bytes to the settings file reader. The first item never
// holds a separator, starts with a blank or ends with one; writing it back
// and reading again gives the same item; the printer file name made from it
// is checked as an 8.3 name without failing.
#include <cstdint>
#include <vector>

#include "check.h"
#include "models/print/printer_definition.h"
#include "models/print/settings_file.h"
#include "platform/dos/dos.h"

namespace {

using namespace kestra;
using kestra::fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const std::string item = firstSettingsItem(bytes);
    check(item.size() <= size, "item within the file");
    check(item.find_first_of(std::string(",\r\n\x1a", 4)) == std::string::npos,
          "no separator in the item");
    if (!item.empty()) {
        check(item.front() != ' ' && item.front() != '\t', "leading blanks skipped");
        check(item.back() != ' ', "trailing blanks removed");
    }
    check(firstSettingsItem(settingsFileBytes(item)) == item, "written item reads back");
    (void)dosname::fits83(definitionFileName(item));
    return 0;
}
