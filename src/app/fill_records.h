// The records of a fill: the plan made from the master and the data (the
// delimiter, the header, the columns, the limits), each record of the shard
// read with its number in the whole data, filled into a worker's copy of
// the master, and the first pass that checks them all before anything is
// made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/fill_command.h"
#include "app/fill_inputs.h"
#include "app/fill_options.h"
#include "app/fill_report.h"
#include "models/batch/csv.h"
#include "models/batch/fill.h"
#include "models/batch/ordered_work.h"

namespace kestra::fill {

// The data read between the two passes differs from what the first one
// read.
struct DataChanged : std::runtime_error {
    explicit DataChanged(const std::string& csv)
        : std::runtime_error(csv + ": changed while it was read") {}
};

inline constexpr const char* TooManyToNumber =
    "more records than eight digits can number: name them with --name";

// What a fill knows before it makes a copy.
struct FillPlan {
    const BatchMaster* master = nullptr;
    ColumnPlan columns;
    char delimiter = ',';
    bool header = false;
    CsvLimits limits;     // of the records after the header
    std::string stem;     // the master's base name
    std::string csvName;  // as the messages name the data
    bool cut = false;
    Shard shard;
};

// The plan of a fill with data: the delimiter (given or recognised), the
// header, the columns and the limits of the records.
FillPlan planFill(const BatchMaster& master, DataFile& data, const Options& o);

// A record of the shard: its number in the whole data (from 1, after the
// header), its place among the shard's records (from 0), its values.
struct NumberedRecord {
    size_t number = 0;
    size_t ordinal = 0;
    CsvRecord record;
};

// A worker's copy of the master, filled in anew for each record (a fresh
// document for each would cost more than the filling in).
FormDocument& workersCopy();

// The record filled into `copy`, with the messages of its problems (none
// when it is filled in); `cut` is set to the values it cut.
std::vector<std::string> fillFrom(const NumberedRecord& item, const FillPlan& p, FormDocument& copy,
                                  size_t& cut);
// The copy's base name from its record ("" when its value gives none).
std::string nameFrom(const NumberedRecord& item, const FillPlan& p, size_t total);
// The record filled into `copy` and, where the copies are named from a
// column, its copy's base name (`name`): the messages of its problems.
std::vector<std::string> checkedFill(const NumberedRecord& item, const FillPlan& p,
                                     FormDocument& copy, size_t& cut, std::string& name);

// A base name of up to eight characters in one number, for a list of a
// million names that costs eight bytes a name.
uint64_t packName(const std::string& name);
std::string unpackName(uint64_t packed);

// What the first pass found.
struct Checked {
    size_t total = 0;  // records in the whole data
    size_t own = 0;    // records of this shard
    size_t cutValues = 0;
    // With --out and --name: each copy's packed name and its record's
    // line, in the shard's order.
    std::vector<std::pair<uint64_t, int64_t>> names;
};

// Reads the shard's records one after another, counting every record.
class ShardReader {
  public:
    ShardReader(DataFile& data, const FillPlan& p) : data_(data), plan_(p) {}
    bool next(NumberedRecord& item);
    size_t total() const { return total_; }
    size_t own() const { return own_; }

  private:
    DataFile& data_;
    const FillPlan& plan_;
    size_t total_ = 0, own_ = 0;
};

// Positions the data after its header, with the records' limits.
void startRecords(DataFile& data, const FillPlan& p);

// The first pass: every record of the shard filled in (on `jobs` cores),
// its problems listed, the copies' names taken where they are saved.
Checked checkRecords(DataFile& data, const FillPlan& p, size_t jobs, bool keepNames,
                     Problems& problems);
// The counts of the shard's records, read without filling them in: for the
// progress line of a run that reads its data once.
Checked countRecords(DataFile& data, const FillPlan& p);

// What every output of a fill takes.
struct FillRun {
    const Options& o;
    const FillPlan& plan;
    const Checked& checked;
    size_t jobs;
    std::ostream& err;
    const FillEnvironment& env;
};

// The second pass over the shard's records: each made into a result on
// `jobs` cores and taken in record order. Throws DataChanged when the data
// gives other records than the first pass found.
template <class Result>
bool madeInOrder(DataFile& data, const FillPlan& p, const Checked& checked, size_t jobs,
                 const std::function<Result(const NumberedRecord&)>& make,
                 const std::function<bool(Result&)>& take) {
    startRecords(data, p);
    ShardReader reader(data, p);
    bool all = true;
    orderedWork<NumberedRecord, Result>(
        jobs, [&](NumberedRecord& item) { return reader.next(item); },
        [&](NumberedRecord& item) { return make(item); }, [&](Result& r) { return all = take(r); });
    if (all && (reader.own() != checked.own || reader.total() != checked.total))
        throw DataChanged(p.csvName);
    return all;
}

}  // namespace kestra::fill
