// A copy of a master filled in with the values of one request, by the
// batch fill's own call for one record (fillRecord), so the copy is byte
// for byte the one kestra-fill makes from the same values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "models/batch/fill.h"
#include "models/form/form_document.h"

namespace kestra {

struct FillRefusal {
    size_t field = 0;  // from 0, in the master's field order
    std::string reason;
};

// Fills `copy` with `values`, one for each field in field order (a field
// without a value is left empty). Returns why the first value that cannot
// be filled in is refused, or nothing.
std::optional<FillRefusal> fillCopy(const BatchMaster& master,
                                    const std::vector<std::string>& values, FormDocument& copy);

// Fills `copy` with values under field names, as a CSV record under a
// header of those names (compared as namesMatch compares them; a field not
// named is left empty). Throws PlanError for a name that names no field or
// a field named twice.
std::optional<FillRefusal> fillCopyByName(const BatchMaster& master,
                                          const std::vector<std::string>& names,
                                          const std::vector<std::string>& values,
                                          FormDocument& copy);

}  // namespace kestra
