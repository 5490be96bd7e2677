// The one open form: three grids of 16-bit cells (character, print style,
// field kind), the row-length table, the width and the document identity.
//
// Coordinates are 1-based: rows 1 to 63, columns 1 to 136. Every grid also
// holds a margin of row 0, row 64 and columns 0, 137 and 138, which reads as
// 0 (a NUL character, style 0 = not Condensed, kind Blank), so code that looks
// one cell beyond the last row or column needs no bounds check. Cells are
// stored column-major (all rows of column 0, then column 1, ...). Only
// columns 1 to `width` belong to the form; cells beyond it keep their values
// but are never saved or printed.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>

#include "models/form/cell_style.h"

namespace kestra {

inline constexpr int FormRows = 63;
inline constexpr int FormMaxColumns = 136;
// The width list of the width dialog, in `widthChoice` order (1 to 4).
inline constexpr std::array<int, 4> FormWidths{80, 110, 132, 136};

// The field-map value of a cell.
enum class FieldKind : uint16_t {
    Blank = 0,          // no fixed content; free while filling in
    FilledIn = 1,       // typed while filling in (not kept in form files)
    MasterText = 2,     // fixed text and lines of the master
    FieldPosition = 3,  // one position of a fill-in field
    TabStop = 4,        // a tab stop on a cell that is not a field position
    FieldTabStop = 5,   // a tab stop on a field position
    GridMarker = 9,     // temporary marker of the grid tool
};

// Special character codes.
inline constexpr uint16_t BlankChar = 32;
inline constexpr uint16_t UnderscoreChar = 95;
inline constexpr uint16_t WideFiller = 249;  // right half of a double-width character
inline constexpr uint16_t BoldBlank = 255;   // a blank typed in a bold style

// One grid with its margin: rows 0 to 64, columns 0 to 138.
template <typename T>
class FormGrid {
  public:
    static constexpr int StoredRows = FormRows + 2;           // 0 .. 64
    static constexpr int StoredColumns = FormMaxColumns + 3;  // 0 .. 138

    T& operator()(int row, int col) { return cells_[index(row, col)]; }
    const T& operator()(int row, int col) const { return cells_[index(row, col)]; }

    void fill(T value) { cells_.fill(value); }
    // Compared byte for byte: the cells are plain codes.
    bool operator==(const FormGrid& other) const {
        return std::memcmp(cells_.data(), other.cells_.data(), sizeof cells_) == 0;
    }
    // Sets rows 1..63, columns 1..136 to `value`, leaving the margin alone.
    void fillForm(T value) {
        for (int col = 1; col <= FormMaxColumns; ++col)
            for (int row = 1; row <= FormRows; ++row) (*this)(row, col) = value;
    }

  private:
    static size_t index(int row, int col) {
        assert(row >= 0 && row < StoredRows && col >= 0 && col < StoredColumns);
        return static_cast<size_t>(col) * StoredRows + static_cast<size_t>(row);
    }
    std::array<T, StoredRows * StoredColumns> cells_{};
};

struct FormDocument {
    FormGrid<uint16_t> chars;      // code page 437 character codes
    FormGrid<uint16_t> styles;     // CellStyle codes (also the screen attribute)
    FormGrid<FieldKind> fieldMap;  // field kinds
    // rowLength[row] for rows 1..63: the last column holding content, 0 for
    // an empty row. Index 0 is unused.
    std::array<int, FormRows + 1> rowLength{};

    int width = 80;       // 80, 110, 132 or 136
    int widthChoice = 1;  // index of `width` in FormWidths, 1 to 4

    // Identity. `title` is "New Form      " for a new form, otherwise the
    // base name padded to 8 characters followed by the extension.
    std::string baseName;                 // at most 8 characters, "" for a new form
    std::string extension = ".FM_";       // ".FM_", ".FMS" or ".FM@"
    std::string entryExtension = ".FM_";  // the extension when the editor was entered
    std::string lastFileName;             // name + extension last loaded or saved
    std::string title = NewFormTitle;
    uint32_t textFileLength = 0;  // nonzero while a text file is opened or exported
    // Set while the next save must not move the old master to ".BAK".
    bool skipBackup = false;

    static constexpr const char* NewFormTitle = "New Form      ";

    FormDocument() { reset(); }

    // Whether the form has changed since it was created, opened or last
    // saved: the one record of it. The form's operations mark it (the ones
    // here and in cells.h, editing.h, block_ops.h, grid.h, line_step.h and
    // rows_columns.h); a save or a load clears it (form_file.h); a fresh
    // edit history clears it, and undo and redo set it as they leave the
    // form: unmodified where it stands as last saved (history.h).
    bool modified() const { return modified_; }
    void markModified() { modified_ = true; }
    void markUnmodified() { modified_ = false; }

    // Blanks rows 1..63, columns 1..136 (character 32, Normal style, kind
    // Blank), clears the whole field map and every row length. Width,
    // identity and `modified` are left alone: a new form and a load each set
    // them themselves.
    void reset();

    // For each row: the last column up to `width` whose character is not a
    // blank or whose kind is TabStop or above; 0 when none.
    void recomputeRowLengths();
    // The same scan for one row, looking at characters only.
    void recomputeRowLength(int row);
    // After a character was stored at (row, col): extends the row length to
    // col unless the character is a blank typed outside the Double Width
    // family.
    void noteTyped(int row, int col, bool doubleWidthFamily);

    // Sets `widthChoice` (1 to 4) and `width` from FormWidths. The grids are
    // not touched. Throws std::out_of_range for any other choice.
    void setWidth(int choice);
    // The choice (1 to 4) for a width of the list, or 0 for any other value.
    static int widthChoiceFor(int width);
    // The smallest width of the list that holds `columns` columns (136 for
    // anything wider).
    static int widthFor(int columns);

    // The title for a base name and extension: the name padded to 8
    // characters, then the extension.
    static std::string makeTitle(const std::string& baseName, const std::string& extension);
    // The identity of a file being loaded or saved under `baseName` +
    // `extension`: base name, extension, last file name and title follow it.
    void setFileIdentity(const std::string& baseName, const std::string& extension);

    // Convenience access to the three grids.
    uint16_t& ch(int row, int col) { return chars(row, col); }
    uint16_t ch(int row, int col) const { return chars(row, col); }
    uint16_t& style(int row, int col) { return styles(row, col); }
    uint16_t style(int row, int col) const { return styles(row, col); }
    FieldKind& kind(int row, int col) { return fieldMap(row, col); }
    FieldKind kind(int row, int col) const { return fieldMap(row, col); }

  private:
    bool modified_ = false;
};

}  // namespace kestra
