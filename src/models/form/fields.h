// The fields of a form: the places a user fills in, as the fill-in editor
// offers them, each with the master text to its left as its label.
//
// A field is a run of field positions (kind FieldPosition or FieldTabStop)
// on one row, columns 1 to the width. Where the form has tab stops on its
// field positions, its fields are the places Tab reaches while filling in:
// each starts at a tab stop on a field position, in the order Tab visits
// them, and runs right up to the next such stop or the end of its run
// (field positions Tab does not reach belong to no field). Otherwise every
// run is a field, in reading order (row, then column).
//
// Labels and values are code page 437 bytes, as the form holds them.
#pragma once

#include <string>
#include <vector>

#include "models/form/cells.h"
#include "models/form/form_document.h"

namespace kestra {

struct FormField {
    int row = 1;
    int col = 1;     // the first position
    int length = 1;  // positions, all on `row`
    // The master text left of the field on its row, back to the previous
    // field position or column 1: line-drawing characters count as blanks,
    // the right halves of double-width characters are left out, and of
    // text in groups apart by two blanks or more only the last group is
    // taken ("Customer:   Account No. ____" gives "Account No."). Empty
    // when there is none.
    std::string label;
    bool operator==(const FormField&) const = default;
};

// The fields of the form, in the order described above.
std::vector<FormField> formFields(const FormDocument& doc);

// The text a field holds: its characters from the first position, with an
// underscore read as a blank (it is an empty position, and what a blank
// typed into a field leaves), the right halves of double-width characters
// left out, and trailing blanks dropped.
std::string fieldText(const FormDocument& doc, const FormField& field);

}  // namespace kestra
