// Opening a plain text file as a form: each line becomes a row, underscores
// become fill-in field positions, box-drawing characters take the line style
// and the width grows to the smallest of 80, 110, 132, 136 that holds the
// longest line ended by CR.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "models/form/form_document.h"
#include "platform/dos/dos.h"

namespace kestra {

// The largest text file that can be opened as a form.
inline constexpr uint32_t MaxTextFileBytes = 17392;

enum class ImportResult {
    Ok,
    LineTooLong,  // a line of more than 136 characters
    Empty,        // a file of 0 bytes
    TooBig,       // a file of more than 17392 bytes
};

// Fills the document from the bytes of a text file. In master editing the
// non-blank characters become MasterText; while filling in they stay Blank.
// Lines past row 63 are dropped. On failure the document is left reset.
ImportResult importTextBytes(FormDocument& doc, std::span<const uint8_t> bytes, bool masterEditing);

// Reads the file at `dosPath` and imports it. File-system failures are
// thrown as DosError.
ImportResult importText(DosFileSystem& dos, FormDocument& doc, const std::string& dosPath,
                        bool masterEditing);

}  // namespace kestra
