// The forms directory a server shows.
#include "serve/forms_directory.h"

#include <sys/stat.h>

#include <algorithm>

#include "models/batch/copies.h"
#include "models/batch/names.h"
#include "models/form/form_file.h"
#include "models/print/printer_definition.h"
#include "models/print/settings_file.h"
#include "platform/dos/dos.h"

namespace kestra {

namespace {

namespace fs = std::filesystem;

constexpr char DriveLetter = 'C';
constexpr const char* DriveRoot = "C:\\";
constexpr int NotFound = 404, NotAForm = 422, HostFailure = 500;
// Names taken meanwhile by another program before a save gives up.
constexpr int SaveAttempts = 1000;

// Maps the directory as the root of drive C, so a listed name is opened as "C:\" plus the name.
// Each call builds a file system of its own.
DosFileSystem driveOn(const fs::path& dir) {
    DriveMap drives;
    drives.map(DriveLetter, dir);
    return DosFileSystem(drives, DriveRoot);
}

std::string extensionOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot);
}

// Runs a DOS search to its end and sorts the names, which the paging in list relies on. The loop
// stops at the first nonzero code: the two "no more" codes are a normal end, even with nothing
// found, and another code is a failure of the host.
std::vector<std::string> search(const DosFileSystem& dos, const std::string& pattern) {
    std::vector<std::string> names;
    FindState state;
    std::string name;
    int code = 0;
    try {
        for (code = dos.findFirst(DriveRoot + pattern, state, name); code == 0;
             code = dos.findNext(state, name))
            names.push_back(name);
    } catch (const DosError& e) {
        throw FormsError(HostFailure, std::string("the forms directory: ") + e.what());
    }
    if (code != ErrorCodes::NoFileFirst && code != ErrorCodes::NoMoreFiles)
        throw FormsError(HostFailure, "the forms directory cannot be listed (error " +
                                          std::to_string(code) + ")");
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint8_t> readListed(const fs::path& dir, const std::string& name) {
    try {
        // Asks for one byte more than the longest form file, so a caller can tell a file at the
        // limit from one beyond it.
        return driveOn(dir).readFile(DriveRoot + name, MaxFormFileBytes + 1);
    } catch (const DosError& e) {
        // A file can vanish between its listing and this read, which is answered as 404. Other DOS
        // errors count as the host's.
        throw FormsError(e.code == ErrorCodes::FileNotFound ? NotFound : HostFailure,
                         name + ": " + e.what());
    }
}

// The number of a copy's name when the numbering of `masterBase` gives
// exactly that name, else 0.
size_t numberOf(const std::string& copyName, const std::string& masterBase) {
    // The four characters cut off are the copy extension with its dot; the names come from a
    // search for that extension.
    const std::string base = copyName.substr(0, copyName.size() - 4);
    const size_t digits = base.find_last_not_of("0123456789") + 1;
    // A base without trailing digits has no number. The limit of nine digits keeps stoul within
    // range.
    if (digits >= base.size() || base.size() - digits > 9) return 0;
    const size_t n = std::stoul(base.substr(digits));
    // Making the name again from the number rejects lookalikes. For INVOICE, INVO0012 gives 12 and
    // is rebuilt identically, while INVO12 also reads as 12 but is rebuilt as INVO0012, so it
    // gives 0.
    return n > 0 && copyBaseName(masterBase, nullptr, n, n) == base ? n : 0;
}

}  // namespace

FormsDirectory::FormsDirectory(const fs::path& dir) : dir_(dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw FormsError(HostFailure, dir.string() + ": no directory");
    // The resolved path is what listed compares link targets with, so it must be free of links
    // itself.
    canonical_ = fs::canonical(dir, ec);
    if (ec) throw FormsError(HostFailure, dir.string() + ": " + ec.message());
}

FormsListing FormsDirectory::list(const std::string& copiesAfter, size_t maxCopies) const {
    const DosFileSystem dos = driveOn(dir_);
    FormsListing l;
    for (const std::string& n : search(dos, std::string("*") + MasterExtension))
        if (listed(n, MasterExtension)) l.masters.push_back(n);
    for (const std::string& n : search(dos, std::string("*") + CopyExtension)) {
        // The name comparison comes first, so copies of earlier pages cost no look at the file.
        if (n <= copiesAfter || !listed(n, CopyExtension)) continue;
        // The page is full and one more copy qualifies, so the flag is set without listing it.
        // With `maxCopies` 0, the first copy found sets the flag.
        if (l.copies.size() == maxCopies) {
            l.moreCopies = true;
            break;
        }
        l.copies.push_back(n);
    }
    return l;
}

