// The editing operations on the form document.
#include "models/form/editing.h"

namespace kestra {

namespace {

// Despite the name the source cell stays filled: openGap and deleteCell overwrite it with the next
// copy, centreRow clears it.
void moveCell(FormDocument& d, int row, int to, int from) {
    copyCell(d, row, to, row, from);
}

// Clears a highlighted tab stop; true when the cell was one.
bool clearHighlightedStop(FormDocument& d, int row, int col) {
    // Only a cell whose style is raised counts as a stop here, so the tab highlight must be on
    // when stops are toggled or cleared.
    if (d.style(row, col) < TabHighlight) return false;
    if (d.kind(row, col) == FieldKind::TabStop) {
        d.kind(row, col) = FieldKind::Blank;
    } else if (d.kind(row, col) == FieldKind::FieldTabStop) {
        // Only the tab half of the kind goes; the cell remains a field position.
        d.kind(row, col) = FieldKind::FieldPosition;
    } else {
        return false;
    }
    // Takes off what addTabHighlight or toggleTabStop added, so the cell shows its own style
    // again.
    d.style(row, col) -= TabHighlight;
    return true;
}

}  // namespace

StyledChar typedChar(uint16_t t, bool lineChar, const CurrentStyle& style) {
    // Line characters leave before the cast to uint8_t below, so their code is kept whole. An
    // underscore made from an underlined blank is not caught here and keeps the current style.
    if (t == UnderscoreChar || lineChar) return StyledChar{t, LineStyle};
    return StyledChar{storedCharFor(static_cast<uint8_t>(t), style), style.code()};
}

namespace {

// Key codes the typing rules name.
constexpr int NulKey = 0;
constexpr int LeftArrowChar = 27;  // what code 0 of the character sets types
constexpr int SpaceKey = 32;

bool controlKeyOfItsOwn(int q) {
    constexpr int FirstLow = 7, LastLow = 13, FirstHigh = 28, LastHigh = 31;
    return (q >= FirstLow && q <= LastLow) || (q >= FirstHigh && q <= LastHigh);
}

}  // namespace

// Tests the key against the width of the style and the double-width characters around the cell.
// Refusals come before the control key test, so a control key on a filler is refused, not ignored.
TypingCheck checkTypedKey(const FormDocument& d, CellPos cell, int q, const CurrentStyle& style) {
    const TypingCheck refused{TypingVerdict::Refuse, 0};
    const bool wide = style.doubleWidthFamily();
    const int r = cell.row, k = cell.col;
    // A double-width character needs the next column for its filler, and the last column has none.
    if (wide && k == d.width) return refused;
    if (style.family == StyleFamily::DWideDHigh && r == 1) return refused;
    // The new filler would land on the next double-width character and
    // leave that one's filler alone.
    if (wide && k + 2 <= d.width && d.ch(r, k + 2) == WideFiller) return refused;
    if (d.ch(r, k) == WideFiller) return refused;
    // A narrow character here would leave the filler in the next cell without its character. A
    // space may pass because typeFillInKey goes on to blank that filler.
    if (!wide && q != SpaceKey && d.ch(r, k + 1) == WideFiller) return refused;
    // Comes before the control key test; 27 lies between its two ranges, 7 to 13 and 28 to 31, so
    // the key is typed.
    if (q == NulKey) q = LeftArrowChar;
    if (controlKeyOfItsOwn(q)) return {TypingVerdict::Ignore, 0};
    return {TypingVerdict::Type, static_cast<uint16_t>(q)};
}

// Judges the key by the field kinds of the cell and its right neighbour, where checkTypedKey
// judged it by the characters. The key returned may differ from the one passed in.
TypingCheck checkTypedCell(const FormDocument& d, CellPos cell, uint16_t key,
                           bool doubleWidthFamily, FormUse use, bool tabSettingMode) {
    const TypingCheck refused{TypingVerdict::Refuse, 0};
    const FieldKind f = d.kind(cell.row, cell.col);
    const FieldKind g = d.kind(cell.row, cell.col + 1);
    const bool fillIn = use == FormUse::FillingIn;
    if (f == FieldKind::MasterText && tabSettingMode) return refused;
    if (fillIn && doubleWidthFamily && g == FieldKind::MasterText) return refused;
    if (fillIn && f == FieldKind::MasterText) return refused;
    // A space in a field position restores the underscore, so the position stays visible on the
    // form.
    if (fillIn && key == SpaceKey && isFieldPosition(f))
        return {TypingVerdict::Type, UnderscoreChar};
    return {TypingVerdict::Type, key};
}

FillInTyping typeFillInKey(FormDocument& d, CellPos cell, int q) {
    CurrentStyle style;
    resetCurrentStyle(style);
    const TypingCheck first = checkTypedKey(d, cell, q, style);
    if (first.verdict != TypingVerdict::Type) return {first.verdict, cell.col};
    for (;;) {
        // Asked again for each cell, since the filler's cell has a kind of its own: a space may
        // become an underscore in one and stay a blank in the other.
        const TypingCheck atCell =
            checkTypedCell(d, cell, first.key, false, FormUse::FillingIn, false);
        if (atCell.verdict != TypingVerdict::Type) return {atCell.verdict, cell.col};
        const StyledChar c = typedChar(atCell.key, false, style);
        storeTypedCell(d, cell, c.ch, c.style, FormUse::FillingIn, false);
        // With a double-width character in columns 5 and 6, a space stores at 5, finds the filler
        // at 6, stores there too and returns column 7. In the last column the cursor stays, and
        // the cell just stored is no filler, so the loop ends.
        if (cell.col < d.width) ++cell.col;
        // A blank typed over a double-width character blanks its filler too.
        if (!(first.key == SpaceKey && d.ch(cell.row, cell.col) == WideFiller))
            return {TypingVerdict::Type, cell.col};
    }
}

void openGap(FormDocument& doc, int row, int col) {
    // Runs from the right so that each cell is read before it is overwritten. With width 80 and
    // col 78, 79 goes to 80 and 78 to 79; the old cell 80 is lost, and cell 78 keeps its contents
    // until the caller stores over it.
    for (int j = doc.width; j > col; --j) moveCell(doc, row, j, j - 1);
}

void deleteCell(FormDocument& doc, int row, int col) {
    doc.markModified();
    // Runs from the left, the opposite of openGap, for the same reason. The last column is left as
    // a duplicate, which the clear below removes.
    for (int j = col; j < doc.width; ++j) moveCell(doc, row, j, j + 1);
    clearCell(doc, row, doc.width);
}

void centreRow(FormDocument& d, int r) {
    d.markModified();
    // The length must be fresh, because it is taken as the column of the last character to move.
    d.recomputeRowLength(r);
    const int last = d.rowLength[r];
    // An empty row has to leave here: the scan below has no column limit and stops only at a
    // character that is not blank.
    if (last == 0) return;
    int first = 1;
    while (d.ch(r, first) == BlankChar) ++first;
    const int n = last - first + 1;
    if (n == d.width) return;
    // With width 80, 10 characters start at 70 / 2 + 1 = 36. For 11 the division rounds down and
    // they start at 35, so the odd blank falls on the right.
    const int target = (d.width - n) / 2 + 1;
    if (target == first) return;
    if (first < target) {
        const int shift = target - first;
        // Moving right starts with the last character, so overlapping cells are read before they
        // are written. Clearing each source at once is harmless, as a later step refills it if it
        // lies inside the target.
        for (int j = last + shift; j >= target; --j) {
            moveCell(d, r, j, j - shift);
            clearCell(d, r, j - shift);
        }
    } else {
        const int shift = first - target;
        // Moving left is the mirror case and must start with the first character.
        for (int j = target; j <= last - shift; ++j) {
            moveCell(d, r, j, j + shift);
            clearCell(d, r, j + shift);
        }
    }
}

// The modified mark is left to the caller, so that eraseLeft sets it once for the whole run.
StyledChar eraseCell(FormDocument& d, FormUse use, int row, int col, bool doubleWidthFamily) {
    const bool master = use == FormUse::Master;
    const FieldKind kind = d.kind(row, col);
    StyledChar c{BlankChar, NormalStyle};
    // While filling in, a field position gets its underscore back and keeps its kind; a tab stop
    // is blanked but also keeps its kind.
    if (!master && isFieldPosition(kind))
        c = StyledChar{UnderscoreChar, LineStyle};
    else if (master || kind != FieldKind::TabStop)
        d.kind(row, col) = FieldKind::Blank;
    d.style(row, col) = c.style;
    d.ch(row, col) = c.ch;
    d.noteTyped(row, col, doubleWidthFamily);
    return c;
}

void eraseLeft(FormDocument& d, FormUse use, int row, int col, int count, bool doubleWidthFamily) {
    d.markModified();
    // Starts left of the cursor cell: col 10 and count 3 erase 9, 8 and 7. The count must be below
    // col to stay within the row.
    for (int i = 1; i <= count; ++i) eraseCell(d, use, row, col - i, doubleWidthFamily);
}

void eraseToEnd(FormDocument& d, FormUse use, int firstRow, int firstCol, int lastRow) {
    d.markModified();
    const bool master = use == FormUse::Master;
    for (int row = firstRow; row <= lastRow; ++row) {
        // Only the first row starts at the given column; the rows after it are erased from column
        // 1.
        const int from = row == firstRow ? firstCol : 1;
        for (int col = from; col <= d.width; ++col) {
            const FieldKind kind = d.kind(row, col);
            // Text of the master form is skipped while filling in, so erasing removes only what
            // was filled in around it.
            if (!master && kind == FieldKind::MasterText) continue;
            if (!master && isFieldPosition(kind)) {
                d.ch(row, col) = UnderscoreChar;
                d.style(row, col) = LineStyle;
            } else if (!master && kind == FieldKind::TabStop) {
                d.ch(row, col) = BlankChar;
                d.style(row, col) = NormalStyle;
            } else {
                clearCell(d, row, col);
            }
        }
    }
}

// Adds without testing for an earlier raise, so it must run once before each removeTabHighlight.
// It picks cells by kind, whereas the removal goes by the raised code.
void addTabHighlight(FormDocument& d) {
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= d.width; ++col)
            if (isTabStop(d.kind(row, col))) d.style(row, col) += TabHighlight;
}

