// A copy of a master filled in with the values of one request.
#include "serve/copy_fill.h"

namespace kestra {

std::optional<FillRefusal> fillCopy(const BatchMaster& master,
                                    const std::vector<std::string>& values, FormDocument& copy) {
    copy = master.doc;
    for (size_t f = 0; f < master.fields.size() && f < values.size(); ++f) {
        const FormField& field = master.fields[f];
        const FieldValue v = fieldValue(values[f], field, false);
        std::string problem = v.problem;
        if (problem.empty()) problem = typeIntoField(copy, field, v.text);
        if (!problem.empty()) return FillRefusal{f, problem};
    }
    return std::nullopt;
}

}  // namespace kestra
