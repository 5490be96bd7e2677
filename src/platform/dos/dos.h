// DOS drives and files on a Linux host.
//
// The program addresses every file by a DOS path: a drive letter, ":", and a
// "\"-separated directory path in upper case ("C:\HOME\ANN\FORMS\FORM1.FMS"),
// or a name relative to the current directory of the start-up drive
// ("KS.INI"). A DriveMap gives each drive letter a host directory; this layer
// turns DOS paths into host paths (names matched case-insensitively, exact
// match first), lists directories through the 8.3 filter with DOS wildcards,
// and maps every host failure onto the program's error codes, which it
// throws as DosError. Nothing above this layer calls the operating system
// for files.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestra {

// The mark that ends a DOS text file (the program's settings and printer
// definitions); what follows it is not read.
inline constexpr uint8_t DosEndOfFile = 0x1A;

// The program's error codes (the operating-system failures mapped onto them).
namespace ErrorCodes {
inline constexpr int NoFileFirst = 2;   // a search found nothing at all
inline constexpr int NoMoreFiles = 18;  // a search found no further file
inline constexpr int OutOfMemory = 7;
inline constexpr int PrinterTimeout = 24;
inline constexpr int DeviceFault = 25;
inline constexpr int OutOfPaper = 27;
inline constexpr int FileNotFound = 53;
inline constexpr int BadFileName = 64;
inline constexpr int DeviceUnavailable = 68;  // no such drive
inline constexpr int PermissionDenied = 70;   // in particular a write-protected disk
inline constexpr int DiskNotReady = 71;
inline constexpr int PathNotFound = 76;
// Host failures the program does not act on by code, kept distinct so the
// error handler can name them.
inline constexpr int DiskFull = 61;
inline constexpr int DeviceIoError = 57;
inline constexpr int FileAlreadyOpen = 55;
inline constexpr int FileAlreadyExists = 58;  // the new name of a rename is taken
inline constexpr int TooManyFiles = 67;       // EMFILE, ENFILE
inline constexpr int RenameAcrossDisks = 74;  // a rename between two drives
inline constexpr int PathFileAccess = 75;     // a directory or device where a file was meant
inline constexpr int HostError = 51;          // any other host failure
}  // namespace ErrorCodes

// A failed DOS-level operation. `code` is one of ErrorCodes; `detail` is a
// short host-side explanation, empty when the failure has none (never shown
// in place of the program's own messages; the printer error shows a
// printer port's detail beside its notice).
struct DosError : std::runtime_error {
    int code;
    std::string detail;
    explicit DosError(int c, const std::string& why = {})
        : std::runtime_error(why.empty() ? "DOS error " + std::to_string(c) : why),
          code(c),
          detail(why) {}
};

enum class DriveState { Normal, ReadOnly, NotReady };

struct DriveMapping {
    std::filesystem::path hostRoot;  // empty for a not-ready drive
    DriveState state = DriveState::Normal;
};

// Drive letter (upper case) to host directory.
class DriveMap {
  public:
    void map(char letter, std::filesystem::path hostRoot, DriveState state = DriveState::Normal);
    void mapNotReady(char letter);
    const DriveMapping* find(char letter) const;  // nullptr for an unmapped letter
    bool empty() const { return drives_.empty(); }
    // `kestra` itself: drive C is the host root.
    static DriveMap hostDefault();

  private:
    std::map<char, DriveMapping> drives_;
};

// Injected failures for tests: the operation kinds that can be made to fail.
// Create: making or truncating a file for writing (writeFile, and the new
// file of writeFileAtomic). Write: writing a whole file's bytes (one per
// writeFile / writeFileAtomic; the failure comes after part of the data is
// written). Link: giving a file another name (each step of writeFileAtomic
// that names the new file or keeps the old one under a hidden name). Rename:
// rename, and each rename of writeFileAtomic. Remove: remove. Open: opening
// a file for reading (readFile, fileSize, probe). Read: reading a file's
// bytes (readFile).
enum class DosOp { Create, Write, Rename, Remove, Open, Read, Link };
struct FaultPlan {
    DosOp op = DosOp::Write;
    int afterCount = 0;  // fail the (afterCount + 1)-th operation of that kind
    int code = ErrorCodes::DiskFull;
    // Instead of failing, the process stops itself there (SIGSTOP), for tests
    // that kill it at that point; resumed, it goes on as if nothing happened.
    bool stop = false;
};

// One open search (find-first / find-next). Names are returned upper-cased,
// 8.3 only, ordinary files only, in name order.
struct FindState {
    std::vector<std::string> names;
    size_t next = 0;
};

