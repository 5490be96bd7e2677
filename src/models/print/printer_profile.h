// The active printer definition: the control strings a ".PRT" file gives for
// each style, pitch and print direction, the printable range of the codes
// below 28, and the pitch and direction chosen in the print dialog.
//
// Strings are raw printer bytes (code page 437 codes, NUL allowed). The
// built-in PLAIN printer has every string empty and receives text only.
#pragma once

#include <cstdint>
#include <string>

namespace kestra {

inline constexpr const char* PlainPrinterName = "PLAIN";

struct PrinterProfile {
    // The 31 items of the definition file, in file order.
    std::string name = PlainPrinterName;  // 1: shown on the selection screen
    std::string initCodes;                // 2: start of every job, and on Esc
    std::string returnMethod;             // 3: first byte: 8 / 16 backspaces, else CR
    std::string resetTailA;               // 4: end of every reset sequence
    std::string resetTailB;               // 5: after resetTailA
    std::string glyphPrefix;              // 6: before a code below 28 printed as a glyph
    int16_t glyphLow = 0;                 // 7: lowest code below 28 printed as a glyph
    int16_t glyphHigh = 0;                // 8: highest such code
    std::string uniOn;                    // 9
    std::string biOn;                     // 10
    std::string pitch10;                  // 11
    std::string pitch12;                  // 12 (empty: not offered)
    std::string pitch15;                  // 13 (empty: not offered)
    std::string italicOn;                 // 14
    std::string italicOff;                // 15
    std::string boldOnA;                  // 16 (not empty: the printer has Bold)
    std::string boldOffA;                 // 17
    std::string boldOnB;                  // 18
    std::string boldOffB;                 // 19
    std::string wideOn;                   // 20
    std::string wideOff;                  // 21
    std::string highOn;                   // 22
    std::string wideHighExtra;            // 23: after wideOn and highOn for D-Wide D-High
    std::string highOff;                  // 24
    std::string superOn;                  // 25
    std::string subOn;                    // 26
    std::string scriptOff;                // 27
    std::string condensedOn;              // 28
    std::string condensedOff;             // 29
    std::string underlineOn;              // 30: also for fill-in field positions
    std::string underlineOff;             // 31

    // The first byte of returnMethod, taken at load time (0 for PLAIN).
    uint8_t returnCode = 0;

    // Print dialog state. After a load the dialog shows " Off" (no pitch) while
    // the next job would still select pitch10; the first pitch key makes the
    // two agree.
    std::string pendingPitch;         // the string the next job selects the pitch with
    std::string pitchLabel = " Off";  // " Off", "  10", "  12" or "  15"
    int pitchStep = 4;                // 1 = 10, 2 = 12, 3 = 15 CPI, 4 = no pitch command
    bool unidirectional = false;      // kept across loads of a definition

    // Every control string is skipped for the PLAIN printer.
    bool isPlain() const { return name == PlainPrinterName; }
};

}  // namespace kestra
