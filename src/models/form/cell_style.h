// Print styles of form cells and the style that typed characters take.
//
// A style code is also the cell's text attribute: foreground = code mod 16,
// background = (code div 16) mod 8. Five families have a base code b (Normal
// 2, Italic 4, Double Height 5, Double Width 6, D-Wide D-High 7); underlining
// adds 8, BOLD adds 16. Subscript 1, Condensed 8 and Superscript 9 have no
// variants. Code 3 is the style of drawn lines and field positions: it has no
// name and cannot be selected.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kestra {

// Style codes the model itself relies on.
inline constexpr uint16_t NormalStyle = 2;
inline constexpr uint16_t LineStyle = 3;  // drawn lines and field positions

enum class StyleFamily {
    Normal,
    Italic,
    DoubleWidth,
    DoubleHeight,
    DWideDHigh,
    Subscript,
    Superscript,
    Condensed,
    Lines,  // code 3 only
};

// One row of the style table.
struct CellStyle {
    uint16_t code;
    const char* name;  // as shown on the status line ("" for code 3)
    StyleFamily family;
    bool underline;
    bool bold;
};

// The table entry for a stored style code, or nullptr for a code that is not
// a style (a highlighted code, a grid marker colour and so on).
const CellStyle* findCellStyle(uint16_t code);
// Every style of the table, in code order.
std::span<const CellStyle> allCellStyles();

// The printer definition items the print engine sends, after the reset
// sequence, to switch to a style.
enum class PrinterItem {
    SubOn,
    ItalicOn,
    HighOn,
    WideOn,
    WideHighExtra,  // only sent when the definition gives it
    SuperOn,
    UnderlineOn,
    BoldOnA,
    BoldOnB,
};
// The items for a style code, in sending order; empty for codes 2, 3, 8 and
// for codes that are not styles.
std::span<const PrinterItem> printerItemsFor(uint16_t code);

// The style typed characters take. `fg` and `bg` make the code; some tools
// set them from a cell while they draw without touching the other members.
struct CurrentStyle {
    int fg = 2;
    int bg = 0;
    std::string name = "Normal";
    StyleFamily family = StyleFamily::Normal;
    bool underline = false;
    bool bold = false;

    uint16_t code() const { return static_cast<uint16_t>(fg + 16 * bg); }
    // Double Width and D-Wide D-High: a typed character takes two cells.
    bool doubleWidthFamily() const {
        return family == StyleFamily::DoubleWidth || family == StyleFamily::DWideDHigh;
    }
    // Sets every member from a code of the table.
    void setCode(uint16_t code);
};

// Normal, code 2, no underline or bold.
void resetCurrentStyle(CurrentStyle& style);

// Extended key codes of the style keys.
namespace StyleKeys {
inline constexpr int AltN = 49;
inline constexpr int AltI = 23;
inline constexpr int AltW = 17;
inline constexpr int AltT = 20;
inline constexpr int AltX = 45;
inline constexpr int AltL = 38;
inline constexpr int AltS = 31;
inline constexpr int AltC = 46;
inline constexpr int AltU = 22;
inline constexpr int AltB = 48;
}  // namespace StyleKeys

// Applies an Alt+letter key (extended code 16 to 50) to the current style.
// Returns true when the key is a style key that set the style (the status
// line is then shown again), false for any other key and for Alt+U / Alt+B
// in Subscript, Superscript and Condensed, which change nothing.
bool selectStyle(CurrentStyle& style, int extendedCode);

// Typing rules that depend on the current style.
//
// The character stored for a typed key: a blank becomes "_" while underline
// is set, or BoldBlank while bold (and not underline) is set; every other
// key is stored as it is.
uint16_t storedCharFor(uint8_t typed, const CurrentStyle& style);
// The style stored with a typed key: "_" typed on its own always gets the
// line style 3; everything else takes the current code (an underlined blank
// turned into "_" keeps the current style).
uint16_t storedStyleFor(uint8_t typed, const CurrentStyle& style);

}  // namespace kestra