// The directory a program is started in: its DOS form (hostToDos, empty
// when no drive holds it) and the host directory that form stands for (the
// drive's root joined with the directories below it, links resolved).
struct StartupDirectory {
    std::string dos;
    std::filesystem::path host;
};

class DosFileSystem {
  public:
    // `startupDir` is the DOS directory the program starts in, e.g. "C:\FORMS"
    // or "C:\"; it must lie on a mapped drive.
    DosFileSystem(DriveMap drives, std::string startupDir);
    // Started in the host directory `startup.host`: the start-up directory
    // is that directory. A path inside it is found from there, without
    // looking through its parents for their names (a directory such as /tmp
    // may hold thousands), and so stays in that directory even where a
    // parent's name matches another entry ignoring case, or where a parent
    // may be passed but not listed. Should the directory be gone, a path
    // is resolved from the drive's root as any other.
    DosFileSystem(DriveMap drives, const StartupDirectory& startup);

    // The drive current at start-up, as 0 for A, 1 for B and so on.
    int currentDriveNumber() const;
    // The current directory of a drive (letter), at most 64 characters,
    // without the drive and the leading "\" ("" for the root).
    std::string currentDirectory(char drive) const;

    // DOS path to host path. A relative name is taken in the current directory
    // of the start-up drive; "A:NAME" in the current directory of drive A
    // (its root). Existing components are matched case-insensitively (an exact
    // match first); a missing last component keeps the upper-case name typed.
    // Throws DosError 68 (unmapped drive), 71 (not ready), 76 (missing
    // directory), 64 (a name that cannot exist).
    std::filesystem::path toHost(const std::string& dosPath) const;

    // Whole-file operations; each throws DosError on failure.
    // 53 when missing. At most `maxBytes` are read, and every reader says how
    // many it can use: a file from outside may be of any size, and a reader
    // of small files stops at its limit, so a huge file costs no memory.
    std::vector<uint8_t> readFile(const std::string& dosPath, size_t maxBytes) const;
    uint64_t fileSize(const std::string& dosPath) const;
    // False for a missing file, a missing directory or a name that cannot
    // exist; throws for the rest (68, 71, ...).
    bool exists(const std::string& dosPath) const;
    // Opens for reading and closes again: 53 for a missing file in an existing
    // directory, 76 for a missing directory, 71 for a drive that is not ready.
    void probe(const std::string& dosPath) const;
    // Creates or overwrites in place, writing all bytes (not atomic). A link
    // in the file's place is not written through (75); a read-only file is
    // refused (70).
    void writeFile(const std::string& dosPath, const std::vector<uint8_t>& bytes);
    // Replaces the file `dosPath` with `bytes` in one step: the new file is
    // written unnamed in the same directory, flushed, and then takes the name,
    // so the name holds the old file or the whole new one at every moment.
    // The name itself is replaced: a link in its place is replaced by the new
    // file and never written through. The new file keeps the old one's mode
    // and, where the host allows, its owner and group. A file whose mode
    // has no write bit is read-only, as a DOS file with the read-only
    // attribute: it is never replaced, and the write fails with 70, also for
    // a user the host would let write anything.
    //
    // With `backupDosPath` (a name in the same directory) and an existing
    // file, the old file becomes the backup by a rename inside the same
    // sequence, replacing an older backup (which is itself refused with 70
    // when read-only); nothing is copied, whatever the old file's size.
    //
    // On any failure the file and the backup are as they were and no name of
    // this layer's making is left. The short-lived names it uses are hidden
    // (never an 8.3 name); any left by a process that was killed are removed
    // the next time a file in that directory is written this way.
    void writeFileAtomic(const std::string& dosPath, const std::vector<uint8_t>& bytes,
                         const std::string& backupDosPath = {});
    // Creates the file `dosPath` with `bytes` only when no file of that name
    // exists (58 when one does): the new file is written unnamed (or under a
    // hidden name), flushed, and then given the name without replacing
    // anything, so the name never holds part of the bytes.
    void writeNewFile(const std::string& dosPath, const std::vector<uint8_t>& bytes);
    void remove(const std::string& dosPath);  // 53 when missing
    void rename(const std::string& fromDosPath, const std::string& toDosPath);

    // Directory search. `pattern` is a DOS path whose last component holds the
    // wildcards ("C:\FORMS\*.FM?"). Returns 0 and the first name, or 2 when
    // nothing matches, or another error code (76, 71, 68 ...).
    int findFirst(const std::string& pattern, FindState& state, std::string& name) const;
    // Returns 0 and the next name, or 18 when no further file exists.
    int findNext(FindState& state, std::string& name) const;