std::optional<std::string> FormsDirectory::listed(const std::string& name,
                                                  const char* extension) const {
    const std::string upper = dosname::upper(name);
    // "*" and "?" are search patterns to DOS and could match some other file, so a name holding
    // one is refused. The extension must match whole, dot included.
    if (!dosname::fits83(upper) || upper.find_first_of("*?") != std::string::npos ||
        extensionOf(upper) != extension)
        return std::nullopt;
    fs::path host;
    try {
        host = driveOn(dir_).toHost(DriveRoot + upper);
    } catch (const DosError&) {
        return std::nullopt;
    }
    struct stat st {};
    // lstat looks at a link itself, where stat would already have followed it. For an accepted
    // link, `st` is then overwritten with the target's data, so the test for an ordinary file
    // below covers both cases.
    if (::lstat(host.c_str(), &st) != 0) return std::nullopt;
    if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        const fs::path target = fs::canonical(host, ec);
        if (ec || target.parent_path() != canonical_ || ::stat(target.c_str(), &st) != 0)
            return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    return upper;
}

BatchMaster FormsDirectory::master(const std::string& listedName) const {
    const std::vector<uint8_t> bytes = readListed(dir_, listedName);
    if (bytes.size() > MaxFormFileBytes)
        throw FormsError(NotAForm, listedName + ": not a form file (too long)");
    try {
        return masterFromFile(bytes, listedName);
    } catch (const MasterError& e) {
        throw FormsError(NotAForm, listedName + ": " + e.what());
    }
}

FormDocument FormsDirectory::copy(const std::string& listedName) const {
    const std::vector<uint8_t> bytes = readListed(dir_, listedName);
    FormDocument doc;
    // A file beyond the limit is reported as damaged without being decoded.
    const FormDamage damage =
        bytes.size() > MaxFormFileBytes ? FormDamage::TooLong : decodeForm(doc, bytes);
    if (damage != FormDamage::None)
        throw FormsError(NotAForm, listedName + ": " + formDamageReason(damage));
    return doc;
}

std::string FormsDirectory::saveCopy(const std::string& masterName, FormDocument& copy) {
    const std::string base = masterName.substr(0, masterName.find('.'));
    DosFileSystem dos = driveOn(dir_);
    const std::vector<uint8_t> bytes = copyFileBytes(copy);
    for (int attempt = 0; attempt < SaveAttempts; ++attempt) {
        size_t number = 0;
        {
            // The lock covers the choice of a number, including the first scan, so two requests
            // cannot both start the numbering of one master. The file is written after the lock is
            // released.
            std::lock_guard lock(numbersMutex_);
            auto it = nextNumber_.find(base);
            if (it == nextNumber_.end()) {
                // The first copy of this master since the start: after the
                // highest number the directory holds.
                size_t highest = 0;
                // If the search throws, nothing has been stored for this master, and the next save
                // scans again.
                for (const std::string& n : search(dos, std::string("*") + CopyExtension))
                    highest = std::max(highest, numberOf(n, base));
                // Gaps are not filled: with INVO0001 and INVO0007 present the next number is 8.
                it = nextNumber_.emplace(base, highest + 1).first;
            }
            // The number is used up here, whatever becomes of the write. A failed write leaves a
            // gap, and no later save in this run gets the same number.
            number = it->second++;
        }
        if (number > MaxNumberedCopies)
            throw FormsError(HostFailure, "no number is left for another copy of " + masterName);
        const std::string name = copyBaseName(base, nullptr, number, number) + CopyExtension;
        try {
            dos.writeNewFile(DriveRoot + name, bytes);
            return name;
        } catch (const DosError& e) {
            // Another program took the name after the scan; the next pass draws a fresh number.
            // Other errors end the save at once.
            if (e.code == ErrorCodes::FileAlreadyExists) continue;
            throw FormsError(HostFailure, name + ": " + e.what());
        }
    }
    throw FormsError(HostFailure, "every name tried for a copy of " + masterName + " was taken");
}

PrinterProfile FormsDirectory::printerProfile() const {
    DosFileSystem dos = driveOn(dir_);
    std::string padded;
    try {
        padded = readSettingsFile(dos, std::string(DriveRoot) + SettingsFileName);
    } catch (const DosError& e) {
        // Just a missing settings file means the plain printer. A definition that the settings
        // name but that is missing goes through the second try block and is a failure.
        if (e.code == ErrorCodes::FileNotFound) return plainPrinterProfile();
        throw FormsError(HostFailure, std::string(SettingsFileName) + ": " + e.what());
    }
    // The definition is read apart from the settings file so that each message can name the file
    // at fault.
    try {
        return readNamedDefinition(dos, DriveRoot, padded);
    } catch (const DosError& e) {
        throw FormsError(HostFailure, std::string(SettingsFileName) + " names " +
                                          definitionFileName(padded) + ", which cannot be read (" +
                                          e.what() + ")");
    } catch (const DamagedDefinition& e) {
        throw FormsError(HostFailure, definitionFileName(padded) +
                                          ": a damaged printer definition (" + e.what() + ")");
    }
}

}  // namespace kestra
