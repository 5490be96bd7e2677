// A copy of a master filled in with the values of one request: each value
// made into its field's code page 437 text and typed into the field by
// the batch fill's own functions, so the copy is byte for byte the one
// kestra-fill makes from the same values.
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

// Fills `copy` (made a copy of the master first) with `values`, one for
// each field in order; a field without a value is left empty. Returns why
// the first value that cannot be filled in is refused, or nothing.
std::optional<FillRefusal> fillCopy(const BatchMaster& master,
                                    const std::vector<std::string>& values, FormDocument& copy);

}  // namespace kestra
