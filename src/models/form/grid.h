// DRAW GRID on the form: the coordinate markers and the ruled table drawn
// from them.
//
// The user marks, with asterisks, the columns along the anchor row (the
// table's top row, from the anchor cell) where vertical rules stand and the
// rows down the anchor column where horizontal rules stand. A marker is a
// cell holding "*" in style 15 with kind GridMarker; markers exist only
// while the grid tool runs, and every way out of it removes them.
//
// How the editor uses it: on entry and for every marker key,
// placeGridMarker at the cursor, then paint that cell in colour 15; a blank
// typed over a marker calls blankGridMarker. Esc calls removeGridMarkers
// and repaints the view. End calls drawGrid with the anchor and the current
// BoxCharSet and paints the cells of the returned table that lie in the
// view (the rest is shown by the next redraw).
#pragma once

#include <array>

#include "models/form/cells.h"
#include "models/form/form_document.h"
#include "models/form/junctions.h"

namespace kestra {

inline constexpr uint16_t GridMarkerChar = 42;   // "*"
inline constexpr uint16_t GridMarkerStyle = 15;  // shown white on black

bool isGridMarker(const FormDocument& doc, int row, int col);

// Stores a marker at the cell and grows the row length to it. Marks the
// document modified.
void placeGridMarker(FormDocument& doc, CellPos cell);

// A blank typed over a marker: the cell becomes a blank of style 0 and kind
// Blank.
void blankGridMarker(FormDocument& doc, CellPos cell);

// Esc: every marker of rows 1 to 63, columns 1 to the width becomes a
// cleared cell (blank, Normal style, kind Blank); the text a marker was
// typed over does not come back. Returns the number of markers removed.
int removeGridMarkers(FormDocument& doc);

// What drawGrid found and drew: the marked rows and columns and the table's
// rectangle (anchor at top left).
struct GridMarkers {
    std::array<bool, FormRows + 1> rows{};           // index 1..63
    std::array<bool, FormMaxColumns + 1> columns{};  // index 1..136
    CellRect table;
};

// End: reads the markers along the anchor row (up to its row length) and
// down the anchor column, and draws the table with the set's eleven
// characters: frame, corners, edge tees, inner crossings and rules. Every
// drawn cell gets style 3 and kind MasterText, whatever it held; cells
// inside the table where no rule passes are left alone. The rows below the
// anchor row grow their row length to the table's right column. Marks the
// document modified.
GridMarkers drawGrid(FormDocument& doc, CellPos anchor, const BoxCharSet& boxes);

}  // namespace kestra
