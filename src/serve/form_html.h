// A form as an HTML page shows it: the cells in a monospace grid, one
// character a column, in code page 437's glyphs and the colours, boldness,
// underlining and double width the screen shows; over each field of a
// master an input as long as the field, in the form's Tab order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "models/form/fields.h"
#include "models/form/form_document.h"

namespace kestra {

// Text made safe inside HTML elements and attribute values.
std::string htmlEscape(std::string_view text);

// The style sheet the grid's classes need.
std::string formGridStyles();

// What goes over the fields of the grid.
struct FieldInputs {
    const std::vector<FormField>* fields = nullptr;    // none: the form as it is
    const std::vector<std::string>* labels = nullptr;  // each field's name, UTF-8
    std::vector<std::string> values;                   // UTF-8, one a field (may be fewer)
    int invalid = -1;                                  // the field (from 0) to mark and focus
};

// The grid of `doc` up to its last row with content, with `inputs` named
// "field-N" (N from 1 in field order) over the fields; its style sheet
// carries `nonce`, the page's.
std::string formGridHtml(const FormDocument& doc, const FieldInputs& inputs,
                         const std::string& nonce);

}  // namespace kestra
