// --out: the copies saved as .FMS files in a directory. Their names are
// checked before the first is written (given twice, or taken in the
// directory without --force); each copy is written under a hidden name and
// all are put in place together at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/fill_records.h"
#include "app/fill_report.h"
#include "platform/dos/dos.h"

namespace kestra::fill {

// Names given twice, each after the first named with the line that has it
// first.
void findSameNames(const Checked& checked, const std::string& csvName, Problems& problems);

// The saving of a fill: the copies' names, and the directory they go in.
class SavedCopies {
  public:
    // Throws InputError when `dirName` is no directory.
    SavedCopies(const std::string& dirName, const FillPlan& p, const Checked& checked);

    // The base name of the shard's copy `k`.
    std::string baseName(size_t k) const;
    std::string fileName(size_t k) const { return baseName(k) + CopyExtension; }
    const std::string* existing(size_t k) const { return dir_.find(fileName(k)); }

    // The copies that exist already: a problem without --force, and with
    // it where they cannot be replaced.
    void checkExisting(bool force, Problems& problems) const;
    // Writes copy `k` under its hidden name (a replaced copy keeps the
    // permissions of the one it replaces).
    void stage(size_t k, const std::vector<uint8_t>& bytes);
    // Puts every copy in place. Throws CopyDirectory::CommitError.
    void commit();

  private:
    std::string dirName_;
    const FillPlan& plan_;
    const Checked& checked_;
    CopyDirectory dir_;
};

// The second pass of --out: each record filled in again and staged, then
// every copy put in place. Returns one of FillExit.
int saveCopies(DataFile& data, SavedCopies& saved, const FillRun& run);

}  // namespace kestra::fill
