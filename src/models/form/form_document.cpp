// The form document's own operations: reset, row lengths, width, identity.
#include "models/form/form_document.h"

#include <stdexcept>

namespace kestra {

void FormDocument::reset() {
    chars.fillForm(BlankChar);
    styles.fillForm(NormalStyle);
    // Covers the margin as well, which still reads as 0 because Blank is 0.
    fieldMap.fill(FieldKind::Blank);
    rowLength.fill(0);
}

void FormDocument::recomputeRowLengths() {
    for (int row = 1; row <= FormRows; ++row) {
        int length = 0;
        for (int col = width; col >= 1; --col) {
            // Kinds 4, 5 and 9 count even on a blank: text ending in column 12 with a tab stop at
            // 40 gives 40.
            if (static_cast<uint16_t>(kind(row, col)) >=
                    static_cast<uint16_t>(FieldKind::TabStop) ||
                ch(row, col) != BlankChar) {
                length = col;
                break;
            }
        }
        rowLength[row] = length;
    }
}

// Tab stops on blanks don't count here, so that same row gives 12.
void FormDocument::recomputeRowLength(int row) {
    int length = 0;
    for (int col = width; col >= 1; --col) {
        if (ch(row, col) != BlankChar) {
            length = col;
            break;
        }
    }
    rowLength[row] = length;
}

void FormDocument::noteTyped(int row, int col, bool doubleWidthFamily) {
    if (ch(row, col) == BlankChar && !doubleWidthFamily) return;
    // Only ever grows the length; typing inside the row leaves it alone.
    if (col > rowLength[row]) rowLength[row] = col;
}

void FormDocument::setWidth(int choice) {
    // Checked before either member changes, so a throw leaves width and widthChoice in step.
    if (choice < 1 || choice > static_cast<int>(FormWidths.size()))
        throw std::out_of_range("width choice " + std::to_string(choice));
    widthChoice = choice;
    width = FormWidths[choice - 1];
}

int FormDocument::widthChoiceFor(int columns) {
    for (size_t i = 0; i < FormWidths.size(); ++i)
        if (FormWidths[i] == columns) return static_cast<int>(i) + 1;
    // decodeForm takes 0 as a bad width and rejects the file.
    return 0;
}

int FormDocument::widthFor(int columns) {
    // Relies on FormWidths being in ascending order: 100 columns gives 110.
    for (int w : FormWidths)
        if (columns <= w) return w;
    return FormWidths.back();
}

std::string FormDocument::makeTitle(const std::string& baseName, const std::string& extension) {
    std::string title = baseName.substr(0, 8);
    // "ORDER" with ".FMS" becomes "ORDER   .FMS".
    title.resize(8, ' ');
    return title + extension;
}

void FormDocument::setFileIdentity(const std::string& base, const std::string& ext) {
    baseName = base;
    // entryExtension stays as it was, so exportText can return to it after a failed write.
    extension = ext;
    lastFileName = base + ext;
    title = makeTitle(base, ext);
}

}  // namespace kestra
