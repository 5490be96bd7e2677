// The text import.
#include "models/form/text_import.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/terminal/cp437.h"

namespace kestra {
namespace {

// Turns the bytes of a text file into the cells of a form. Bytes that are UTF-8 text are first
// converted to code page 437, so the loop that fills the cells deals with one byte per character.
// That loop walks the bytes once, setting character, style and kind cell by cell and widening the
// form at line ends. Reading from disk is a thin step in front, so the conversion and the filling
// work on bytes alone.
constexpr uint8_t CR = 13;
constexpr uint8_t LF = 10;
constexpr char32_t ByteOrderMark = 0xFEFF;

bool isBoxChar(uint8_t b) {
    return b >= 179 && b <= 218;
}

}  // namespace

// Works in two passes: the first proves that the whole text decodes, the second converts it. A
// failure returns an empty vector, not std::nullopt, and is told apart by a problem line of at
// least 1.
std::optional<std::vector<uint8_t>> codePageOfUtf8(std::span<const uint8_t> bytes,
                                                   ImportProblem& problem) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    bool above127 = false;
    for (size_t i = 0; i < text.size();) {
        if (static_cast<uint8_t>(text[i]) > 127) above127 = true;
        if (!nextUtf8(text, i)) return std::nullopt;  // not UTF-8: byte for byte
    }
    if (!above127) return std::nullopt;
    std::vector<uint8_t> codes;
    codes.reserve(bytes.size());
    int line = 1;
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        const char32_t cp = *nextUtf8(text, i);
        if (cp == ByteOrderMark && at == 0) continue;
        if (cp == LF || (cp == CR && (i >= text.size() || text[i] != '\n'))) ++line;
        const std::optional<uint8_t> code =
            cp < 0x80 ? static_cast<uint8_t>(cp) : unicodeToCp437(cp);
        if (!code) {
            problem = ImportProblem{cp, line};
            return std::vector<uint8_t>{};
        }
        codes.push_back(*code);
    }
    return codes;
}

ImportResult importTextBytes(FormDocument& doc, std::span<const uint8_t> fileBytes,
                             bool masterEditing, ImportProblem* problem) {
    doc.reset();
    doc.setWidth(1);
    if (fileBytes.empty()) return ImportResult::Empty;
    // The limit applies to the stored bytes, before conversion: a box character of three UTF-8
    // bytes counts three.
    if (fileBytes.size() > MaxTextFileBytes) return ImportResult::TooBig;
    ImportProblem found;
    const std::optional<std::vector<uint8_t>> codes = codePageOfUtf8(fileBytes, found);
    // An empty result alone is no failure: a file holding just a byte-order mark gives one too,
    // with line still 0.
    if (codes && found.line > 0) {
        if (problem) *problem = found;
        return ImportResult::NotInCodePage;
    }
    // The span only views codes, which must outlive the loop below.
    const std::span<const uint8_t> bytes = codes ? std::span<const uint8_t>(*codes) : fileBytes;

    size_t p = 0;
    for (int row = 1; row <= FormRows && p < bytes.size(); ++row) {
        for (int col = 1; p < bytes.size(); ++col) {
            const uint8_t b = bytes[p];
            if (b == CR || b == LF) {
                // CR and the byte after it end the line, or LF alone.
                p += b == CR ? 2 : 1;
                // col stands on the line end, so the line has col - 1 characters.
                const int needed = FormDocument::widthFor(col - 1);
                if (needed > doc.width) doc.setWidth(FormDocument::widthChoiceFor(needed));
                break;
            }
            // Tested after the line end, so a full line of FormMaxColumns characters still passes
            // when its CR or LF comes next.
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
            // Field positions set above keep their kind.
            if (masterEditing && b != BlankChar && doc.kind(row, col) != FieldKind::FieldPosition)
                doc.kind(row, col) = FieldKind::MasterText;
        }
    }
    doc.recomputeRowLengths();
    return ImportResult::Ok;
}

ImportResult importText(DosFileSystem& dos, FormDocument& doc, const std::string& dosPath,
                        bool masterEditing, ImportProblem* problem) {
    doc.reset();
    if (dos.fileSize(dosPath) > MaxTextFileBytes) {
        doc.setWidth(1);
        return ImportResult::TooBig;
    }
    // One byte past the limit is enough to tell a file that grew since its
    // size was asked: the import refuses it as too big.
    const std::vector<uint8_t> bytes = dos.readFile(dosPath, MaxTextFileBytes + 1);
    return importTextBytes(doc, bytes, masterEditing, problem);
}

}  // namespace kestra
