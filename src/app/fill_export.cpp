/*
 * Lists a master's fields as a table, or turns forms filled in from it back into CSV. For an
 * export, the command line is first resolved to a list of form names, either the paths given or
 * the matches found in one directory. Each form is then decoded and its layout compared with the
 * master's, and the text of its fields becomes one CSV record. Bad input found by the classes here
 * surfaces as an InputError, while a form that decodes badly or differs from the master comes back
 * as a reason text that the export collects.
 */
#include "app/fill_export.h"

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/fill_command.h"
#include "app/fill_inputs.h"
#include "app/fill_report.h"
#include "models/batch/csv.h"
#include "models/batch/fill.h"
#include "models/form/form_file.h"
#include "platform/dos/dos.h"
#include "platform/terminal/cp437.h"

namespace kestra::fill {

namespace {

namespace fs = std::filesystem;

// The filled forms --export reads, one at a time: the files named, or
// every ".FMS" of the one directory named.
class FilledForms {
  public:
    // Directory mode needs exactly two arguments, the master and a directory. With more than two,
    // each name after the master is taken as a file. dos_ is set in directory mode only, and the
    // other methods use it to tell the two modes apart.
    explicit FilledForms(const Options& o) {
        if (o.files.size() == 2 && isHostDirectory(o.files[1])) {
            dir_ = o.files[1];
            dos_.emplace(driveOn(o.files[1]));
            FindState state;
            std::string name;
            try {
                for (int code =
                         dos_->findFirst(std::string(DriveRoot) + "*" + CopyExtension, state, name);
                     code == 0; code = dos_->findNext(state, name))
                    names_.push_back(name);
            } catch (const DosError& e) {
                throw InputError(o.files[1] + ": " + e.what());
            }
            return;
        }
        names_.assign(o.files.begin() + 1, o.files.end());
    }
    size_t size() const { return names_.size(); }
    // Names found by the search are bare, so the host directory is put in front for messages;
    // names from the command line are shown as typed.
    std::string path(size_t i) const {
        return dos_ ? (fs::path(dir_) / names_[i]).string() : names_[i];
    }
    // Asks for one byte more than a form may have, so that formValues can tell a file that is too
    // long from one exactly at the limit.
    std::vector<uint8_t> bytes(size_t i) const {
        if (!dos_) return readNamedFile(names_[i], MaxFormFileBytes + 1);
        try {
            return dos_->readFile(DriveRoot + names_[i], MaxFormFileBytes + 1);
        } catch (const DosError& e) {
            throw InputError(path(i) + ": " + e.what());
        }
    }

  private:
    std::string dir_;
    std::optional<DosFileSystem> dos_;
    std::vector<std::string> names_;
};

// The four-iterator std::equal also compares the lengths of the lists, so a missing or extra field
// counts as a difference.
bool sameFields(const std::vector<FormField>& a, const std::vector<FormField>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.row == y.row && x.col == y.col && x.length == y.length;
    });
}

// The values of a filled form of the master, or why it is none.
std::string formValues(const BatchMaster& m, const std::vector<uint8_t>& bytes,
                       std::vector<std::string>& values, const std::string& masterName) {
    FormDocument doc;
    // The length is tested before decoding, so a file cut off at the read limit is never decoded
    // as if it were whole.
    const FormDamage damage =
        bytes.size() > MaxFormFileBytes ? FormDamage::TooLong : decodeForm(doc, bytes);
    if (damage != FormDamage::None) return formDamageReason(damage);
    const std::vector<FormField> fields = formFields(doc);
    if (doc.width != m.doc.width || !sameFields(fields, m.fields))
        return "not filled in from " + masterName + " (its fields differ)";
    // Reached only when the layout matches, so the values come out in the master's field order,
    // under the right headers. On a refusal, values keeps what it held before.
    values.clear();
    for (const FormField& f : fields) values.push_back(cp437ToUtf8(fieldText(doc, f)));
    return "";
}

}  // namespace

int listFields(const Options& o, std::ostream& out) {
    const BatchMaster m = loadMaster(o.files[0]);
    out << "Field  Row  Col  Len  Label\n";
    for (size_t i = 0; i < m.fields.size(); ++i) {
        const FormField& f = m.fields[i];
        // A width set with setw holds for one output only, so it is repeated for every number.
        out << std::setw(5) << i + 1 << std::setw(5) << f.row << std::setw(5) << f.col
            << std::setw(5) << f.length << "  " << m.names[i] << "\n";
    }
    return FillExit::Done;
}

// The forms are read twice: once to check them all, so that nothing is
// written when one is refused, and once to write their records as they
// come, so that memory does not grow with their number.
int exportData(const Options& o, std::ostream& out, std::ostream& err) {
    const BatchMaster m = loadMaster(o.files[0]);
    const FilledForms forms(o);
    // Takes its list by value, so the master's names and the values read stay unchanged.
    const auto safe = [&o](std::vector<std::string> values) {
        if (!o.raw)
            for (std::string& v : values) v = spreadsheetSafe(v);
        return values;
    };
    Problems problems;
    std::vector<std::string> values;
    for (size_t i = 0; i < forms.size(); ++i) {
        // This pass wants only the reason; the values are overwritten by the next form.
        const std::string why = formValues(m, forms.bytes(i), values, o.files[0]);
        if (!why.empty()) problems.add(forms.path(i) + ": " + why);
    }
    if (problems.any()) {
        problems.report(err, NothingWritten);
        return FillExit::BadInput;
    }
    out << csvRecordText(safe(m.names));
    for (size_t i = 0; i < forms.size(); ++i) {
        // Checked again because a file can change between the two passes.
        const std::string why = formValues(m, forms.bytes(i), values, o.files[0]);
        if (!why.empty()) {
            err << Program << ": " << forms.path(i) << ": " << why << "; the export stops here\n";
            // The header and perhaps some records are already out by now, so the status is
            // Incomplete, not BadInput.
            return FillExit::Incomplete;
        }
        out << csvRecordText(safe(values));
    }
    return FillExit::Done;
}

}  // namespace kestra::fill
