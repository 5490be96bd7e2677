/*
 * Reports name clashes and writes the copies of a fill into a directory. The names come from the
 * first pass, held in Checked; a copy's index k ties its name, its staged file and its final
 * target together. saveCopies fills the records in again, stages each result through SavedCopies
 * and commits only after the whole pass has succeeded. Failures become exit codes with messages,
 * except DataChanged, which passes through to the caller.
 */
#include "app/fill_save.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <utility>

#include "models/batch/copies.h"
#include "models/batch/names.h"
#include "models/form/form_file.h"

namespace kestra::fill {

namespace {

namespace fs = std::filesystem;

fs::path openDirectory(const std::string& dirName) {
    if (!isHostDirectory(dirName)) throw InputError(dirName + ": no such directory");
    return dirName;
}

// What is left when putting the copies in place failed: nothing written
// (exit BadInput), or copies that stay (exit Incomplete).
int commitFailed(const CopyDirectory::CommitError& e, std::ostream& err) {
    err << Program << ": " << e.what() << "\n";
    if (e.replaced == 0 && e.notRemoved == 0) {
        err << Program << ": " << NothingWritten << "\n";
        return FillExit::BadInput;
    }
    err << Program << ": ";
    if (e.notRemoved > 0) {
        err << e.notRemoved << " new copies could not be removed again";
    } else {
        err << "the new copies were removed again";
    }
    if (e.replaced > 0) err << "; the " << e.replaced << " copies replaced before it stay replaced";
    err << "\n";
    return FillExit::Incomplete;
}

}  // namespace

void findSameNames(const Checked& checked, const std::string& csvName, Problems& problems) {
    std::vector<std::pair<uint64_t, int64_t>> sorted = checked.names;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::pair<int64_t, std::string>> found;
    for (size_t i = 1; i < sorted.size(); ++i) {
        // A packed name of 0 is never reported as a duplicate.
        if (sorted[i].first == 0 || sorted[i].first != sorted[i - 1].first) continue;
        size_t first = i - 1;
        while (first > 0 && sorted[first - 1].first == sorted[i].first) --first;
        found.emplace_back(sorted[i].second, csvName + " line " + std::to_string(sorted[i].second) +
                                                 ": the name " + unpackName(sorted[i].first) +
                                                 CopyExtension + " is also that of line " +
                                                 std::to_string(sorted[first].second));
    }
    // Back into line order, since Problems lists only the first ones added and counts the rest.
    std::sort(found.begin(), found.end());
    for (auto& [line, text] : found) problems.add(std::move(text));
}

// The plan and the first pass's result are held by reference, so both must outlive this object.
SavedCopies::SavedCopies(const std::string& dirName, const FillPlan& p, const Checked& checked)
    : dirName_(dirName), plan_(p), checked_(checked), dir_(openDirectory(dirName)) {}

// With a name column, checked_.names must hold an entry for each k below own. Otherwise the number
// comes from the shard, but the total is that of the whole data.
std::string SavedCopies::baseName(size_t k) const {
    if (plan_.columns.nameColumn >= 0) return unpackName(checked_.names[k].first);
    return copyBaseName(plan_.stem, nullptr, plan_.shard.numberOf(k), checked_.total);
}

void SavedCopies::checkExisting(bool force, Problems& problems) const {
    for (size_t k = 0; k < checked_.own; ++k) {
        const std::string* found = existing(k);
        if (found == nullptr) continue;
        const std::string path = (fs::path(dirName_) / *found).string();
        const CopyDirectory::Entry entry = dir_.examine(*found);
        if (!force) {
            // Without force an existing file is a problem whatever its kind; the checks below
            // apply only to replacing.
            problems.add(path + " exists (--force replaces it)");
        } else if (!entry.ordinaryFile && !entry.link) {
            problems.add(path + " is not an ordinary file");
        } else if (entry.readOnly) {
            problems.add(path + " is read-only");
        }
    }
}

void SavedCopies::stage(size_t k, const std::vector<uint8_t>& bytes) {
    const std::string* found = existing(k);
    std::optional<unsigned> mode;
    if (found != nullptr) {
        const CopyDirectory::Entry entry = dir_.examine(*found);
        // A link or other special file passes on no mode.
        if (entry.ordinaryFile) mode = entry.mode;
    }
    dir_.stage(k, bytes, fileName(k), mode);
}

void SavedCopies::commit() {
    dir_.commit(checked_.own, [this](size_t k) {
        const std::string* found = existing(k);
        // An existing copy is replaced under the name the directory lookup returned.
        return found != nullptr ? CopyDirectory::Target{*found, true}
                                : CopyDirectory::Target{fileName(k), false};
    });
}

int saveCopies(DataFile& data, SavedCopies& saved, const FillRun& run) {
    Progress progress(run.err, run.env.progress, run.checked.own, "copies saved");
    size_t done = 0;
    try {
        madeInOrder<int>(
            data, run.plan, run.checked, run.jobs,
            [&](const NumberedRecord& item) {
                FormDocument& copy = workersCopy();
                size_t cut = 0;
                // This record filled in without problems in the first pass, so a problem now means
                // the data changed.
                if (!fillFrom(item, run.plan, copy, cut).empty())
                    throw DataChanged(run.plan.csvName);
                saved.stage(item.ordinal, copyFileBytes(copy));
                return 0;
            },
            [&](int&) {
                progress.step(++done);
                return true;
            });
        // Not reached if the pass threw, including when its record counts differ from the first
        // pass.
        saved.commit();
    } catch (const CopyDirectory::CommitError& e) {
        // Ends the progress line first, so the message starts on its own line.
        progress.end();
        return commitFailed(e, run.err);
    } catch (const DosError& e) {
        progress.end();
        run.err << Program << ": " << e.what() << "\n" << Program << ": " << NothingWritten << "\n";
        return FillExit::BadInput;
    }
    return FillExit::Done;
}

}  // namespace kestra::fill
