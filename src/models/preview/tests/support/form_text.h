// What pdftotext must find in the PDF of a printed form: each word of the
// form at the row and 10 cpi column where the printer puts it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "models/form/form_document.h"
#include "models/preview/tests/support/pdf_tools.h"
#include "models/print/printer_profile.h"

namespace kestra::test {

// The words of `doc` printed on `profile` by the print engine, where the
// head puts them: a double-width character takes two columns where the
// printer has double width (its filler sends nothing, so without it the rest
// of the row moves left); a field's underscores are blanks under the
// underline, except on the PLAIN printer; condensed text comes in the second
// pass from its run's column, 7/12 of a column a character (0.6 at PCL's
// 16.67 cpi). Box, block and shade characters are drawn, not text.
std::vector<GridWord> formWords(const FormDocument& doc, const PrinterProfile& profile);

// The text of page `page` of a printed form's PDF on the grid of the
// form's rows and 10 cpi columns.
std::vector<std::string> pdfFormText(const std::vector<uint8_t>& pdf, int page = 1);

}  // namespace kestra::test
