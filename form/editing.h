// The editing operations of the form editor on the document itself: storing
// a typed cell with its field kind, insert and delete in a row, centring a
// row, erasing, and the tab stops. The editor carries out a key by one of
// these and then paints the cells that changed.
//
// Coordinates are form rows 1..63 and columns 1..width. `use` tells master
// editing (every cell can be typed over) from filling in (master text is
// protected, field positions and tab stops keep their kind whatever is typed
// into them).
#pragma once

#include <cstdint>
#include <optional>

#include "form/cell_style.h"
#include "form/cells.h"
#include "form/form_document.h"

namespace kestra {

// A character with the style it is stored and shown in.
struct StyledChar {
    uint16_t ch = BlankChar;
    uint16_t style = NormalStyle;
    bool operator==(const StyledChar&) const = default;
};

// What a typed key `t` is stored as: an underscore and a character of the
// line tool (`lineChar`) take the line style 3; anything else takes the
// current style, a blank becoming "_" in an underlined style or BoldBlank
// in a bold one.
StyledChar typedChar(uint16_t t, bool lineChar, const CurrentStyle& style);

// Insert mode: cells col .. width - 1 of the row move one column right; the
// cell at the width is lost.
void openGap(FormDocument& doc, int row, int col);
// Del: cells col + 1 .. width move one column left; the cell at the width
// becomes a blank Normal cell of kind Blank.
void deleteCell(FormDocument& doc, int row, int col);

// Ctrl+C: the row's content (from its first non-blank column to its row
// length, which is recomputed first) moves to the middle of the form width.
void centreRow(FormDocument& doc, int row);

// What Backspace leaves in the cell it erases: while filling in, a field
// position gets its underscore back in the line style and a tab stop a
// Normal blank, both keeping their kind; any other cell becomes a Normal
// blank of kind Blank. The row length grows as for a stored character.
StyledChar eraseCell(FormDocument& doc, FormUse use, int row, int col, bool doubleWidthFamily);

// Ctrl+E (lastRow = row) and Ctrl+A (lastRow = 63): from (row, col) to the
// end of lastRow, every cell is erased; while filling in master text stays,
// field positions get their underscores back and tab stops stay tab stops.
// The row lengths are not changed.
void eraseToEnd(FormDocument& doc, FormUse use, int row, int col, int lastRow);

// ---- tab stops ----

// Added to a tab stop's style code while the tab-setting screen is up:
// background colour 6 (7 over a bold style's background 1). The highlight
// never reaches a file.
inline constexpr uint16_t TabHighlight = 96;

// Adds / removes the highlight on every tab stop of rows 1..63, columns
// 1..width.
void addTabHighlight(FormDocument& doc);
void removeTabHighlight(FormDocument& doc);

// The key typed on the tab-setting screen at (row, col): a highlighted stop
// is cleared; otherwise any key but the space bar sets a stop (a field
// position becomes a FieldTabStop, any other cell a TabStop) and highlights
// it.
void toggleTabStop(FormDocument& doc, int row, int col, bool spaceBar);

// Ctrl+Z on the tab-setting screen: clears the highlighted stops of every
// row up to its row length. True when a stop was cleared.
bool clearAllTabStops(FormDocument& doc);

// Fill-in navigation from the cursor's cell: the next stop after it (Tab),
// the first stop from column 1 two rows below it (Enter; the row below when
// that is the last row), or the previous stop (Shift+Tab). Nothing when
// there is none.
enum class TabKey { Tab, Enter };
std::optional<CellPos> nextTabStop(const FormDocument& doc, CellPos from, TabKey key);
std::optional<CellPos> previousTabStop(const FormDocument& doc, CellPos from);

}  // namespace kestra
