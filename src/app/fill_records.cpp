/*
 * Turns the data file into numbered records and checks or fills each against the master. A plan is
 * made first, settling the delimiter, header, columns and value limits; each later pass reopens
 * the data by that plan and draws its records through a ShardReader. Filling works on one document
 * per thread, so records can be handled in parallel while one reader hands them out. Problems come
 * back as lines of text, and an empty list means the record was filled.
 */
#include "app/fill_records.h"

#include <algorithm>
#include <filesystem>

#include "models/batch/names.h"
#include "models/form/form_document.h"

namespace kestra::fill {

namespace {

namespace fs = std::filesystem;

// A header name longer than this names no field; the rest is not kept.
constexpr size_t MaxHeaderNameBytes = 1024;
// The most bytes of UTF-8 one character of a field takes.
constexpr size_t MaxUtf8Bytes = 4;

std::string quotedValue(const std::string& s) {
    return "\"" + s + "\"";
}

// The record's own message when it has too many or too few values: the
// delimiter named, and another one suggested where it would fit.
std::string countProblem(const CsvRecord& r, const FillPlan& p) {
    const size_t want = p.columns.columns;
    std::string text = p.csvName + " line " + std::to_string(r.line) + ": " +
                       std::to_string(r.count) + " values (separated by " +
                       delimiterName(p.delimiter) + "), " +
                       (p.columns.byName ? "the header has " + std::to_string(want) + " columns"
                                         : "the master has " + std::to_string(want) + " fields");
    // A record with n delimiters has n + 1 values: where 5 are wanted, one holding 4 of another
    // delimiter would fit with that one. The first that fits is suggested.
    for (size_t d = 0; d < CsvDelimiters.size(); ++d) {
        if (CsvDelimiters[d] == p.delimiter || r.delimiters[d] + 1 != want) continue;
        text += "; with --delimiter " + delimiterName(CsvDelimiters[d]) + " it has " +
                std::to_string(want);
        break;
    }
    return text;
}

// The delimiter that gives the first record of `data` the master's field
// count (or, with a header, a field's name).
char recognisedDelimiter(const BatchMaster& master, DataFile& data, bool header) {
    const size_t fields = master.fields.size();
    const auto namesField = [&master](const std::string& name) {
        return std::any_of(master.names.begin(), master.names.end(),
                           [&](const std::string& n) { return namesMatch(n, name); });
    };
    // A header may name fewer columns than the master has fields, so with one a single matching
    // name is enough; otherwise the count must be exact.
    return recogniseDelimiter(data.start(), [&](const auto& values) {
        return values.size() == fields ||
               (header && std::any_of(values.begin(), values.end(), namesField));
    });
}

}  // namespace

// The plan keeps a pointer to `master`, which must outlive it, and `o.files` must hold both the
// master and the data file. The data is left open past the header, so a pass over the records
// begins with startRecords.
FillPlan planFill(const BatchMaster& master, DataFile& data, const Options& o) {
    FillPlan p;
    p.master = &master;
    p.header = o.header;
    p.stem = fs::path(o.files[0]).stem().string();
    p.csvName = o.files[1];
    p.cut = o.truncate;
    p.shard = o.shard;
    const size_t fields = master.fields.size();
    p.delimiter = o.delimiter ? *o.delimiter : recognisedDelimiter(master, data, o.header);
    // A header has at most a column for each field and the name column.
    data.open(p.delimiter, CsvLimits{fields + 2, MaxHeaderNameBytes});
    CsvRecord header;
    const bool hasHeader = o.header && data.next(header);
    if (hasHeader && header.count > fields + 1)
        throw InputError(p.csvName + " line " + std::to_string(header.line) + ": the header has " +
                         std::to_string(header.count) + " columns (separated by " +
                         delimiterName(p.delimiter) + "), the master has " +
                         std::to_string(fields) + " fields");
    try {
        p.columns =
            planColumns(master, hasHeader ? &header.values : nullptr, o.nameColumn.value_or(""));
    } catch (const PlanError& e) {
        throw InputError(e.what());
    }
    // From here on this says whether a header was really read, not whether one was asked for: data
    // with no records has none to skip.
    p.header = hasHeader;
    // With a longest field of 10 characters the limit is 4 * 11 = 44 bytes: a value stopped there
    // still has at least 11 characters, one too many.
    int longest = 0;
    for (const FormField& f : master.fields) longest = std::max(longest, f.length);
    // A value longer than this is longer than any field in any encoding;
    // it is kept only up to here.
    p.limits = CsvLimits{p.columns.columns, MaxUtf8Bytes * static_cast<size_t>(longest + 1)};
    return p;
}

// One document per thread, reused for each record: a caller must be done with the copy before the
// next record is filled on the same thread.
FormDocument& workersCopy() {
    thread_local FormDocument copy;
    return copy;
}

std::vector<std::string> fillFrom(const NumberedRecord& item, const FillPlan& p, FormDocument& copy,
                                  size_t& cut) {
    const CsvRecord& r = item.record;
    // A wrong count is refused before anything is filled in, so `copy` and `cut` keep what they
    // held; callers start `cut` at 0.
    if (r.count != p.columns.columns) return {countProblem(r, p)};
    const RecordFill fill = fillRecord(*p.master, p.columns, r.values, p.cut, copy, r.longValues);
    cut = fill.cutValues;
    std::vector<std::string> problems;
    for (const FieldRefusal& refusal : fill.refused)
        problems.push_back(p.csvName + " line " + std::to_string(r.valueLines[refusal.column]) +
                           ", field " + std::to_string(refusal.field + 1) + " " +
                           quotedValue(p.master->names[refusal.field]) + ": " + refusal.reason);
    return problems;
}

std::string nameFrom(const NumberedRecord& item, const FillPlan& p, size_t total) {
    const int column = p.columns.nameColumn;
    const std::string* value =
        column >= 0 && static_cast<size_t>(column) < item.record.values.size()
            ? &item.record.values[static_cast<size_t>(column)]
            : nullptr;
    // A null value stands for a plan without a name column, so a record that lacks its name value
    // must not reach copyBaseName as null.
    if (column >= 0 && value == nullptr) return {};
    return copyBaseName(p.stem, value, item.number, total);
}

// The first character goes in the lowest byte: "AB" becomes 0x4241, and an empty name 0. The cast
// through uint8_t keeps a byte above 0x7F from being sign-extended over its neighbours.
uint64_t packName(const std::string& name) {
    uint64_t packed = 0;
    for (size_t i = 0; i < name.size() && i < dosname::MaxBaseLength; ++i)
        packed |= uint64_t{static_cast<uint8_t>(name[i])} << (8 * i);
    return packed;
}

// Takes the lowest byte first, undoing packName, and stops once only zero bytes are left; 0 gives
// an empty name.
std::string unpackName(uint64_t packed) {
    std::string name;
    for (; packed != 0; packed >>= 8) name += static_cast<char>(packed & 0xFF);
    return name;
}

std::vector<std::string> checkedFill(const NumberedRecord& item, const FillPlan& p,
                                     FormDocument& copy, size_t& cut, std::string& name) {
    std::vector<std::string> problems = fillFrom(item, p, copy, cut);
    if (p.columns.nameColumn < 0 || !problems.empty()) return problems;
    // The total is known only when the data has been read to its end, so 0 is passed here.
    name = nameFrom(item, p, 0);
    if (name.empty()) {
        problems.push_back(
            p.csvName + " line " + std::to_string(item.record.line) + ": the value " +
            quotedValue(item.record.values[static_cast<size_t>(p.columns.nameColumn)]) +
            " gives no file name");
    }
    return problems;
}

// Records of other shards are counted too, so numbers are those of the whole file: shard index 1
// of 3 takes records 2, 5 and 8, with ordinals 0, 1 and 2. The total is complete only once this
// has returned false.
bool ShardReader::next(NumberedRecord& item) {
    while (data_.next(item.record)) {
        if (!plan_.shard.owns(++total_)) continue;
        item.number = total_;
        item.ordinal = own_++;
        return true;
    }
    return false;
}

// The header is read and dropped before a ShardReader starts, so that record 1 is the first one of
// data.
void startRecords(DataFile& data, const FillPlan& p) {
    data.open(p.delimiter, p.limits);
    CsvRecord header;
    if (p.header) data.next(header);
}

Checked checkRecords(DataFile& data, const FillPlan& p, size_t jobs, bool keepNames,
                     Problems& problems) {
    struct Result {
        std::vector<std::string> problems;
        size_t cut = 0;
        uint64_t name = 0;
        int64_t line = 0;
    };
    Checked checked;
    startRecords(data, p);
    ShardReader reader(data, p);
    // The first and last steps use `reader`, `checked` and `problems` without a lock, so each must
    // run one call at a time; the middle one touches only its item, its result and its thread's
    // copy.
    orderedWork<NumberedRecord, Result>(
        jobs, [&](NumberedRecord& item) { return reader.next(item); },
        [&](NumberedRecord& item) {
            Result r;
            std::string name;
            r.problems = checkedFill(item, p, workersCopy(), r.cut, name);
            r.line = item.record.line;
            r.name = packName(name);
            return r;
        },
        [&](Result& r) {
            for (std::string& problem : r.problems) problems.add(std::move(problem));
            checked.cutValues += r.cut;
            // A refused record still adds its entry, with name 0, so there is one for each record
            // taken.
            if (keepNames) checked.names.emplace_back(r.name, r.line);
            return true;
        });
    checked.total = reader.total();
    checked.own = reader.own();
    return checked;
}

// Counts with the same reader as the other passes, so its totals can be compared with theirs to
// notice changed data. No value is checked, and the names and cut values stay empty.
Checked countRecords(DataFile& data, const FillPlan& p) {
    startRecords(data, p);
    ShardReader reader(data, p);
    NumberedRecord item;
    while (reader.next(item)) {
    }
    Checked counted;
    counted.total = reader.total();
    counted.own = reader.own();
    return counted;
}

}  // namespace kestra::fill
