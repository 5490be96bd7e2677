// Opening a plain text file as a form: each line becomes a row, underscores
// become fill-in field positions, box-drawing characters take the line style
// and the width grows to the smallest of 80, 110, 132, 136 that holds the
// longest line ended by CR or LF.
//
// A line ends at CR (which takes the byte after it along, the LF of a DOS
// line end) or at LF alone (a Linux line end). A file that is valid UTF-8
// and holds a byte above 127 is UTF-8 text: each character becomes its code
// page 437 code (a leading byte-order mark is dropped), and a character the
// code page lacks refuses the file. Any other file is read byte for byte,
// every byte a code page 437 code.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "models/form/form_document.h"
#include "platform/dos/dos.h"

namespace kestra {

// The largest text file that can be opened as a form.
inline constexpr uint32_t MaxTextFileBytes = 17392;

enum class ImportResult {
    Ok,
    LineTooLong,    // a line of more than 136 characters
    Empty,          // a file of 0 bytes
    TooBig,         // a file of more than 17392 bytes
    NotInCodePage,  // UTF-8 text with a character code page 437 lacks
};

// Where an import failed on a character: the character and its line
// (counted from 1).
struct ImportProblem {
    char32_t character = 0;
    int line = 0;
};

// The UTF-8 text of `bytes` as code page 437 codes, when the bytes are
// UTF-8 text (valid UTF-8 with a byte above 127); std::nullopt when they are
// to be read byte for byte. A character without a code page 437 form is
// reported in `problem` and gives an empty result.
std::optional<std::vector<uint8_t>> codePageOfUtf8(std::span<const uint8_t> bytes,
                                                   ImportProblem& problem);

// Fills the document from the bytes of a text file. In master editing the
// non-blank characters become MasterText; while filling in they stay Blank.
// Lines past row 63 are dropped. On failure the document is left reset;
// for NotInCodePage `problem` (when given) names the character and line.
ImportResult importTextBytes(FormDocument& doc, std::span<const uint8_t> bytes, bool masterEditing,
                             ImportProblem* problem = nullptr);

// Reads the file at `dosPath` and imports it. File-system failures are
// thrown as DosError.
ImportResult importText(DosFileSystem& dos, FormDocument& doc, const std::string& dosPath,
                        bool masterEditing, ImportProblem* problem = nullptr);

}  // namespace kestra
