// Form files: the binary form file (".FM_" masters, ".FMS" filled forms),
// the ".BAK" backup of a master and the plain-text export (".FM@").
//
// Binary layout, 16-bit values little-endian: 0xFD, two words the reader
// ignores, the data length N, then N / 2 data words: the marker 255; per row
// 1 to 63 one cell word per column up to the row length, then 13; last the
// width. A cell word holds the character in its low byte and the style plus
// 50, 100, 150 or 200 for MasterText, FieldPosition, TabStop or FieldTabStop
// in its high byte (Blank and FilledIn add nothing).
//
// Saving is atomic: the new file takes the form's name in one step, and the
// old file becomes the ".BAK" by a rename inside the same step (nothing is
// copied), so a save that fails at any point leaves the previous file and
// its ".BAK" as they were, and a save costs no more than the new form
// whatever the size of the files it replaces. A read-only form file (no
// write bit) is never replaced: its save fails as on a write-protected disk.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "models/form/form_document.h"
#include "models/form/form_mode.h"
#include "platform/dos/dos.h"

namespace kestra {

// The largest data length a reader accepts (its buffer of 8696 words).
inline constexpr uint32_t MaxFormDataBytes = 17392;

// Why a file could not be read as a form.
enum class FormDamage {
    None,
    NoSignature,  // the first byte is not 0xFD (or the file is shorter than the header)
    TooLong,      // the stated data length is above 17392 bytes
    Truncated,    // the file is shorter than it says, or its rows end early
    OddLength,    // the stated data length is odd
    RowTooLong,   // a row holds more than 136 cells
    BadWidth,     // the width word is not 80, 110, 132 or 136
};

// The bytes of a binary form file for the document as it stands (the caller
// recomputes the row lengths first).
std::vector<uint8_t> encodeForm(const FormDocument& doc);
// The largest binary form file: the header and a data part of the largest
// length a reader accepts.
inline constexpr size_t MaxFormFileBytes = 7 + MaxFormDataBytes;

// The bytes of a binary form file for the document as a file would hold it
// whatever the editor is doing: highlights (tab stops on the tab-setting
// screen, a highlighted area) taken down, the grid tool's markers left out
// as blank cells, the row lengths counted from the cells. Written into
// `out` without allocating anything, so that it may run where nothing can
// be trusted but the form's own grids; returns the length (0 when `out` is
// smaller than MaxFormFileBytes).
size_t encodeStorableForm(const FormDocument& doc, std::span<uint8_t> out);

// Reads a binary form file into the document, which is reset first. On
// damage the document is left reset at width 80 and the reason returned.
FormDamage decodeForm(FormDocument& doc, std::span<const uint8_t> bytes);

// The bytes of the plain-text export: per row the characters of columns 1
// to the row length (BoldBlank as 32), then CR LF; always 63 lines.
std::vector<uint8_t> encodeExport(const FormDocument& doc);

// The form as a Linux text file: per row the characters of columns 1 to the
// row length (BoldBlank as a blank) in UTF-8, then LF; the rows after the
// last one with text are left out. Every character is the one the screen
// shows for its code page 437 code, so importing the text gives the same
// characters back.
std::string encodeUtf8Export(const FormDocument& doc);

// The result of a save: 0, or the error code of the failure (70 for a
// write-protected disk or a read-only file, 61 disk full, 57 an I/O error, ...). A failed save
// leaves the form in memory open and modified; the save flow shows the
// failure with the error handler's save-failure message.
struct SaveResult {
    int errorCode = 0;
    bool ok() const { return errorCode == 0; }
};

// Saves the document as a binary form file at `dosPath` (forms path,
// separator, BASENAME.EXT). Before writing, the identity follows the name
// (base name, extension, last file name, title) and a NewMaster form becomes
// EditMaster; that update stays even when the write fails. Unless the
// extension is ".FMS" or `skipBackup` is set, an existing file of that name
// is kept as BASENAME.BAK (replacing an older one). On success `modified`
// and `skipBackup` are cleared.
SaveResult saveForm(DosFileSystem& dos, FormDocument& doc, FormMode& mode,
                    const std::string& dosPath);

// Writes the plain-text export to `dosPath` (BASENAME.FM@), replacing any
// earlier file entirely. The identity and the mode are updated as for
// saveForm. On success every BoldBlank of the exported cells becomes 32 in
// the grid and `modified` and `skipBackup` are cleared; on failure the
// identity goes back to the extension the editor was entered with.
SaveResult exportText(DosFileSystem& dos, FormDocument& doc, FormMode& mode,
                      const std::string& dosPath);

// Loads a binary form file. File-system failures (a missing file, a drive
// not ready) are thrown as DosError; a damaged file is reported and leaves
// the document reset and usable. The identity is the open flow's business.
FormDamage loadForm(DosFileSystem& dos, FormDocument& doc, const std::string& dosPath);

// A short text naming the damage of a form file that could not be loaded.
std::string formDamageText(FormDamage damage);

// Splits the last component of a DOS path into base name and extension
// (with its dot): "C:\FORMS\FORM1.FM_" -> "FORM1", ".FM_".
void splitFileName(const std::string& dosPath, std::string& baseName, std::string& extension);

}  // namespace kestra
