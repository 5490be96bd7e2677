// A copy of a master filled in with the values of one request.
#include "serve/copy_fill.h"

namespace kestra {

namespace {

// Takes the front entry of fillRecord's refusal list and leaves the rest, so a caller can mark one
// field. The index passes through unchanged. An empty list means the record went in and gives
// nothing.
std::optional<FillRefusal> fillWith(const BatchMaster& master, const ColumnPlan& plan,
                                    const std::vector<std::string>& values, FormDocument& copy) {
    const RecordFill filled = fillRecord(master, plan, values, false, copy);
    if (filled.refused.empty()) return std::nullopt;
    return FillRefusal{filled.refused.front().field, filled.refused.front().reason};
}

}  // namespace

std::optional<FillRefusal> fillCopy(const BatchMaster& master,
                                    const std::vector<std::string>& values, FormDocument& copy) {
    // Works on a copy of the values, since resize pads a short list with empty strings and drops a
    // surplus. With three fields, {"a"} becomes {"a", "", ""}.
    std::vector<std::string> all = values;
    all.resize(master.fields.size());
    return fillWith(master, planColumns(master, nullptr, ""), all, copy);
}

std::optional<FillRefusal> fillCopyByName(const BatchMaster& master,
                                          const std::vector<std::string>& names,
                                          const std::vector<std::string>& values,
                                          FormDocument& copy) {
    for (const std::string& name : names) {
        size_t f = 0;
        while (f < master.names.size() && !namesMatch(master.names[f], name)) ++f;
        if (f == master.names.size())
            throw PlanError("the master has no field named \"" + name + "\"");
    }
    // Without names there is nothing to plan columns by, so the record is filled by position,
    // every field empty.
    if (names.empty()) return fillCopy(master, {}, copy);
    return fillWith(master, planColumns(master, &names, ""), values, copy);
}

}  // namespace kestra