void removeTabHighlight(FormDocument& d) {
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= d.width; ++col)
            if (d.style(row, col) >= TabHighlight) d.style(row, col) -= TabHighlight;
}

void toggleTabStop(FormDocument& d, int r, int k, bool spaceBar) {
    d.markModified();
    // A highlighted stop is cleared by either key. On a cell without one the space bar ends here,
    // and the other key goes on to set a stop.
    if (clearHighlightedStop(d, r, k) || spaceBar) return;
    d.kind(r, k) =
        d.kind(r, k) == FieldKind::FieldPosition ? FieldKind::FieldTabStop : FieldKind::TabStop;
    // The new stop is raised at once, which is also how the next toggle recognises it.
    d.style(r, k) += TabHighlight;
}

bool clearAllTabStops(FormDocument& d) {
    bool cleared = false;
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= d.rowLength[row]; ++col)
            cleared |= clearHighlightedStop(d, row, col);
    // Unlike toggleTabStop, this marks the form only when a stop was really removed.
    if (cleared) d.markModified();
    return cleared;
}

std::optional<CellPos> nextTabStop(const FormDocument& d, CellPos from, TabKey key) {
    int row = from.row;
    // Starts right of the cursor, so a stop under the cursor is not found again.
    int col = from.col + 1;
    if (key == TabKey::Enter) {
        // The search starts in column 1 two rows down, so Enter skips the
        // row right below the cursor, unless that row is the last but one.
        row += 1;
        // From row 10 the search starts in row 12; from row 62 it starts in 63, and from row 63 in
        // 64, where the loop below does not run and nothing is found.
        if (row < FormRows) row += 1;
        col = 1;
    } else if (from.col == d.width) {
        row += 1;
        col = 1;
    }
    // The starting column holds for the first row only, as the loop step puts it back to 1. The
    // search does not wrap round to the top.
    for (; row <= FormRows; ++row, col = 1)
        for (; col <= d.width; ++col)
            if (isTabStop(d.kind(row, col))) return CellPos{row, col};
    return std::nullopt;
}

std::optional<CellPos> previousTabStop(const FormDocument& d, CellPos from) {
    int row = from.row;
    int col = from.col - 1;
    // In row 1 this gives row 0, so the loop is skipped and the result is empty.
    if (from.col == 1) {
        row -= 1;
        col = d.width;
    }
    // Mirror of the forward search: each earlier row is scanned from its right edge, so the
    // nearest stop before the cursor comes first.
    for (; row >= 1; --row, col = d.width)
        for (; col >= 1; --col)
            if (isTabStop(d.kind(row, col))) return CellPos{row, col};
    return std::nullopt;
}

}  // namespace kestra
