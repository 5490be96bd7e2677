// Forms written row by row in print styles, and the byte stream the print
// engine sends for them; and bytes written as the printer definitions'
// readable sources write them. For the checks of printed output.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "models/form/form_document.h"
#include "models/print/printer_profile.h"

namespace kestra::test {

// The shipped definitions (printers/) and the built-in PLAIN printer.
inline constexpr std::array<const char*, 5> PreviewPrinters = {"EPSONFX.PRT", "EPSONLQ.PRT",
                                                               "HPPCL5.PRT", "IBMPRO.PRT", "PLAIN"};
// A shipped definition as loaded at start-up, or the PLAIN printer for
// "PLAIN".
PrinterProfile definitionByName(const std::string& name);

struct StreamCell {
    uint8_t ch = ' ';
    uint8_t style = 2;   // a CellStyle code
    bool field = false;  // a fill-in field position
};
using StreamRow = std::vector<StreamCell>;

// The double-width styles: a character takes its cell and the next, which
// holds its filler (249).
bool takesTwoCells(uint16_t style);

// Appends `text` (code page 437 bytes) in one style, as typing stores it: an
// underscore in style 3 is a field position; in the double-width styles (6,
// 7, 14, 15, 22, 23, 30, 31) each character is followed by its filler (249).
void appendText(StreamRow& row, std::string_view text, uint8_t style = 2);
StreamRow textRow(std::string_view text, uint8_t style = 2);

// The form of rows 1 to 63 (rows not given are empty), as wide as its
// longest row needs (80, 110, 132 or 136 columns).
FormDocument formOf(const std::vector<StreamRow>& rows);

// The job the print engine sends for a form to a printer with `profile` (its
// pendingPitch selects the pitch); the row lengths are recomputed first, as
// a job does.
std::vector<uint8_t> engineStream(const PrinterProfile& profile, const FormDocument& doc);
std::vector<uint8_t> engineStream(const PrinterProfile& profile,
                                  const std::vector<StreamRow>& rows);

// Bytes written as the readable sources of the printer definitions write
// them: byte names (NUL, BS, HT, LF, FF, CR, SO, SI, DC2, DC4, ESC), decimal
// values and 'text', separated by blanks: "ESC 'W' 1 'AB' CR LF".
// Throws std::invalid_argument for anything else.
std::string bytesOf(std::string_view tokens);
std::vector<uint8_t> byteVector(std::string_view tokens);

}  // namespace kestra::test
