// The forms directory a server shows: its masters (".FM_") and filled
// copies (".FMS") as the program's file list lists them (8.3 names of
// ordinary files, shown in capitals), each opened only under a name of
// that listing, and new copies saved beside them under the names
// kestra-fill gives copies, never in place of a file.
//
// Every operation goes through the DOS layer with a drive of its own, so
// requests on many threads share nothing but the numbering of new copies.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "models/batch/fill.h"
#include "models/form/form_document.h"
#include "models/print/printer_profile.h"

namespace kestra {

inline constexpr const char* MasterExtension = ".FM_";
inline constexpr const char* CopyExtension = ".FMS";

// A request the directory cannot serve; `status` is the HTTP status that
// says why (404 no such file, 422 a file that is no form, 500 the host).
struct FormsError : std::runtime_error {
    int status;
    FormsError(int s, const std::string& why) : std::runtime_error(why), status(s) {}
};

struct FormsListing {
    std::vector<std::string> masters;  // in name order
    std::vector<std::string> copies;   // in name order, from the one asked for
    bool moreCopies = false;           // copies beyond the last one listed
};

class FormsDirectory {
  public:
    // Throws FormsError when `dir` is no directory.
    explicit FormsDirectory(const std::filesystem::path& dir);

    // The directory, as an absolute path without links.
    const std::filesystem::path& path() const { return canonical_; }

    // The masters, and at most `maxCopies` copies whose names come after
    // `copiesAfter` ("" from the first).
    FormsListing list(const std::string& copiesAfter, size_t maxCopies) const;

    // The name as the listing has it when `name` (in any case) is an
    // ordinary file of the directory with that extension, fitting 8.3;
    // nothing otherwise. A link is followed only to a file in the
    // directory itself.
    std::optional<std::string> listed(const std::string& name, const char* extension) const;

    // A master of the listing, read and checked. Throws FormsError.
    BatchMaster master(const std::string& listedName) const;
    // A filled copy of the listing. Throws FormsError.
    FormDocument copy(const std::string& listedName) const;

    // Saves `copy` as a new ".FMS" file numbered after the master
    // `masterName` (INVOICE.FM_: INVO0001.FMS, INVO0002.FMS, ...), the
    // first number after those the directory holds, never replacing a file
    // (a name taken meanwhile moves on to the next). Returns the name.
    // Throws FormsError.
    std::string saveCopy(const std::string& masterName, FormDocument& copy);

    // The printer KS.INI in the directory names (PLAIN without a KS.INI,
    // as the program starts then). Throws FormsError when KS.INI names a
    // definition that cannot be read.
    PrinterProfile printerProfile() const;

  private:
    std::filesystem::path dir_;
    std::filesystem::path canonical_;
    std::mutex numbersMutex_;
    std::map<std::string, size_t> nextNumber_;  // per master base name
};

}  // namespace kestra