    // Test hook: make an operation kind fail once after a number of successes,
    // counted from this call.
    void injectFault(FaultPlan plan) {
        fault_ = plan;
        opCounts_.clear();
    }
    void clearFault() { fault_.reset(); }
    // Test hook: work as on a file system without hard links (FAT): the new
    // file of writeFileAtomic is written under a hidden name, and the backup
    // is made by renames alone.
    void withoutHardLinks() { hardLinks_ = false; }

  private:
    const DriveMapping& drive(char letter) const;    // throws 68 / 71
    void checkWritable(char letter) const;           // throws 70 for a read-only drive
    void maybeFail(DosOp op) const;                  // throws the injected failure when it is due
    std::optional<int> takeFault(DosOp op) const;    // the injected code when it is due
    char driveOf(const std::string& dosPath) const;  // the drive letter a path names
    // The host path of a DOS path split into drive and components from the
    // root; `lastIsFile` lets the last component be missing (a new file).
    std::filesystem::path resolve(char letter, const std::vector<std::string>& components,
                                  bool lastIsFile) const;
    // Splits a DOS path into its drive and its components from the root.
    std::vector<std::string> split(const std::string& dosPath, char& letter) const;
    void writeAll(int fd, const std::vector<uint8_t>& bytes, const std::filesystem::path& host);
    // The steps of writeFileAtomic (dos.cpp describes them).
    struct ReplacedFile;
    struct StagedFile;
    ReplacedFile examineReplaced(const std::filesystem::path& host) const;
    StagedFile stage(const std::filesystem::path& dir, const std::vector<uint8_t>& bytes,
                     const ReplacedFile& old);
    std::filesystem::path hiddenName(const std::filesystem::path& dir);
    void placeStaged(StagedFile& staged, const std::filesystem::path& target, bool targetTaken);
    // Writes `bytes` as the new file `target` (whose name is free) without
    // ever replacing a name that appears meanwhile.
    void createStaged(const std::filesystem::path& target, const std::vector<uint8_t>& bytes);
    std::filesystem::path linkHidden(const std::filesystem::path& from);
    void renameStep(const std::filesystem::path& from, const std::filesystem::path& to);
    void replaceKeepingBackup(StagedFile& staged, const std::filesystem::path& target,
                              const std::filesystem::path& backup, bool backupExists);
    void replaceKeepingBackupByRenames(StagedFile& staged, const std::filesystem::path& target,
                                       const std::filesystem::path& backup, bool backupExists);
    // A hidden name left in a directory by a process of this machine that
    // has ended.
    bool isStaleName(const char* name) const;
    void removeStaleNames(const std::filesystem::path& dir) const;

    // How many of `components` (of drive `letter`) name the start-up
    // directory, found at startupHost_: all of its own, or 0 when they do
    // not begin with it (or it is gone).
    size_t startupPrefix(char letter, const std::vector<std::string>& components) const;

    DriveMap drives_;
    char startupDrive_ = 'C';
    std::string startupDir_;  // without drive and leading "\"
    // The start-up directory's host directory and its DOS components, when
    // the program was started in a host directory.
    std::filesystem::path startupHost_;
    std::vector<std::string> startupComponents_;
    // Reads are const operations but still count towards an injected fault.
    mutable std::optional<FaultPlan> fault_;
    mutable std::map<DosOp, int> opCounts_;
    bool hardLinks_ = true;       // false: the host cannot link (see withoutHardLinks)
    unsigned hiddenCounter_ = 0;  // numbers the hidden names this object makes
    std::string hostTag_;         // this machine's name, part of every hidden name
};

// Pure helpers, exposed for tests.
namespace dosname {
// The longest base name and extension of an 8.3 name.
inline constexpr size_t MaxBaseLength = 8;
inline constexpr size_t MaxExtensionLength = 3;
// True for a name that fits 8.3: base 1 to 8 characters, extension 0 to 3,
// one dot at most, no blanks or characters illegal in DOS names.
bool fits83(const std::string& name);
// DOS wildcard match of an (upper-case) 8.3 name against a pattern:
// "*" any run, "?" one character, or none at the end of the base or extension.
bool matches(const std::string& pattern, const std::string& name);
// Upper-cases ASCII letters.
std::string upper(std::string s);
// True for a character a DOS file name may not contain.
bool illegalChar(unsigned char c);
}  // namespace dosname

// A file installed with the program, outside the user's DOS drives (the
// installed help file): at most `maxBytes` of it, and nothing when it is
// missing or cannot be read (a directory, a FIFO, no permission).
std::vector<uint8_t> readInstalledFile(const std::filesystem::path& host, size_t maxBytes);

// A file named on a command line, outside the drive map: at most
// `maxBytes` of it. Throws DosError whose detail is the host's reason alone
// ("No such file or directory", "Permission denied", "Is a directory").
std::vector<uint8_t> readHostFile(const std::filesystem::path& host, size_t maxBytes);
// True when `host` names a directory (following links).
bool isHostDirectory(const std::filesystem::path& host);

