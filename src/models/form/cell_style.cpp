// The style table, the style keys and the style-dependent typing rules.
#include "models/form/cell_style.h"

#include <algorithm>
#include <array>

#include "models/form/form_document.h"

namespace kestra {
namespace {

using F = StyleFamily;

// The codes leave gaps: 11, 16, 17, 19, 24, 25 and 27 are not styles, so a lookup must match the
// code and never use it as an index. The variants follow the arithmetic selectStyle relies on:
// Italic 4 has 12 (underline), 20 (BOLD) and 28 (both).
constexpr std::array<CellStyle, 24> Styles{{
    {1, "Subscript", F::Subscript, false, false},
    {2, "Normal", F::Normal, false, false},
    {3, "", F::Lines, false, false},
    {4, "Italic", F::Italic, false, false},
    {5, "Double Height", F::DoubleHeight, false, false},
    {6, "Double Width", F::DoubleWidth, false, false},
    {7, "D-Wide  D-High", F::DWideDHigh, false, false},
    {8, "Condensed", F::Condensed, false, false},
    {9, "Superscript", F::Superscript, false, false},
    {10, "Normal  Underline ", F::Normal, true, false},
    {12, "Italic  Underline ", F::Italic, true, false},
    {13, "Double Height  Underline ", F::DoubleHeight, true, false},
    {14, "Double Width  Underline ", F::DoubleWidth, true, false},
    {15, "D-Wide  D-High  Underline ", F::DWideDHigh, true, false},
    {18, " Normal  BOLD ", F::Normal, false, true},
    {20, " Italic  BOLD ", F::Italic, false, true},
    {21, " Double Height  BOLD ", F::DoubleHeight, false, true},
    {22, " Double Width  BOLD ", F::DoubleWidth, false, true},
    {23, " D-Wide  D-High  BOLD ", F::DWideDHigh, false, true},
    {26, " Normal  BOLD  Underline ", F::Normal, true, true},
    {28, " Italic  BOLD  Underline ", F::Italic, true, true},
    {29, " Double Height BOLD Underline", F::DoubleHeight, true, true},
    {30, "Double Width  BOLD  Underline", F::DoubleWidth, true, true},
    {31, "D-Wide D-High  BOLD Underline", F::DWideDHigh, true, true},
}};

using P = PrinterItem;

struct PrinterEntry {
    uint16_t code;
    std::array<P, 6> items;
    // How many of the six slots are in use. The rest are zero-initialised, and zero is SubOn, so a
    // reader that ran past count would send subscript.
    size_t count;
};

// Codes 2, 3 and 8 have no row, which is how printerItemsFor comes to answer with an empty span
// for them. WideHighExtra stays last in its rows, after underline and BOLD.
constexpr std::array<PrinterEntry, 20> PrinterTable{{
    {1, {P::SubOn}, 1},
    {4, {P::ItalicOn}, 1},
    {5, {P::HighOn}, 1},
    {6, {P::WideOn}, 1},
    {7, {P::WideOn, P::HighOn, P::WideHighExtra}, 3},
    {9, {P::SuperOn}, 1},
    {10, {P::UnderlineOn}, 1},
    {12, {P::ItalicOn, P::UnderlineOn}, 2},
    {13, {P::HighOn, P::UnderlineOn}, 2},
    {14, {P::WideOn, P::UnderlineOn}, 2},
    {15, {P::WideOn, P::HighOn, P::UnderlineOn, P::WideHighExtra}, 4},
    {18, {P::BoldOnA, P::BoldOnB}, 2},
    {20, {P::ItalicOn, P::BoldOnA, P::BoldOnB}, 3},
    {21, {P::HighOn, P::BoldOnA, P::BoldOnB}, 3},
    {22, {P::WideOn, P::BoldOnA, P::BoldOnB}, 3},
    {23, {P::WideOn, P::HighOn, P::BoldOnA, P::BoldOnB, P::WideHighExtra}, 5},
    {26, {P::BoldOnA, P::BoldOnB, P::UnderlineOn}, 3},
    {28, {P::ItalicOn, P::BoldOnA, P::BoldOnB, P::UnderlineOn}, 4},
    {29, {P::HighOn, P::BoldOnA, P::BoldOnB, P::UnderlineOn}, 4},
    {30, {P::WideOn, P::BoldOnA, P::BoldOnB, P::UnderlineOn}, 4},
}};
// Code 31 needs six items; kept apart so the table above stays narrow.
constexpr std::array<P, 6> Code31{P::WideOn,  P::HighOn,      P::BoldOnA,
                                  P::BoldOnB, P::UnderlineOn, P::WideHighExtra};

// The base code of each of the five families that have variants.
int familyBase(StyleFamily family) {
    // Zero is not a style code, so it can stand for a family without underline and BOLD variants;
    // selectStyle tests for it.
    switch (family) {
        case F::Normal:
            return 2;
        case F::Italic:
            return 4;
        case F::DoubleHeight:
            return 5;
        case F::DoubleWidth:
            return 6;
        case F::DWideDHigh:
            return 7;
        default:
            return 0;
    }
}

}  // namespace

const CellStyle* findCellStyle(uint16_t code) {
    auto it = std::find_if(Styles.begin(), Styles.end(),
                           [code](const CellStyle& s) { return s.code == code; });
    // The pointer leads into the constant table, so it stays valid for the whole run and the
    // caller must not free it.
    return it == Styles.end() ? nullptr : &*it;
}

std::span<const CellStyle> allCellStyles() {
    return Styles;
}

std::span<const PrinterItem> printerItemsFor(uint16_t code) {
    // Has to be answered here, because PrinterTable has no row for 31 and the search below would
    // end in the empty span.
    if (code == 31) return Code31;
    for (const PrinterEntry& e : PrinterTable)
        if (e.code == code) return std::span<const PrinterItem>(e.items.data(), e.count);
    return {};
}

// Works from the table entry, so that name, family and flags cannot disagree with the code. A code
// outside the table, such as a highlighted one, leaves the whole style as it was.
void CurrentStyle::setCode(uint16_t newCode) {
    const CellStyle* s = findCellStyle(newCode);
    if (!s) return;
    // The split is undone by code(): 28 gives fg 12 and bg 1, and 12 + 16 * 1 is 28 again.
    fg = newCode % 16;
    bg = (newCode / 16) % 8;
    name = s->name;
    family = s->family;
    underline = s->underline;
    bold = s->bold;
}

void resetCurrentStyle(CurrentStyle& style) {
    style.setCode(NormalStyle);
}

bool selectStyle(CurrentStyle& style, int key) {
    switch (key) {
        case StyleKeys::AltN:
            style.setCode(2);
            return true;
        case StyleKeys::AltI:
            style.setCode(4);
            return true;
        case StyleKeys::AltW:
            style.setCode(6);
            return true;
        case StyleKeys::AltT:
            style.setCode(5);
            return true;
        case StyleKeys::AltX:
            style.setCode(7);
            return true;
        case StyleKeys::AltL:
            style.setCode(1);
            return true;
        case StyleKeys::AltS:
            style.setCode(9);
            return true;
        case StyleKeys::AltC:
            style.setCode(8);
            return true;
        case StyleKeys::AltU:
        case StyleKeys::AltB:
            break;
        default:
            return false;
    }
    // Starts from the family and not from the current code, so variants do not add up: for code 28
    // the base is 4 again.
    const int base = familyBase(style.family);
    if (base == 0) return false;
    const int underlined = base + 8;
    int next;
    // From Italic BOLD (20), Alt+U gives 12 + 16 = 28; pressed again, with both flags now set, it
    // gives 12 and BOLD is gone. Alt+B mirrors this: 12 becomes 28, then 20.
    if (key == StyleKeys::AltU)
        // Adds underline to a BOLD style; otherwise underline alone.
        next = (style.bold && !style.underline) ? underlined + 16 : underlined;
    else
        // Adds BOLD to an underlined style; otherwise BOLD alone.
        next = (style.underline && !style.bold) ? underlined + 16 : base + 16;
    // Each base of 2, 4, 5, 6 or 7 has its sums with 8, 16 and 24 in the table, so setCode finds
    // the entry. A new base would need those rows as well.
    style.setCode(static_cast<uint16_t>(next));
    return true;
}

uint16_t storedCharFor(uint8_t typed, const CurrentStyle& style) {
    if (typed != BlankChar) return typed;
    // Underline is tested before BOLD, so a blank typed in a style with both, such as 26, is
    // stored as an underscore.
    if (style.underline) return UnderscoreChar;
    if (style.bold) return BoldBlank;
    return BlankChar;
}

uint16_t storedStyleFor(uint8_t typed, const CurrentStyle& style) {
    // Looks at the key as typed, not at the result of storedCharFor; otherwise an underlined blank
    // would lose its style to the line style.
    return typed == UnderscoreChar ? LineStyle : style.code();
}

}  // namespace kestra
