// Filling in a master from data: the master and its fields under the names
// a CSV header gives them, a UTF-8 value made into the code page 437 text
// of a field, and the value typed into its field by the editor's own
// fill-in rules (form/editing.h), so that a copy filled here is the copy
// the editor makes when the same values are typed into the same master.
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
    // The name of each field in a CSV header, UTF-8: its label, or "Field
    // N" (N from 1 in field order) where it has none; a name that is taken
    // already gets " (2)", " (3)" ..., so every name is unique as
    // namesMatch compares them.
    std::vector<std::string> names;
};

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
