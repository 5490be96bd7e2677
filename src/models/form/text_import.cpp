// The text import.
#include "models/form/text_import.h"

#include <algorithm>
#include <vector>

namespace kestra {
namespace {

constexpr uint8_t CR = 13;

bool isBoxChar(uint8_t b) {
    return b >= 179 && b <= 218;
}

}  // namespace

ImportResult importTextBytes(FormDocument& doc, std::span<const uint8_t> bytes,
                             bool masterEditing) {
    doc.reset();
    doc.setWidth(1);
    if (bytes.empty()) return ImportResult::Empty;
    if (bytes.size() > MaxTextFileBytes) return ImportResult::TooBig;

    size_t p = 0;
    for (int row = 1; row <= FormRows && p < bytes.size(); ++row) {
        for (int col = 1; p < bytes.size(); ++col) {
            const uint8_t b = bytes[p];
            if (b == CR) {
                // CR and the byte after it end the line.
                p += 2;
                const int needed = FormDocument::widthFor(col - 1);
                if (needed > doc.width) doc.setWidth(FormDocument::widthChoiceFor(needed));
                break;
            }
            if (col > FormMaxColumns) {
                doc.reset();
                doc.setWidth(1);
                return ImportResult::LineTooLong;
            }
            if (b == UnderscoreChar) {
                doc.style(row, col) = LineStyle;
                doc.kind(row, col) = FieldKind::FieldPosition;
            } else if (isBoxChar(b)) {
                doc.style(row, col) = LineStyle;
            }
            doc.ch(row, col) = b;
            ++p;
            if (masterEditing && b != BlankChar && doc.kind(row, col) != FieldKind::FieldPosition)
                doc.kind(row, col) = FieldKind::MasterText;
        }
    }
    doc.recomputeRowLengths();
    return ImportResult::Ok;
}

ImportResult importText(DosFileSystem& dos, FormDocument& doc, const std::string& dosPath,
                        bool masterEditing) {
    doc.reset();
    if (dos.fileSize(dosPath) > MaxTextFileBytes) {
        doc.setWidth(1);
        return ImportResult::TooBig;
    }
    // One byte past the limit is enough to tell a file that grew since its
    // size was asked: the import refuses it as too big.
    const std::vector<uint8_t> bytes = dos.readFile(dosPath, MaxTextFileBytes + 1);
    return importTextBytes(doc, bytes, masterEditing);
}

}  // namespace kestra