// An ordinary file named on a command line, read from the start as a
// stream of blocks, as many times as the reader starts again: a file of
// any size costs one block of memory. Throws DosError whose detail is the
// host's reason alone, as readHostFile.
class HostFileStream {
  public:
    explicit HostFileStream(const std::filesystem::path& host);
    ~HostFileStream();
    HostFileStream(const HostFileStream&) = delete;
    HostFileStream& operator=(const HostFileStream&) = delete;
    // Up to `size` bytes into `buffer`; 0 at the end.
    size_t read(char* buffer, size_t size);
    // Back to the first byte.
    void rewind();

  private:
    int fd_ = -1;
};

// A directory a batch makes many files in at once, for the cost of its
// files alone:
//   - the directory is read once, when it is opened: the 8.3 names in it
//     (looked up in a hash table by their capitals), and the hidden names
//     that ended processes of this machine left in it, which are removed;
//   - each file is written under a hidden name of its own, created with
//     O_CREAT|O_EXCL|O_NOFOLLOW in the directory itself (never through a
//     link planted at that name), and not flushed one by one;
//   - commit() makes them all durable with one sync of the file system,
//     then gives each its name (a new name without replacing anything that
//     appeared meanwhile, a replaced one in one rename that replaces the
//     entry itself, never what a link there points to), then syncs the
//     directory. A crash leaves whole files under their names and hidden
//     names that the next batch removes, never part of a file.
// Every file written and not committed is removed again: on every error
// and when the object goes.
class CopyDirectory {
  public:
    // Throws DosError.
    explicit CopyDirectory(const std::filesystem::path& dir);
    ~CopyDirectory();
    CopyDirectory(const CopyDirectory&) = delete;
    CopyDirectory& operator=(const CopyDirectory&) = delete;

    // The host name of the entry whose name in capitals is `upperName`
    // (an 8.3 name), or nullptr.
    const std::string* find(const std::string& upperName) const;
    // What stands under an entry's host name now.
    struct Entry {
        bool ordinaryFile = false;  // else a link, a directory, a device ...
        bool link = false;
        bool readOnly = false;  // an ordinary file without write permission
        unsigned mode = 0;      // its permission bits
    };
    Entry examine(const std::string& hostName) const;

    // Writes the bytes of file `index` (from 0) under its hidden name, with
    // the permission bits `mode` where given (else as a new file gets
    // them). `name` is the file's name, for the message. May be called from
    // several threads at once for different files. Throws DosError.
    void stage(size_t index, const std::vector<uint8_t>& bytes, const std::string& name,
               std::optional<unsigned> mode = std::nullopt);

    // The name file `index` takes, and whether it replaces the entry of
    // that name found when the directory was read.
    struct Target {
        std::string hostName;
        bool replaces = false;
    };
    // Gives files 0 to count - 1 (all staged) their names as above: first
    // every new name, then every replaced one. Throws CommitError; the files
    // not named by then are removed, and so are the new names given when a
    // later step fails, so only the replaced names before the failure stay.
    void commit(size_t count, const std::function<Target(size_t)>& targetOf);
    struct CommitError : DosError {
        CommitError(const DosError& e, size_t replacedBefore, size_t newLeft)
            : DosError(e), replaced(replacedBefore), notRemoved(newLeft) {}
        size_t replaced;    // files that replaced their entries before the failure
        size_t notRemoved;  // files under new names that could not be removed again
    };

  private:
    std::string hiddenName(size_t index) const;
    void removeStaged();

    int dirFd_ = -1;
    std::filesystem::path dir_;
    std::unordered_map<std::string, std::string> names_;  // capitals -> host name
    std::string hiddenStem_, suffix_;  // a hidden name is stem, the file's index, suffix
    std::atomic<size_t> staged_{0};    // files staged are below this index
    bool committed_ = false;
};

// The error code for a host errno; `missingCode` is the code for ENOENT,
// which depends on what was missing (a file 53, a directory 76).
int dosErrorCode(int hostErrno, int missingCode = ErrorCodes::FileNotFound);

// The DOS form of a host directory through the drive map (the drive whose
// root holds it, the deepest root first): with C mapped to "/",
// "/home/ann/forms" -> "C:\HOME\ANN\FORMS". Empty when no drive holds it.
std::string hostToDos(const DriveMap& drives, const std::filesystem::path& hostDir);

// The directory a program is started in (StartupDirectory) for the host
// directory `hostDir`.
StartupDirectory startupDirectoryOf(const DriveMap& drives, const std::filesystem::path& hostDir);

}  // namespace kestra
