// Feeds arbitrary bytes to the text import. The first byte chooses master
// editing or filling in. An import either succeeds with a width of the list
// and row lengths inside it, or fails with the document reset at width 80.
#include <cstdint>
#include <span>

#include "check.h"
#include "models/form/text_import.h"

namespace {

using namespace kestra;
using kestra::fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool master = data[0] & 1;
    std::span<const uint8_t> bytes(data + 1, size - 1);
    static FormDocument doc;
    const ImportResult result = importTextBytes(doc, bytes, master);
    check(FormDocument::widthChoiceFor(doc.width) == doc.widthChoice, "width of the list");
    if (result != ImportResult::Ok) {
        check(doc.width == 80, "failed import leaves width 80");
        for (int row = 1; row <= FormRows; ++row) check(doc.rowLength[row] == 0, "reset rows");
        return 0;
    }
    for (int row = 1; row <= FormRows; ++row) {
        check(doc.rowLength[row] >= 0 && doc.rowLength[row] <= doc.width, "row length in width");
        for (int col = 1; col <= doc.rowLength[row]; ++col) {
            const FieldKind k = doc.kind(row, col);
            check(doc.ch(row, col) <= 0xFF, "character is a byte");
            check(k == FieldKind::Blank || k == FieldKind::MasterText ||
                      k == FieldKind::FieldPosition,
                  "import kinds");
            check(master || k != FieldKind::MasterText, "no master text while filling in");
        }
    }
    return 0;
}
