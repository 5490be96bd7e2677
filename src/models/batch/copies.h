// What a batch fill makes of a filled copy: its form file, its print job,
// and the copies of stationery mode, which print only what was filled in
// so that pre-printed forms are filled exactly in place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "models/form/fields.h"
#include "models/form/form_document.h"
#include "models/print/print_engine.h"
#include "models/print/printer_profile.h"
#include "platform/printer/printer_port.h"

namespace kestra {

// The bytes of the form file of a copy, as the editor saves it (the row
// lengths are recomputed first, as a save does).
std::vector<uint8_t> copyFileBytes(FormDocument& copy);

// Stationery mode: a blank form of the copy's width holding only the
// characters filled into its fields, in their places and styles; master
// text, rulings, empty positions and the underlining of fields are left
// out.
FormDocument stationeryCopy(const FormDocument& copy, const std::vector<FormField>& fields);

// The alignment page: every field position of the master printed as an
// underlined "X" and nothing else, to hold the printed sheet against the
// pre-printed one.
FormDocument alignmentPage(const FormDocument& master, const std::vector<FormField>& fields);

// Prints one copy as one job on `port` through the print engine, titled
// `title` in a print queue (the row lengths are recomputed first, as the
// editor's print does). A batch job cannot be stopped with Esc.
PrintResult printCopy(FormDocument& copy, const PrinterProfile& profile, PrinterPort& port,
                      const std::string& title);

// The pitch a batch job asks for.
enum class PitchChoice { Default, Cpi10, Cpi12, Cpi15, Off };
// Sets the pitch and direction of `profile` as the print options dialog
// would leave them. Default leaves the pitch as a freshly loaded definition
// has it (10 CPI selected). Returns why the choice cannot be made (the
// definition offers no such pitch), or "".
std::string choosePrintOptions(PrinterProfile& profile, PitchChoice pitch, bool unidirectional);

}  // namespace kestra
