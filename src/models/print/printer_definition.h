// Printer definition files (".PRT"): the sequential item reader and the
// parse of a definition into a PrinterProfile.
//
// A definition is 31 items separated by commas or line ends (CR LF). Pure:
// bytes in, profile out, so a damaged or hostile file is tested without a
// disk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "models/print/printer_profile.h"
#include "platform/printer/printer_port.h"

namespace kestra {

// The string members of items 2 to 31 in file order; nullptr marks the two
// number items 7 and 8.
using StringMember = std::string PrinterProfile::*;
inline constexpr std::array<StringMember, 30> DefinitionItemMembers = {
    &PrinterProfile::initCodes,
    &PrinterProfile::returnMethod,
    &PrinterProfile::resetTailA,
    &PrinterProfile::resetTailB,
    &PrinterProfile::glyphPrefix,
    nullptr,
    nullptr,
    &PrinterProfile::uniOn,
    &PrinterProfile::biOn,
    &PrinterProfile::pitch10,
    &PrinterProfile::pitch12,
    &PrinterProfile::pitch15,
    &PrinterProfile::italicOn,
    &PrinterProfile::italicOff,
    &PrinterProfile::boldOnA,
    &PrinterProfile::boldOffA,
    &PrinterProfile::boldOnB,
    &PrinterProfile::boldOffB,
    &PrinterProfile::wideOn,
    &PrinterProfile::wideOff,
    &PrinterProfile::highOn,
    &PrinterProfile::wideHighExtra,
    &PrinterProfile::highOff,
    &PrinterProfile::superOn,
    &PrinterProfile::subOn,
    &PrinterProfile::scriptOff,
    &PrinterProfile::condensedOn,
    &PrinterProfile::condensedOff,
    &PrinterProfile::underlineOn,
    &PrinterProfile::underlineOff,
};

inline constexpr int DefinitionItems = 31;

// A definition that cannot be used: it ends before item 31, or item 3 (the
// return method, which the print engine needs) is empty. `item` is the item
// that was missing or empty.
struct DamagedDefinition : std::runtime_error {
    int item;
    explicit DamagedDefinition(int i, const std::string& why) : std::runtime_error(why), item(i) {}
};

// Reads items one after another:
// - blanks and tabs before an item are skipped;
// - an item that starts with a double quote runs to the next double quote
//   (commas, CR and LF inside belong to it); anything after the closing quote
//   up to the next comma or line end is skipped;
// - otherwise the item runs to the next comma or CR, LF bytes inside are
//   dropped (an LF followed by a CR is dropped as a pair) and trailing blanks
//   are removed;
// - the comma or line end is consumed, a CR together with a following LF;
// - NUL bytes are dropped everywhere.
// A number item also ends at a blank; blanks after it and a following comma
// or line end are consumed with it.
class DefinitionReader {
  public:
    explicit DefinitionReader(const std::vector<uint8_t>& bytes);
    // The next string item, or nothing when the file has no more items.
    std::optional<std::string> nextString();
    // The next number item, or nothing when the file has no more items. A
    // text that is not a decimal number from -32768 to 32767 reads as 0.
    std::optional<int16_t> nextNumber();
    bool atEnd() const { return pos_ >= end_; }

  private:
    std::optional<std::string> nextItem(bool number);
    int peek() const { return pos_ < end_ ? bytes_[pos_] : -1; }
    void consumeLineEnd();

    const std::vector<uint8_t>& bytes_;
    size_t pos_ = 0;
    size_t end_ = 0;  // a final 0x1A end-of-file mark is not data
};

// The built-in PLAIN printer: name "PLAIN", every string empty, printable
// range 0 to 0, pitch " Off".
PrinterProfile plainPrinterProfile();

// Parses a whole definition. Bytes 255 in items 2 to 6 and 9 to 31 become 0
// (the name keeps them). Pending pitch := pitch10, label " Off", pitch step
// 4 (no pitch command).
// Throws DamagedDefinition.
PrinterProfile parsePrinterDefinition(const std::vector<uint8_t>& bytes);

// A definition as the strings that carry it to a spooler or the print
// plug-in: its 31 items in file order, items 7 and 8 as decimal text, the
// bytes as loaded (255 already 0); none for the PLAIN printer.
DefinitionStrings definitionStrings(const PrinterProfile& profile);

// The definition those strings carry, as parsePrinterDefinition would have
// made it (pending pitch 10, " Off"); fewer than 31 strings give the PLAIN
// printer.
PrinterProfile profileFromDefinitionStrings(const DefinitionStrings& strings);

// A definition is a few hundred bytes; a file is read no further than this,
// and what was cut off shows as a damaged definition.
inline constexpr size_t MaxDefinitionBytes = 1 << 20;

// The name on disk of a padded settings-file name: "LASER   .PRT" -> "LASER.PRT".
std::string definitionFileName(const std::string& paddedFileName);

}  // namespace kestra
