// Writing the open form to a recovery file.
#include "shell/recovery.h"

#include "form/cells.h"
#include "form/editing.h"
#include "form/form_file.h"
#include "form/grid.h"

namespace kestra {

namespace {

constexpr int MaxBaseName = 8;
constexpr char RecoveryMark = '~';
constexpr const char* UnnamedForm = "NEWFORM";
// Enough tries for every number a seven-character tail can hold.
constexpr int MaxTries = 9999999;

// The form as a file would hold it: highlights (tab stops shown on the
// tab-setting screen, an area being highlighted) taken back down and the
// grid tool's markers removed, the row lengths counted anew.
FormDocument storableCopy(const FormDocument& doc) {
    FormDocument copy = doc;
    removeGridMarkers(copy);
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= FormMaxColumns; ++col)
            copy.style(row, col) = storableStyle(copy.style(row, col));
    copy.recomputeRowLengths();
    return copy;
}

}  // namespace

std::string recoveryFileName(const std::string& baseName, const std::string& extension, int n) {
    const std::string base = baseName.empty() ? UnnamedForm : baseName;
    const std::string number = n == 0 ? "" : std::to_string(n);
    const size_t room = MaxBaseName - 1;  // after the mark
    if (number.size() > room) return {};
    return RecoveryMark + base.substr(0, room - number.size()) + number + extension;
}

std::optional<std::string> saveOpenFormForRecovery(Program& p) {
    if (!p.formOpen || !p.doc.modified) return std::nullopt;
    const std::vector<uint8_t> bytes = encodeForm(storableCopy(p.doc));
    const std::string extension = p.formMode == FormMode::FillIn ? ".FMS" : ".FM_";
    for (int n = 0; n <= MaxTries; ++n) {
        const std::string name = recoveryFileName(p.doc.baseName, extension, n);
        if (name.empty()) break;
        const std::string path = p.paths.file(name);
        try {
            p.dos.writeNewFile(path, bytes);
            return path;
        } catch (const DosError& e) {
            if (e.code != ErrorCodes::FileAlreadyExists) return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string recoveryNotice(const Program& p, const std::string& dosPath) {
    std::string where = dosPath;
    try {
        where = p.dos.toHost(dosPath).string();
    } catch (const DosError&) {
        // The DOS path names it well enough.
    }
    return "kestra: the open form had unsaved changes; they are kept in " + where;
}

}  // namespace kestra
