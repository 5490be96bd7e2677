// --fields and --export: the fields of a master listed, and the data of
// forms filled in from it written back out as CSV.
#pragma once

#include <iosfwd>

#include "app/fill_options.h"

namespace kestra::fill {

// The master's fields on `out`, one a line. Returns one of FillExit.
int listFields(const Options& o, std::ostream& out);

// The header and one record for each filled form on `out`; problems on
// `err`. Returns one of FillExit.
int exportData(const Options& o, std::ostream& out, std::ostream& err);

}  // namespace kestra::fill
