// Feeds arbitrary bytes to the printer definition reader. The first eight
// bytes choose, bit by bit, whether the item reader is asked for a string
// or a number; the rest is the file. The reader must take at least one byte
// for every item it returns, never return a NUL, and a whole-file parse
// either gives a profile with a return method or throws DamagedDefinition.
#include <cstdint>
#include <vector>

#include "check.h"
#include "models/print/printer_definition.h"

namespace {

using namespace kestra;
using kestra::fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint64_t choices = 0;
    const size_t head = size < 8 ? size : 8;
    for (size_t i = 0; i < head; ++i) choices |= static_cast<uint64_t>(data[i]) << (8 * i);
    const std::vector<uint8_t> file(data + head, data + size);

    DefinitionReader reader(file);
    size_t items = 0;
    for (int call = 0;; ++call) {
        const bool number = (choices >> (call % 64)) & 1;
        if (number) {
            if (!reader.nextNumber()) break;
        } else {
            auto s = reader.nextString();
            if (!s) break;
            check(s->find('\0') == std::string::npos, "no NUL in an item");
        }
        ++items;
        check(items <= file.size(), "every item takes a byte");
    }
    check(reader.atEnd(), "no items left means the end");

    try {
        const PrinterProfile p = parsePrinterDefinition(file);
        check(!p.returnMethod.empty(), "a loaded definition has a return method");
        check(p.returnCode == static_cast<uint8_t>(p.returnMethod[0]), "return code");
    } catch (const DamagedDefinition& e) {
        check(e.item >= 1 && e.item <= DefinitionItems, "damage names an item");
    }
    return 0;
}
