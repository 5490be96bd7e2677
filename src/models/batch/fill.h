// Filling in a master from data: the master and its fields under the names
// a CSV header gives them, which column of a record fills which field, a
// UTF-8 value made into the code page 437 text of a field, and a record's
// values typed into their fields by the editor's own fill-in rules
// (form/editing.h), so that a copy filled here is the copy the editor makes
// when the same values are typed into the same master.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "models/form/fields.h"
#include "models/form/form_document.h"
#include "models/form/form_file.h"

namespace kestra {

// A master form that cannot be filled in; the text says why.
struct MasterError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct BatchMaster {
    FormDocument doc;  // as loaded
    std::vector<FormField> fields;
    // The name of each field in a CSV header, UTF-8: its label; else, for
    // a field of a table, the heading above it numbered by its line of the
    // table ("Qty 2", see fieldNames); else "Field N" (N from 1 in field
    // order). A name that is taken already gets " (2)", " (3)" ..., so
    // every name is unique as namesMatch compares them.
    std::vector<std::string> names;
};

// The names of `fields` of `doc` as BatchMaster::names has them. A field
// without a label takes the heading above its columns: going up from the
// row above it, rows that are blank or rulings within its columns are
// passed, and so is a field of the same columns without a label (an
// earlier line of the same table); the first row with master text within
// its columns gives the heading, the group of words (apart from others by
// two blanks or more) that reaches into its columns. Anything else in its
// columns (a field of another shape, a labelled field) ends the search: the
// field has no heading. The heading is numbered by the field's line: 1 for
// the line just below it, 2 for the next field of the same columns, ...
std::vector<std::string> fieldNames(const FormDocument& doc, const std::vector<FormField>& fields);

// Why a form file cannot be read, as the command's messages say it (in
// lower case, after a file name).
std::string formDamageReason(FormDamage damage);

// A master from the bytes of its file. `fileName` is the file's name,
// whose extension must be ".FM_" (in any case): the program keeps masters
// under it and filled copies under ".FMS". Throws MasterError for a file
// that is no form file, a filled form, and a master without fields.
BatchMaster masterFromFile(std::span<const uint8_t> bytes, const std::string& fileName);

// Whether a CSV header name names a field name: the same after blanks
// around them and the colons and full stops that end them are dropped,
// letters compared without case ("INVOICE NO" names "Invoice No.").
bool namesMatch(std::string_view a, std::string_view b);

// A value as its field will hold it.
struct FieldValue {
    std::string text;     // code page 437, as many characters as typed
    std::string problem;  // why the value cannot be filled in; empty when it can
    bool cut = false;     // shortened to the field (allowed by the caller)
};

// A CSV layout (a header, a name column) that does not fit the master;
// the text says why.
struct PlanError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Which column of a record fills which field, and which column names the
// copies.
struct ColumnPlan {
    size_t columns = 0;            // the values each record has
    bool byName = false;           // columns matched to fields by the header's names
    std::vector<int> fieldColumn;  // per field: its column, or -1 (the field stays empty)
    int nameColumn = -1;           // the column the copies are named from, or -1
};

// The plan for records with `header` (nullptr: none; the records give the
// fields' values in field order). A header whose names name fields fills
// those fields from their columns in any order (a column that names no
// field is refused, unless it is the name column); a header that names no
// field at all is skipped and its columns go in field order (there must be
// as many as fields). `nameColumn` names the copies' column: empty for
// none, a number from 1, or (with a header) a header name. Throws PlanError.
ColumnPlan planColumns(const BatchMaster& master, const std::vector<std::string>* header,
                       std::string_view nameColumn);

// Why the value of one field of a record cannot be filled in.
struct FieldRefusal {
    size_t field = 0;   // index into BatchMaster::fields
    size_t column = 0;  // the record's value it comes from
    std::string reason;
};

// What filling in one record gave.
struct RecordFill {
    // The record has not ColumnPlan::columns values: nothing was typed.
    bool wrongCount = false;
    // The fields whose values were refused, in field order (the first is
    // the first refused field).
    std::vector<FieldRefusal> refused;
    size_t cutValues = 0;  // values shortened to their fields (as `cut` allows)
    bool filled() const { return !wrongCount && refused.empty(); }
};

// Makes `copy` the master filled in with one record: `copy` becomes the
// master's document, and each field's value (its column of `values`) is
// made its text (fieldValue) and typed in (typeIntoField). `longValues`,
// when given, holds for each value its length in characters where only
// its start is in `values` (a reader that keeps a bounded part of each
// value), else 0; such a value is too long for any field, and is cut to
// its field with `cut`. The copy is the filled copy when filled() is true.
RecordFill fillRecord(const BatchMaster& master, const ColumnPlan& plan,
                      std::span<const std::string> values, bool cut, FormDocument& copy,
                      std::span<const size_t> longValues = {});

// Makes a UTF-8 value into the code page 437 text of `field`. A problem is
// an encoding that is not UTF-8, characters code page 437 does not have
// (each named), a line end or a control character, an underscore or the
// double-width filler "∙" (a field holds both as its own: an empty
// position, the right half of a double-width character), and a value
// longer than the field, unless `cut` allows shortening it.
FieldValue fieldValue(std::string_view utf8, const FormField& field, bool cut);

// Types `text` (from fieldValue) into `field` of `doc` from its first
// position, one key after another as the fill-in editor types them.
// Returns why a key was not typed (the editor would refuse it with its
// error tone, or take it for a key of its own), or "" when every key was.
std::string typeIntoField(FormDocument& doc, const FormField& field, std::string_view text);

}  // namespace kestra
