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

#include "models/form/cell_style.h"
#include "models/form/cells.h"
#include "models/form/form_document.h"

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

// ---- the typing rules that look at the form only ----
//
// The editor adds the screen to them (the view scrolls at the right edge,
// the cells are painted, the cursor moves); a batch fill-in uses them as
// they stand, so a value is typed into a field exactly as the editor types
// it.

enum class TypingVerdict {
    Type,    // the key is stored as TypingCheck::key
    Ignore,  // a control code that acts as a key of its own: nothing happens, no tone
    Refuse,  // the error tone; nothing changes
};
struct TypingCheck {
    TypingVerdict verdict = TypingVerdict::Type;
    uint16_t key = 0;
};

// The checks of a key q typed at `cell` in the current style, before the
// cell's kind is looked at: a double-width character needs two columns, may
// not start on row 1 in D-Wide D-High and may not split the next
// double-width character; a WideFiller is never typed over and a narrow
// character (a blank excepted) may not replace the left half of a
// double-width one. Code 0 types 27 (the left arrow of the character sets);
// codes 7 to 13 and 28 to 31 are not typed.
TypingCheck checkTypedKey(const FormDocument& doc, CellPos cell, int q, const CurrentStyle& style);

// The checks at the cell a key that passed checkTypedKey is stored in (the
// editor runs them again for the blank that follows a blank typed over a
// double-width character): master text is protected on the tab-setting
// screen and while filling in (there also against the filler of a
// double-width character), and a blank typed into a field position while
// filling in becomes its underscore.
TypingCheck checkTypedCell(const FormDocument& doc, CellPos cell, uint16_t key,
                           bool doubleWidthFamily, FormUse use, bool tabSettingMode);

// One key typed while filling in at `cell`, in the style filling in starts
// with (Normal): both checks, then the store of typedChar and
// storeTypedCell; a blank typed over a double-width character blanks its
// filler as well. `nextCol` is the column the cursor goes on to (it stays
// on the form's last column).
struct FillInTyping {
    TypingVerdict verdict = TypingVerdict::Type;
    int nextCol = 1;
};
FillInTyping typeFillInKey(FormDocument& doc, CellPos cell, int q);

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
// Backspace: the `count` cells left of column `col` erased as eraseCell
// erases them, right to left. A Backspace is a change of the form even where
// it erases nothing (at the start of the row).
void eraseLeft(FormDocument& doc, FormUse use, int row, int col, int count, bool doubleWidthFamily);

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
