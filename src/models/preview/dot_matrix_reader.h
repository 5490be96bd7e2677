// What the dot-matrix languages share: Epson ESC/P (9-pin printers), ESC/P2
// (24-pin) and the IBM Proprinter have the same control codes and many
// escape sequences (ESC E, F, G, H, W, S, T, -), and differ where the same
// letter means another thing (ESC 4 is italic on an Epson and the top of
// form on the Proprinter; ESC P selects 10 cpi on one and proportional
// spacing, with a parameter, on the other). Each language's reader derives
// from this one (escp_reader.cpp, proprinter_reader.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "models/preview/printer_head.h"

namespace kestra::preview {

// ESC/P takes 0 and 1 as well as "0" and "1" for off and on.
inline bool on(uint8_t n) {
    return (n & 1) != 0;
}

inline int32_t word(uint8_t low, uint8_t high) {
    return low + 256 * high;
}

inline int32_t signedWord(uint8_t low, uint8_t high) {
    return static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
}

inline constexpr size_t LengthPrefixedHeader = 5;  // ESC, two letters, the length

class DotMatrixReader : public LanguageReader {
  public:
    size_t step(size_t pos) override;

  protected:
    using Params = std::span<const uint8_t>;
    DotMatrixReader(PrinterHead& head, PaperSize paper);

    // What the languages do differently with the shared control codes.
    virtual void carriageReturn() { head_.carriageReturn(); }
    virtual bool lineFeedReturns() const = 0;  // an Epson LF also returns the head
    virtual void endCondensed() { head_.type.condensed = false; }  // DC2
    virtual void printCharacter(uint8_t code) = 0;
    virtual void printControl(uint8_t) {}
    virtual size_t escape(size_t pos) = 0;
    virtual void feedLine() { head_.lineFeed(head_.lineSpacing); }

    // The head, type and paper as the printer is switched on (or reset).
    void resetHead();
    // The escape sequences all three share, with one meaning.
    std::optional<size_t> sharedEscape(size_t pos);
    // ESC c nL nH d1 ... dn: the data of a command that gives its own
    // length, or nothing when the stream ends first.
    std::optional<std::span<const uint8_t>> lengthPrefixedData(size_t pos);
    size_t skipBitImage(size_t pos, size_t headerLength, size_t columns, size_t bytesPerColumn);

  private:
    std::optional<size_t> sharedStyleEscape(uint8_t c, size_t p);
    size_t pageLengthCommand(size_t pos);
    size_t tabsCommand(size_t pos);
    size_t bitImageCommand(size_t pos);

    PaperSize paper_;  // the paper loaded
};

}  // namespace kestra::preview
