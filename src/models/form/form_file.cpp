// Encoding, decoding and the atomic save of form files and text exports.
#include "models/form/form_file.h"

#include "models/form/cells.h"
#include "platform/terminal/cp437.h"

namespace kestra {
namespace {

constexpr uint8_t Signature = 0xFD;
constexpr uint16_t MarkerWord = 255;
constexpr uint16_t RowEndWord = 13;
constexpr size_t HeaderBytes = 7;

uint16_t kindOffset(FieldKind kind) {
    switch (kind) {
        case FieldKind::MasterText:
            return 50;
        case FieldKind::FieldPosition:
            return 100;
        case FieldKind::TabStop:
            return 150;
        case FieldKind::FieldTabStop:
            return 200;
        default:
            return 0;
    }
}

// Splits a stored high byte into style and kind. The bounds are strict:
// exactly 50, 100, 150 and 200 are never written by a save and stay as
// they are with kind Blank.
void decodeStyle(uint8_t high, uint16_t& style, FieldKind& kind) {
    style = high;
    kind = FieldKind::Blank;
    if (high > 50 && high < 100) {
        style = high - 50;
        kind = FieldKind::MasterText;
    } else if (high > 100 && high < 150) {
        style = high - 100;
        kind = FieldKind::FieldPosition;
    } else if (high > 150 && high < 200) {
        style = high - 150;
        kind = FieldKind::TabStop;
    } else if (high > 200) {
        style = high - 200;
        kind = FieldKind::FieldTabStop;
    }
}

void putWord(std::vector<uint8_t>& out, uint16_t word) {
    out.push_back(static_cast<uint8_t>(word & 0xFF));
    out.push_back(static_cast<uint8_t>(word >> 8));
}

// The directory part of a DOS path, with its trailing "\" or ":".
std::string directoryOf(const std::string& dosPath) {
    const size_t cut = dosPath.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : dosPath.substr(0, cut + 1);
}

// The save's identity update: the name being written becomes the document's
// name, and a new master is from now on an edited master.
void takeName(FormDocument& doc, FormMode& mode, const std::string& dosPath) {
    std::string base, ext;
    splitFileName(dosPath, base, ext);
    doc.setFileIdentity(base, ext);
    if (mode == FormMode::NewMaster) mode = FormMode::EditMaster;
}

}  // namespace

void splitFileName(const std::string& dosPath, std::string& baseName, std::string& extension) {
    const size_t start = dosPath.find_last_of("\\:");
    const std::string name = start == std::string::npos ? dosPath : dosPath.substr(start + 1);
    const size_t dot = name.find('.');
    baseName = name.substr(0, dot);
    extension = dot == std::string::npos ? std::string() : name.substr(dot);
}

std::vector<uint8_t> encodeForm(const FormDocument& doc) {
    std::vector<uint8_t> data;
    putWord(data, MarkerWord);
    for (int row = 1; row <= FormRows; ++row) {
        for (int col = 1; col <= doc.rowLength[row]; ++col) {
            const uint16_t high = doc.style(row, col) + kindOffset(doc.kind(row, col));
            putWord(data, static_cast<uint16_t>((doc.ch(row, col) & 0xFF) | (high << 8)));
        }
        putWord(data, RowEndWord);
    }
    putWord(data, static_cast<uint16_t>(doc.width));

    std::vector<uint8_t> file;
    file.reserve(HeaderBytes + data.size());
    file.push_back(Signature);
    putWord(file, 0);  // load segment: not used by the format
    putWord(file, 0);  // load offset: likewise
    putWord(file, static_cast<uint16_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

size_t encodeStorableForm(const FormDocument& doc, std::span<uint8_t> out) {
    if (out.size() < MaxFormFileBytes) return 0;
    size_t at = HeaderBytes;
    auto word = [&](uint16_t w) {
        out[at++] = static_cast<uint8_t>(w & 0xFF);
        out[at++] = static_cast<uint8_t>(w >> 8);
    };
    auto marker = [&](int row, int col) { return doc.kind(row, col) == FieldKind::GridMarker; };
    word(MarkerWord);
    for (int row = 1; row <= FormRows; ++row) {
        // The row length as recomputeRowLengths counts it, a marker being a
        // blank cell.
        int length = 0;
        for (int col = doc.width; col >= 1 && length == 0; --col) {
            if (marker(row, col)) continue;
            if (doc.ch(row, col) != BlankChar || doc.kind(row, col) >= FieldKind::TabStop)
                length = col;
        }
        for (int col = 1; col <= length; ++col) {
            uint16_t ch = doc.ch(row, col), style = storableStyle(doc.style(row, col));
            FieldKind kind = doc.kind(row, col);
            if (marker(row, col)) {
                ch = BlankChar;
                style = NormalStyle;
                kind = FieldKind::Blank;
            }
            const uint16_t high = style + kindOffset(kind);
            word(static_cast<uint16_t>((ch & 0xFF) | (high << 8)));
        }
        word(RowEndWord);
    }
    word(static_cast<uint16_t>(doc.width));
    const size_t dataBytes = at - HeaderBytes;
    out[0] = Signature;
    for (size_t i = 1; i < 5; ++i) out[i] = 0;  // load segment and offset: not used
    out[5] = static_cast<uint8_t>(dataBytes & 0xFF);
    out[6] = static_cast<uint8_t>(dataBytes >> 8);
    return at;
}

FormDamage decodeForm(FormDocument& doc, std::span<const uint8_t> bytes) {
    doc.reset();
    auto damaged = [&doc](FormDamage why) {
        doc.reset();
        doc.setWidth(1);
        return why;
    };
    if (bytes.size() < HeaderBytes || bytes[0] != Signature)
        return damaged(FormDamage::NoSignature);
    const uint32_t length = bytes[5] | (bytes[6] << 8);
    if (length > MaxFormDataBytes) return damaged(FormDamage::TooLong);
    if (length % 2 != 0) return damaged(FormDamage::OddLength);
    if (bytes.size() < HeaderBytes + length) return damaged(FormDamage::Truncated);

    const size_t words = length / 2;
    size_t next = 1;  // word 0 is the marker, ignored
    auto word = [&bytes](size_t i) {
        return static_cast<uint16_t>(bytes[HeaderBytes + 2 * i] |
                                     (bytes[HeaderBytes + 2 * i + 1] << 8));
    };
    for (int row = 1; row <= FormRows; ++row) {
        for (int col = 1;; ++col) {
            if (next >= words) return damaged(FormDamage::Truncated);
            const uint16_t w = word(next++);
            if (w == RowEndWord) {
                doc.rowLength[row] = col - 1;
                break;
            }
            if (col > FormMaxColumns) return damaged(FormDamage::RowTooLong);
            doc.ch(row, col) = w & 0xFF;
            decodeStyle(static_cast<uint8_t>(w >> 8), doc.style(row, col), doc.kind(row, col));
        }
    }
    if (next >= words) return damaged(FormDamage::Truncated);
    const int choice = FormDocument::widthChoiceFor(word(next));
    if (choice == 0) return damaged(FormDamage::BadWidth);
    doc.setWidth(choice);
    return FormDamage::None;
}

std::vector<uint8_t> encodeExport(const FormDocument& doc) {
    std::vector<uint8_t> out;
    for (int row = 1; row <= FormRows; ++row) {
        for (int col = 1; col <= doc.rowLength[row]; ++col) {
            const uint16_t c = doc.ch(row, col);
            out.push_back(c == BoldBlank ? BlankChar : static_cast<uint8_t>(c));
        }
        out.push_back(13);
        out.push_back(10);
    }
    return out;
}

std::string encodeUtf8Export(const FormDocument& doc) {
    int lastRow = 0;
    for (int row = 1; row <= FormRows; ++row)
        if (doc.rowLength[row] > 0) lastRow = row;
    std::string out;
    for (int row = 1; row <= lastRow; ++row) {
        for (int col = 1; col <= doc.rowLength[row]; ++col) {
            const uint16_t c = doc.ch(row, col);
            appendUtf8(out, c == BoldBlank ? U' ' : cp437ToUnicode(static_cast<uint8_t>(c)));
        }
        out += '\n';
    }
    return out;
}

SaveResult saveForm(DosFileSystem& dos, FormDocument& doc, FormMode& mode,
                    const std::string& dosPath) {
    takeName(doc, mode, dosPath);
    doc.recomputeRowLengths();
    const std::vector<uint8_t> bytes = encodeForm(doc);
    // The old file itself becomes the backup, by a rename inside the atomic
    // replacement, so a save costs no more memory or disk than the new form
    // whatever lies on disk.
    const bool keepBackup = doc.extension != ".FMS" && !doc.skipBackup;
    try {
        dos.writeFileAtomic(dosPath, bytes,
                            keepBackup ? directoryOf(dosPath) + doc.baseName + ".BAK" : "");
    } catch (const DosError& e) {
        // The form stays open and modified. Nothing was moved on disk, so the
        // next attempt backs the old file up as usual.
        return {e.code};
    }
    doc.markUnmodified();
    doc.skipBackup = false;
    return {};
}

SaveResult exportText(DosFileSystem& dos, FormDocument& doc, FormMode& mode,
                      const std::string& dosPath) {
    takeName(doc, mode, dosPath);
    doc.recomputeRowLengths();
    try {
        dos.writeFileAtomic(dosPath, encodeExport(doc));
    } catch (const DosError& e) {
        // The next save is a binary one under the editor's own extension.
        doc.setFileIdentity(doc.baseName, doc.entryExtension);
        doc.textFileLength = 0;
        return {e.code};
    }
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= doc.rowLength[row]; ++col)
            if (doc.ch(row, col) == BoldBlank) doc.ch(row, col) = BlankChar;
    doc.markUnmodified();
    doc.skipBackup = false;
    return {};
}

FormDamage loadForm(DosFileSystem& dos, FormDocument& doc, const std::string& dosPath) {
    doc.reset();
    // A form file is never longer than its header, the largest data length
    // and a closing byte; what lies beyond is not read.
    const std::vector<uint8_t> bytes = dos.readFile(dosPath, MaxFormFileBytes + 2);
    return decodeForm(doc, bytes);
}

std::string formDamageText(FormDamage damage) {
    switch (damage) {
        case FormDamage::None:
            return "";
        case FormDamage::NoSignature:
            return "Not a Form File";
        case FormDamage::TooLong:
            return "Damaged Form File: Too Long";
        case FormDamage::Truncated:
            return "Damaged Form File: Incomplete";
        case FormDamage::OddLength:
            return "Damaged Form File: Bad Length";
        case FormDamage::RowTooLong:
            return "Damaged Form File: Row Too Long";
        case FormDamage::BadWidth:
            return "Damaged Form File: Bad Width";
    }
    return "Damaged Form File";
}

}  // namespace kestra
