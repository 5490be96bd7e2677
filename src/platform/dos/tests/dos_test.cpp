// DOS drives and files over a temporary host tree: name mapping, the 8.3
// filter and wildcards, directory search, error codes, atomic writes (modes,
// links, read-only files, the backup by rename, what a killed process
// leaves) and injected faults.
#include "platform/dos/dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <random>

namespace kestra {
namespace {

namespace fs = std::filesystem;

// A read limit far above any file these tests make.
constexpr size_t AnySize = 1 << 20;

// Copies through iterators, so NUL bytes inside `s` are kept. A literal with an embedded NUL still
// needs the string constructor that takes a length, or it is cut before it gets here.
std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// A fresh host tree per test: drive C is `root`, the program starts in
// C:\FORMS (host "forms", lower case on purpose), drive A is a second
// directory, B has no disk, D is write-protected.
class DosTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and a random number together make the directory name, so test processes
        // running side by side in the same temporary directory do not share a tree.
        std::random_device rd;
        base = fs::temp_directory_path() /
               ("kestra-dos-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        root = base / "c";
        fs::create_directories(root / "forms");
        fs::create_directories(base / "a");
        fs::create_directories(base / "d");
        DriveMap map;
        map.map('C', root);
        map.map('A', base / "a");
        map.mapNotReady('B');
        map.map('D', base / "d", DriveState::ReadOnly);
        // Built last, from the finished map. The start directory is given in DOS spelling, while
        // the host directory made above is "forms", so each test that uses a bare file name also
        // relies on the lookup that ignores case.
        dos = std::make_unique<DosFileSystem>(map, "C:\\FORMS");
    }
    void TearDown() override {
        // The error code overload keeps a failed clean-up from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(base, ec);
    }

    // Writes with the host's own calls, past the code under test, so injected faults do not count
    // it. An existing file is truncated and rewritten in place: it keeps its inode and mode, and a
    // link at `p` would be followed.
    void put(const fs::path& p, const std::string& content) {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file. Tests that
    // care whether a name exists therefore check hostNames() or fs::exists() as well.
    std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Lists every entry, including hidden names, links and directories, so comparing the whole
    // list also proves that no temporary name was left. The sort is by byte value and puts upper
    // case first: "KS.INI" comes before "notes.txt".
    std::vector<std::string> hostNames(const fs::path& dir) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Turns a thrown DosError into its code and a normal return into 0, so one comparison covers
    // success and failure. Only DosError is caught; another exception passes through and fails the
    // test.
    template <typename F>
    int codeOf(F&& f) {
        try {
            f();
        } catch (const DosError& e) {
            return e.code;
        }
        return 0;
    }

    // `base` holds the whole tree and is what TearDown removes; `root` is its subdirectory "c",
    // the root of drive C.
    fs::path base, root;
    // A pointer because the drive map it is built from exists only once SetUp has made the
    // directories.
    std::unique_ptr<DosFileSystem> dos;
};

// At most eight characters, then optionally one dot and one to three more. "A." fails for its
// empty extension and ".PROFILE" for its empty base. Lower case passes, since case is settled
// elsewhere. The last row has the form of the hidden names a save uses, which therefore cannot be
// DOS names.
TEST(DosName, Fits83) {
    struct Case {
        const char* name;
        bool fits;
    } cases[] = {
        {"A.B", true},
        {"FORM1.FMS", true},
        {"ABCDEFGH.TXT", true},
        {"NOEXT", true},
        {"~C&I{A^O", true},
        {"lower.fms", true},
        {"ABCDEFGHI.TXT", false},
        {"A.TEXT", false},
        {"A B.TXT", false},
        {".PROFILE", false},
        {"A.B.C", false},
        {"A.", false},
        {"", false},
        {"A+B.TXT", false},
        {"A;B", false},
        {"A[1].TXT", false},
        {"\xC4RGER.TXT", false},
        {".~ks12.3.tmp", false},
    };
    for (const auto& c : cases) EXPECT_EQ(dosname::fits83(c.name), c.fits) << c.name;
}

// Base and extension are matched separately. A '?' facing the end of its part matches nothing, so
// "*.FM?" takes "A.FM" and "TEST?.*" takes "TEST.EXE". In the middle it uses up a character:
// "T?ST" against "TST" pairs '?' with 'S' and then 'S' with 'T', and fails. A pattern without a
// dot, such as "*", matches only names without an extension.
TEST(DosName, WildcardMatch) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "TEST.EXE", true},
        {"*.*", "NOEXT", true},
        {"*.FM?", "A.FM_", true},
        {"*.FM?", "A.FMS", true},
        {"*.FM?", "A.FM", true},
        {"*.FM?", "A.F", false},
        {"*.FM?", "A.FMSX", false},
        {"*.FM?", "A.TXT", false},
        {"*.FM?", "NOEXT", false},
        {"*.PRT", "EPSON.PRT", true},
        {"*.PRT", "EPSON.PRN", false},
        {"*", "NOEXT", true},
        {"*", "A.TXT", false},
        {"T?ST.*", "TEST.EXE", true},
        {"T?ST.*", "TST.EXE", false},
        {"TEST?.*", "TEST.EXE", true},
        {"TEST?.*", "TEST1.EXE", true},
        {"TEST?.*", "TEST12.EXE", false},
        {"*.fm?", "a.fms", true},
        {"A*.TXT", "B.TXT", false},
        {"*1.TXT", "FORM1.TXT", true},
        {"FORM1.FMS", "FORM1.FMS", true},
        {"FORM1.FMS", "FORM2.FMS", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dosname::matches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    }
}

// Bytes above 127 pass through unchanged: 0xE4 would be a letter in some code pages, but changing
// it would make the name differ from the one on the host.
TEST(DosName, UpperTouchesOnlyAsciiLetters) {
    EXPECT_EQ(dosname::upper("form1.fm_ ~{z}"), "FORM1.FM_ ~{Z}");
    EXPECT_EQ(dosname::upper("\xe4x"), "\xe4X");
}

// Several host errors share one DOS code: a read-only file system, a denied access and a forbidden
// operation all become 70, and a full disk and an exhausted quota both become DiskFull.
TEST(DosErrors, HostErrnoTable) {
    struct Case {
        int err;
        int code;
    } cases[] = {
        {ENOENT, 53},
        {ENOTDIR, 76},
        {EROFS, 70},
        {EACCES, 70},
        {EPERM, 70},
        {ENOMEDIUM, 71},
        {ENOMEM, 7},
        {ENOSPC, ErrorCodes::DiskFull},
        {EDQUOT, ErrorCodes::DiskFull},
        {EIO, ErrorCodes::DeviceIoError},
        {ENAMETOOLONG, 64},
        {EISDIR, ErrorCodes::PathFileAccess},
        {EXDEV, ErrorCodes::RenameAcrossDisks},
        {EMFILE, ErrorCodes::TooManyFiles},
        {EPROTO, ErrorCodes::HostError},
    };
    for (const auto& c : cases) EXPECT_EQ(dosErrorCode(c.err), c.code) << c.err;
    // The second argument replaces the result for ENOENT, which is 53 by default. A caller looking
    // up a directory passes PathNotFound and gets 76 for the same errno.
    EXPECT_EQ(dosErrorCode(ENOENT, ErrorCodes::PathNotFound), 76);
}

// Drives are numbered from 0 for A, so C is 2. A current directory is reported without drive
// letter or leading backslash, and is empty at a drive's root.
TEST_F(DosTest, StartupDriveAndDirectories) {
    EXPECT_EQ(dos->currentDriveNumber(), 2);
    EXPECT_EQ(dos->currentDirectory('C'), "FORMS");
    EXPECT_EQ(dos->currentDirectory('c'), "FORMS");
    EXPECT_EQ(dos->currentDirectory('A'), "");
    // The constructor refuses a start directory on an unmapped drive, and one that names no drive
    // at all, with the same code 68.
    EXPECT_EQ(codeOf([&] { DosFileSystem(DriveMap::hostDefault(), "Q:\\X"); }), 68);
    EXPECT_EQ(codeOf([&] { DosFileSystem(DriveMap::hostDefault(), "FORMS"); }), 68);
}

// toHost() gives a path whether or not the file exists. Existing parts come back in the host's
// spelling, so "DATA" becomes "Data", while a missing last part is put in upper case: "new.fm_"
// becomes "NEW.FM_". A path without a backslash after the drive starts at that drive's current
// directory.
TEST_F(DosTest, DosPathsToHostPaths) {
    put(root / "forms" / "form1.fms", "x");
    // Two files that differ only in case, which needs a case-sensitive host. Both match
    // "MIXED.TXT" when case is ignored, so the rows below show that the exact upper-case name
    // wins, even when asked for as "mixed.txt".
    put(root / "forms" / "Mixed.TXT", "mixed");
    put(root / "forms" / "MIXED.TXT", "exact");
    fs::create_directories(root / "Data");
    fs::create_directories(root / "My Long Folder");  // a host directory, not an 8.3 name
    struct Case {
        const char* dos;
        fs::path host;
    } cases[] = {
        {"C:\\FORMS\\FORM1.FMS", root / "forms" / "form1.fms"},
        {"c:\\Forms\\form1.fms", root / "forms" / "form1.fms"},
        {"C:\\FORMS\\MIXED.TXT", root / "forms" / "MIXED.TXT"},  // exact match first
        {"C:\\FORMS\\mixed.txt", root / "forms" / "MIXED.TXT"},
        {"KS.INI", root / "forms" / "KS.INI"},  // start-up directory
        {"C:KS.INI", root / "forms" / "KS.INI"},
        {"C:\\KS.INI", root / "KS.INI"},
        {"C:\\DATA\\new.fm_", root / "Data" / "NEW.FM_"},
        {"A:X.TXT", base / "a" / "X.TXT"},  // root of another drive
        {"A:\\X.TXT", base / "a" / "X.TXT"},
        {"C:\\", root},
        {"C:\\FORMS\\", root / "forms"},
        {"C:\\FORMS\\~C&I{A^O", root / "forms" / "~C&I{A^O"},
        {"C:\\MY LONG FOLDER\\A.FMS", root / "My Long Folder" / "A.FMS"},
    };
    for (const auto& c : cases) EXPECT_EQ(dos->toHost(c.dos), c.host) << c.dos;
}

// 76 means the directory part is missing, is empty or is a file; 68 that the drive letter is not
// mapped; 71 that the drive has no disk; 64 that the name itself is not allowed. "C:\NO DIR\X.TXT"
// gives 64 and not 76 because a name outside 8.3 is accepted only for a host directory that
// exists, like "My Long Folder" in the test above.
TEST_F(DosTest, PathsThatCannotBeMapped) {
    put(root / "forms" / "form1.fms", "x");
    struct Case {
        const char* dos;
        int code;
    } cases[] = {
        {"C:\\NODIR\\X.TXT", 76},
        {"C:\\FORMS\\FORM1.FMS\\X", 76},
        {"C:\\FORMS\\\\X", 76},
        {"Q:\\X.TXT", 68},
        {"1:X", 68},
        {"B:\\X.TXT", 71},
        {"C:\\FORMS\\..\\X.TXT", 64},
        {"C:\\FORMS\\.\\X.TXT", 64},
        {"..\\X.TXT", 64},
        {"C:\\FORMS\\A*B.TXT", 64},
        {"C:\\FORMS\\LONGNAMEX.TXT", 64},
        {"C:\\FORMS\\A.TOOLONG", 64},
        {"C:\\FORMS\\A/B", 64},
        {"C:\\FORMS\\A B.TXT", 64},
        {"C:\\NO DIR\\X.TXT", 64},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codeOf([&] { dos->toHost(c.dos); }), c.code) << c.dos;
    }
}

// The directory disappears after the map was made, so the drive's state has to be looked at when
// it is used. The result is 71, as for a drive without a disk, and not 76 for a missing path.
TEST_F(DosTest, DriveWhoseDirectoryIsGoneIsNotReady) {
    fs::remove_all(base / "a");
    EXPECT_EQ(codeOf([&] { dos->readFile("A:\\X.TXT", AnySize); }), 71);
}

TEST_F(DosTest, OperationErrorCodes) {
    put(root / "forms" / "old.fms", "old");
    put(base / "d" / "KEEP.TXT", "keep");
    // A directory whose name looks like a form's, so that file operations on it must tell the
    // kinds apart and answer 75 rather than 53.
    fs::create_directories(root / "forms" / "SUB.FMS");
    // Opening a FIFO for plain reading waits for a writer, so an operation that simply opened this
    // one would hang the test instead of returning 75.
    ASSERT_EQ(::mkfifo((root / "forms" / "PIPE.FMS").c_str(), 0600), 0);
    // The operations are held as functions and run only in the loop below. In the probe rows, 53
    // is the good answer: the directory is there and merely lacks the odd name, while 76, 71 and
    // 68 tell what is wrong with the directory or drive.
    struct Case {
        const char* what;
        std::function<void()> op;
        int code;
    } cases[] = {
        {"read missing", [&] { dos->readFile("C:\\FORMS\\NONE.FMS", AnySize); }, 53},
        {"read missing dir", [&] { dos->readFile("C:\\NONE\\A.FMS", AnySize); }, 76},
        {"read unmapped", [&] { dos->readFile("E:\\A.FMS", AnySize); }, 68},
        {"read not ready", [&] { dos->readFile("B:\\A.FMS", AnySize); }, 71},
        {"read directory", [&] { dos->readFile("C:\\FORMS\\SUB.FMS", AnySize); }, 75},
        {"read fifo", [&] { dos->readFile("C:\\FORMS\\PIPE.FMS", AnySize); }, 75},
        {"size missing", [&] { dos->fileSize("C:\\FORMS\\NONE.FMS"); }, 53},
        {"probe dir", [&] { dos->probe("C:\\FORMS\\~C&I{A^O"); }, 53},
        {"probe root", [&] { dos->probe("C:\\~C&I{A^O"); }, 53},
        {"probe drive", [&] { dos->probe("C:~C&I{A^O"); }, 53},
        {"probe missing dir", [&] { dos->probe("C:\\NONE\\~C&I{A^O"); }, 76},
        {"probe not ready", [&] { dos->probe("B:~C&I{A^O"); }, 71},
        {"probe unmapped", [&] { dos->probe("E:~C&I{A^O"); }, 68},
        {"write read-only", [&] { dos->writeFile("D:\\KEEP.TXT", bytesOf("x")); }, 70},
        {"atomic read-only", [&] { dos->writeFileAtomic("D:\\KEEP.TXT", bytesOf("x")); }, 70},
        {"remove read-only", [&] { dos->remove("D:\\KEEP.TXT"); }, 70},
        {"rename read-only", [&] { dos->rename("D:\\KEEP.TXT", "D:\\K.BAK"); }, 70},
        {"write not ready", [&] { dos->writeFile("B:\\X.TXT", bytesOf("x")); }, 71},
        {"write missing dir", [&] { dos->writeFile("C:\\NONE\\X.TXT", bytesOf("x")); }, 76},
        {"write fifo", [&] { dos->writeFile("C:\\FORMS\\PIPE.FMS", bytesOf("x")); }, 75},
        {"write directory", [&] { dos->writeFileAtomic("C:\\FORMS\\SUB.FMS", bytesOf("x")); }, 75},
        {"remove missing", [&] { dos->remove("C:\\FORMS\\NONE.FMS"); }, 53},
        {"remove directory", [&] { dos->remove("C:\\FORMS\\SUB.FMS"); }, 75},
        {"rename missing", [&] { dos->rename("C:\\FORMS\\NONE.FMS", "C:\\FORMS\\N.BAK"); }, 53},
        {"rename across", [&] { dos->rename("C:\\FORMS\\OLD.FMS", "A:\\OLD.FMS"); }, 74},
    };
    // Each row is expected to fail, so none changes the tree for the rows after it, and their
    // order does not matter. An operation that wrongly succeeds shows up as code 0.
    for (const auto& c : cases) EXPECT_EQ(codeOf(c.op), c.code) << c.what;
    // Nothing on the write-protected drive changed, and a read there works.
    EXPECT_EQ(hostNames(base / "d"), std::vector<std::string>{"KEEP.TXT"});
    EXPECT_EQ(dos->readFile("D:\\KEEP.TXT", AnySize), bytesOf("keep"));
    EXPECT_TRUE(fs::is_directory(root / "forms" / "SUB.FMS"));
}

TEST_F(DosTest, ReadSizeExistsAndProbeOfExistingFiles) {
    // The length 4 keeps the constructor from stopping at the NUL after 'a'. The NUL and the 0x1A,
    // which DOS text files use as an end mark, must both come back: contents are read as plain
    // bytes.
    put(root / "forms" / "form1.fms", std::string("a\0b\x1a", 4));
    EXPECT_EQ(dos->readFile("FORM1.FMS", AnySize), bytesOf(std::string("a\0b\x1a", 4)));
    EXPECT_EQ(dos->fileSize("C:\\FORMS\\FORM1.FMS"), 4u);
    EXPECT_NO_THROW(dos->probe("C:\\FORMS\\FORM1.FMS"));
    EXPECT_TRUE(dos->exists("C:\\FORMS\\FORM1.FMS"));
    // A missing file and a missing directory both simply do not exist, but a drive without a disk
    // throws 71, since nothing can be said about its files.
    EXPECT_FALSE(dos->exists("C:\\FORMS\\FORM2.FMS"));
    EXPECT_FALSE(dos->exists("C:\\NONE\\FORM1.FMS"));
    EXPECT_EQ(codeOf([&] { dos->exists("B:\\X"); }), 71);
}

TEST_F(DosTest, NewFilesTakeUpperCaseNamesUnlessAnotherCaseExists) {
    put(root / "forms" / "notes.txt", "old");
    dos->writeFile("C:\\FORMS\\NOTES.TXT", bytesOf("new"));
    dos->writeFileAtomic("C:\\FORMS\\fresh.fms", bytesOf("f"));
    dos->writeFile("KS.INI", bytesOf("k"));
    EXPECT_EQ(hostNames(root / "forms"),
              (std::vector<std::string>{"FRESH.FMS", "KS.INI", "notes.txt"}));
    EXPECT_EQ(get(root / "forms" / "notes.txt"), "new");
    // The atomic write puts a new entry in place of the old one, so it has to take over the host's
    // spelling "notes.txt". Using the DOS spelling instead would leave two files that DOS sees as
    // one.
    dos->writeFileAtomic("C:\\FORMS\\Notes.Txt", bytesOf("newer"));
    EXPECT_EQ(hostNames(root / "forms"),
              (std::vector<std::string>{"FRESH.FMS", "KS.INI", "notes.txt"}));
    EXPECT_EQ(get(root / "forms" / "notes.txt"), "newer");
}

// The old content must be cut off: without truncation, 95 of the 100 old bytes would remain behind
// the 5 new ones.
TEST_F(DosTest, WriteFileReplacesLongerContent) {
    put(root / "forms" / "A.FM@", std::string(100, 'x'));
    dos->writeFile("A.FM@", bytesOf("short"));
    EXPECT_EQ(get(root / "forms" / "A.FM@"), "short");
}

TEST_F(DosTest, AtomicWriteKeepsTheOldFilesModeAndOwner) {
    const fs::path target = root / "forms" / "FORM1.FM_";
    // Only a privileged user may give a file to someone else; anyone else's
    // files here are their own.
    const bool privileged = ::geteuid() == 0;
    const uid_t uid = privileged ? 4321 : ::geteuid();
    const gid_t gid = privileged ? 4322 : ::getegid();
    // A mode such as 0664 loses its group write bit under the common umask 022, so the new file
    // can only end up with it if the old mode is set explicitly.
    for (mode_t mode : {0600, 0640, 0664, 0604}) {
        put(target, "old");
        // For an unprivileged user this sets the ids the file already has, which is allowed, so
        // the test runs the same steps either way.
        ASSERT_EQ(::chown(target.c_str(), uid, gid), 0);
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        dos->writeFileAtomic("FORM1.FM_", bytesOf("new"));
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(st.st_uid, uid);
        EXPECT_EQ(st.st_gid, gid);
        EXPECT_EQ(get(target), "new");
    }
}

// The old file becomes the backup itself (the same inode, so nothing was
// copied), with hard links and, as on FAT, by renames alone.
TEST_F(DosTest, BackupIsTheOldFileRenamed) {
    // The first round uses the fixture's file system, the second a separate one told to do without
    // hard links. The expectations are the same, so both ways of saving must give the same result.
    for (bool hardLinks : {true, false}) {
        DriveMap map;
        map.map('C', root);
        DosFileSystem fat(map, "C:\\FORMS");
        if (!hardLinks) fat.withoutHardLinks();
        DosFileSystem& d = hardLinks ? *dos : fat;
        const fs::path target = root / "forms" / "FORM1.FM_";
        const fs::path backup = root / "forms" / "FORM1.BAK";
        // Starts each round with an empty directory; put() creates it again. The file systems were
        // built before this and must cope with their start directory being replaced.
        fs::remove_all(root / "forms");
        put(target, "old");
        ::chmod(target.c_str(), 0600);
        put(backup, "older");
        struct stat before {
        }, after{};
        ASSERT_EQ(::stat(target.c_str(), &before), 0);

        d.writeFileAtomic("FORM1.FM_", bytesOf("new"), "FORM1.BAK");
        EXPECT_EQ(get(target), "new") << hardLinks;
        EXPECT_EQ(get(backup), "old") << hardLinks;
        ASSERT_EQ(::stat(backup.c_str(), &after), 0);
        // A copy would have a new inode. Because the old file itself moves, its mode 0600 comes
        // along with it, whereas the new file has to be given that mode, which the next check
        // covers.
        EXPECT_EQ(after.st_ino, before.st_ino) << hardLinks;
        EXPECT_EQ(after.st_mode & 07777, 0600u) << hardLinks;
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, 0600u) << hardLinks;
        EXPECT_EQ(hostNames(root / "forms"), (std::vector<std::string>{"FORM1.BAK", "FORM1.FM_"}));

        // No older backup; and a new file has none at all.
        fs::remove(backup);
        // The second save makes the first save's content the backup: "newer" is the file and "new"
        // the backup.
        d.writeFileAtomic("FORM1.FM_", bytesOf("newer"), "FORM1.BAK");
        EXPECT_EQ(get(target), "newer") << hardLinks;
        EXPECT_EQ(get(backup), "new") << hardLinks;
        d.writeFileAtomic("FORM2.FM_", bytesOf("2"), "FORM2.BAK");
        EXPECT_EQ(hostNames(root / "forms"),
                  (std::vector<std::string>{"FORM1.BAK", "FORM1.FM_", "FORM2.FM_"}));
    }
}

// A save never writes through a link: the link itself is replaced, and
// what it points to stays as it was.
TEST_F(DosTest, AtomicWriteReplacesLinksNeverWhatTheyPointTo) {
    // Lies outside the forms directory, so that whatever a save wrote through a link would show up
    // here.
    const fs::path elsewhere = root / "elsewhere";
    const fs::path victim = elsewhere / "victim";
    const fs::path target = root / "forms" / "FORM1.FM_";
    const fs::path backup = root / "forms" / "FORM1.BAK";
    struct Case {
        const char* what;
        fs::path fileLink;    // where FORM1.FM_ points, or empty for a plain file
        fs::path backupLink;  // where FORM1.BAK points, or empty for none
        bool withBackup;
    } cases[] = {
        {"file is a link", victim, {}, false},
        {"file is a link, kept as the backup", victim, {}, true},
        {"backup is a link", {}, victim, true},
        {"both are links", victim, victim, true},
        {"file is a dangling link", elsewhere / "none", {}, false},
        {"file is a link to a directory", elsewhere, {}, true},
    };
    // Links and files are built afresh for each case, as a save turns a link at the target into a
    // plain file.
    for (const Case& c : cases) {
        fs::remove_all(root / "forms");
        fs::remove_all(elsewhere);
        put(victim, "victim");
        fs::create_directories(root / "forms");
        if (c.fileLink.empty()) {
            put(target, "old");
        } else {
            fs::create_symlink(c.fileLink, target);
        }
        if (!c.backupLink.empty()) fs::create_symlink(c.backupLink, backup);

        // An empty backup name asks for a save without a backup.
        dos->writeFileAtomic("FORM1.FM_", bytesOf("new"), c.withBackup ? "FORM1.BAK" : "");
        EXPECT_EQ(get(victim), "victim") << c.what;
        // Writing through the dangling link would have created this file. The list in the next
        // check likewise shows that nothing was created inside the directory a link points to.
        EXPECT_FALSE(fs::exists(elsewhere / "none")) << c.what;
        EXPECT_EQ(hostNames(elsewhere), std::vector<std::string>{"victim"}) << c.what;
        EXPECT_FALSE(fs::is_symlink(target)) << c.what;
        EXPECT_EQ(get(target), "new") << c.what;
        // Here the old file was a plain one, so it must have become the backup, even where a link
        // stood at the backup's name before.
        if (c.withBackup && c.fileLink.empty()) {
            EXPECT_FALSE(fs::is_symlink(backup)) << c.what;
            EXPECT_EQ(get(backup), "old") << c.what;
        }
        // The old entry, a link, is now the backup.
        if (c.withBackup && !c.fileLink.empty()) {
            // Compares the link's own text: the link was renamed as an entry, not followed and
            // copied.
            EXPECT_EQ(fs::read_symlink(backup), c.fileLink) << c.what;
        }
    }
    // The plain write refuses a link in its place.
    fs::remove(target);
    fs::create_symlink(victim, target);
    // writeFile() writes into the file under its own name instead of swapping the entry, so a link
    // there would lead it to the victim. It refuses with PathFileAccess.
    EXPECT_EQ(codeOf([&] { dos->writeFile("FORM1.FM_", bytesOf("x")); }),
              ErrorCodes::PathFileAccess);
    EXPECT_EQ(get(victim), "victim");
}

// A file without a write bit is read-only as on DOS, for every user: it is
// not replaced, and neither is a read-only backup.
TEST_F(DosTest, ReadOnlyFilesAreNeverReplaced) {
    const fs::path target = root / "forms" / "FORM1.FM_";
    const fs::path backup = root / "forms" / "FORM1.BAK";
    struct Case {
        const char* what;
        mode_t fileMode, backupMode;
        std::function<void()> write;
    } cases[] = {
        {"file 0444", 0444, 0644, [&] { dos->writeFileAtomic("FORM1.FM_", bytesOf("new")); }},
        {"file 0400, with backup", 0400, 0644,
         [&] { dos->writeFileAtomic("FORM1.FM_", bytesOf("new"), "FORM1.BAK"); }},
        {"backup 0444", 0644, 0444,
         [&] { dos->writeFileAtomic("FORM1.FM_", bytesOf("new"), "FORM1.BAK"); }},
        {"plain write over 0444", 0444, 0644, [&] { dos->writeFile("FORM1.FM_", bytesOf("new")); }},
    };
    // put() rewrites both files in place, so the modes are set back to 0644 at the end of each
    // round; otherwise an ordinary user could not open them for writing in the next one.
    for (const Case& c : cases) {
        put(target, "old");
        put(backup, "older");
        ::chmod(target.c_str(), c.fileMode);
        ::chmod(backup.c_str(), c.backupMode);
        // The host alone would not stop this: a rename needs write permission on the directory,
        // not on the file, and root passes the permission checks anyway. The refusal has to come
        // from looking at the mode bits.
        EXPECT_EQ(codeOf(c.write), ErrorCodes::PermissionDenied) << c.what;
        EXPECT_EQ(get(target), "old") << c.what;
        EXPECT_EQ(get(backup), "older") << c.what;
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(c.fileMode));
        EXPECT_EQ(hostNames(root / "forms"), (std::vector<std::string>{"FORM1.BAK", "FORM1.FM_"}));
        ::chmod(target.c_str(), 0644);
        ::chmod(backup.c_str(), 0644);
    }
}

TEST_F(DosTest, AtomicWriteFailureLeavesTargetAndBackupAndNoOtherName) {
    const fs::path target = root / "forms" / "FORM1.FM_";
    const fs::path backup = root / "forms" / "FORM1.BAK";
    struct Case {
        DosOp op;
        int code;
    } cases[] = {
        {DosOp::Create, 70},
        {DosOp::Write, ErrorCodes::DiskFull},
        {DosOp::Write, ErrorCodes::DeviceIoError},
        {DosOp::Link, ErrorCodes::DiskFull},
        {DosOp::Rename, 70},
    };
    const std::vector<uint8_t> big(100000, 'n');
    for (const auto& c : cases) {
        // `after` is the number of operations of this kind let through before the fault: 0 fails
        // the first, 2 the third. This walks the failure through the steps of one save.
        for (int after = 0; after < 3; ++after) {
            const std::string where = std::to_string(int(c.op)) + " after " + std::to_string(after);
            put(target, "old content");
            put(backup, "older");
            dos->injectFault({c.op, after, c.code});
            const int withBackup =
                codeOf([&] { dos->writeFileAtomic("FORM1.FM_", big, "FORM1.BAK"); });
            // The save used this kind of operation too few times to reach the fault and so
            // completed. It must then be a full success, with the old content in the backup.
            if (withBackup == 0) {
                EXPECT_EQ(get(backup), "old content") << where;
                continue;
            }
            EXPECT_EQ(withBackup, c.code) << where;
            EXPECT_EQ(get(target), "old content") << where;
            EXPECT_EQ(get(backup), "older") << where;
            // hostNames() lists hidden names too, so this also shows that the failed save removed
            // its temporary files.
            EXPECT_EQ(hostNames(root / "forms"),
                      (std::vector<std::string>{"FORM1.BAK", "FORM1.FM_"}))
                << where;
            // The variants without a backup are tried only with the first operation failing. They
            // expect the code without condition, so such a save must use every kind of operation
            // in the table at least once.
            if (after > 0) continue;
            dos->injectFault({c.op, 0, c.code});
            EXPECT_EQ(codeOf([&] { dos->writeFileAtomic("FORM1.FM_", big); }), c.code) << where;
            EXPECT_EQ(get(target), "old content") << where;
            // A new file that fails leaves nothing at all (its name is
            // linked in directly: no rename to fail).
            if (c.op == DosOp::Rename) continue;
            dos->injectFault({c.op, 0, c.code});
            // There is no old file here, so neither the name NEW.FM_ nor a hidden one may remain.
            EXPECT_EQ(codeOf([&] { dos->writeFileAtomic("NEW.FM_", big); }), c.code) << where;
            EXPECT_EQ(hostNames(root / "forms"),
                      (std::vector<std::string>{"FORM1.BAK", "FORM1.FM_"}))
                << where;
        }
    }
}

// A process stopped (and then killed) at each step of a save with backup:
// while it lives its hidden names stay; once it is gone the next write in
// that directory removes them; the file and the backup are always whole.
TEST_F(DosTest, HiddenNamesOfEndedProcessesGoAtTheNextWrite) {
    const fs::path forms = root / "forms";
    auto hidden = [&] {
        int n = 0;
        // rfind() with position 0 looks only at the start of the name, and the comparison adds 1
        // for a match and 0 otherwise.
        for (const std::string& name : hostNames(forms)) n += name.rfind(".~ks", 0) == 0;
        return n;
    };
    // Counts the stops that left hidden names. If it stayed 0, the checks in the loop would pass
    // without having tested any cleaning up.
    int stoppedWithNames = 0;
    for (DosOp op : {DosOp::Create, DosOp::Write, DosOp::Link, DosOp::Rename}) {
        for (int after = 0; after < 3; ++after) {
            fs::remove_all(forms);
            put(forms / "FORM1.FM_", "old");
            put(forms / "FORM1.BAK", "older");
            // The child gets its own copy of `dos`, so the fault it injects does not affect the
            // parent's writes. It leaves through _exit(), which skips TearDown and so keeps the
            // tree for the parent.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // With the last field true, the process stops itself at the chosen step instead of
                // getting an error, which is why the code is 0.
                dos->injectFault({op, after, 0, true});
                dos->writeFileAtomic("FORM1.FM_", bytesOf("new"), "FORM1.BAK");
                ::_exit(0);
            }
            int status = 0;
            // WUNTRACED makes the wait return when the child stops, not only when it ends. If the
            // save has fewer steps than `after` asks for, the child runs to its end and is already
            // reaped here.
            ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
            const bool stopped = WIFSTOPPED(status);
            const int names = hidden();
            if (stopped) {
                // Alive: another write leaves its names alone.
                dos->writeFileAtomic("OTHER.TXT", bytesOf("x"));
                EXPECT_EQ(hidden(), names);
                stoppedWithNames += names > 0;
                ::kill(child, SIGKILL);
                // Reaps the killed child. Until then it remains a zombie that still holds its
                // process id, and its hidden names could not count as those of an ended process.
                ASSERT_EQ(::waitpid(child, &status, 0), child);
            }
            const std::string file = get(forms / "FORM1.FM_");
            const std::string bak = get(forms / "FORM1.BAK");
            EXPECT_TRUE(file == "old" || file == "new") << file;
            EXPECT_TRUE(bak == "older" || bak == "old") << bak;
            // New content under the file's name requires that the old content is already the
            // backup. The reverse may occur: a stop between the two steps can leave "old" under
            // both names.
            if (file == "new") {
                EXPECT_EQ(bak, "old");
            }
            dos->writeFileAtomic("OTHER.TXT", bytesOf("y"));
            EXPECT_EQ(hidden(), 0);
            EXPECT_EQ(hostNames(forms),
                      (std::vector<std::string>{"FORM1.BAK", "FORM1.FM_", "OTHER.TXT"}));
        }
    }
    // The steps between the links and the last rename leave names behind.
    EXPECT_GT(stoppedWithNames, 0);
}

// The plain write goes straight to the final name, so a failure leaves what was written so far:
// the fault lets half of the 8 bytes through, "abcd". The atomic write exists to avoid this.
TEST_F(DosTest, InjectedWriteFailureComesAfterPartOfTheData) {
    dos->injectFault({DosOp::Write, 0, ErrorCodes::DiskFull});
    EXPECT_EQ(codeOf([&] { dos->writeFile("PART.TXT", bytesOf("abcdefgh")); }),
              ErrorCodes::DiskFull);
    EXPECT_EQ(get(root / "forms" / "PART.TXT"), "abcd");
}

TEST_F(DosTest, InjectedFaultCountsFromTheCallAndFailsOnce) {
    put(root / "forms" / "A.FM_", "a");
    dos->rename("A.FM_", "B.FM_");  // before the injection: not counted
    // One rename is let through and the next fails with 70; the same call then succeeds, as the
    // fault has been used up.
    dos->injectFault({DosOp::Rename, 1, 70});
    dos->rename("B.FM_", "C.FM_");
    EXPECT_EQ(codeOf([&] { dos->rename("C.FM_", "D.FM_"); }), 70);
    dos->rename("C.FM_", "D.FM_");
    EXPECT_TRUE(fs::exists(root / "forms" / "D.FM_"));

    // Writing is no Open: the read is the first Open, the probe the second.
    dos->injectFault({DosOp::Open, 1, 71});
    dos->writeFile("X.TXT", bytesOf("x"));
    EXPECT_EQ(dos->readFile("X.TXT", AnySize), bytesOf("x"));
    EXPECT_EQ(codeOf([&] { dos->probe("~C&I{A^O"); }), 71);
    // The injected 71 is gone, and the probe gives its ordinary answer again: 53, the directory
    // exists and the name does not.
    EXPECT_EQ(codeOf([&] { dos->probe("~C&I{A^O"); }), 53);

    dos->injectFault({DosOp::Read, 0, 57});
    EXPECT_EQ(codeOf([&] { dos->readFile("X.TXT", AnySize); }), 57);
    dos->injectFault({DosOp::Remove, 0, 70});
    EXPECT_EQ(codeOf([&] { dos->remove("X.TXT"); }), 70);
    dos->clearFault();
    dos->remove("X.TXT");
    EXPECT_FALSE(fs::exists(root / "forms" / "X.TXT"));
}

TEST_F(DosTest, RenameNeverReplacesAndFollowsCase) {
    put(root / "forms" / "form1.fm_", "new");
    put(root / "forms" / "form1.bak", "older");
    // The host's rename() would silently replace the older backup; DOS refuses with 58. The
    // existing file is found although its host name is in lower case, so a check for the exact
    // name alone would miss it.
    EXPECT_EQ(codeOf([&] { dos->rename("FORM1.FM_", "FORM1.BAK"); }), 58);
    EXPECT_EQ(get(root / "forms" / "form1.bak"), "older");
    dos->remove("FORM1.BAK");
    // With the old backup gone the rename works, and the new host name is in upper case, as for a
    // newly created file.
    dos->rename("FORM1.FM_", "FORM1.BAK");
    EXPECT_EQ(hostNames(root / "forms"), std::vector<std::string>{"FORM1.BAK"});
    EXPECT_EQ(get(root / "forms" / "FORM1.BAK"), "new");
    // Source and target are the same file in different case. That is no conflict, so there is no
    // error 58, and the host name stays as it is.
    dos->rename("C:\\FORMS\\FORM1.BAK", "C:\\FORMS\\form1.bak");  // the same file
    EXPECT_EQ(hostNames(root / "forms"), std::vector<std::string>{"FORM1.BAK"});
}

TEST_F(DosTest, DirectorySearchListsOrdinary83FilesMatchingThePattern) {
    fs::path f = root / "forms";
    // The last four names do not fit 8.3, for a space, a nine-letter base, a leading dot and a
    // four-letter extension, and must not be listed. "lower.fms" does fit and is reported in upper
    // case.
    for (const char* n : {"A.FM_", "B.FMS", "C.FM", "D.TXT", "NOEXT", "lower.fms", "long name.fms",
                          "ABCDEFGHI.FMS", ".hidden.fms", "X.FMSX"}) {
        put(f / n, "x");
    }
    fs::create_directories(f / "SUB.FMS");
    put(root / "target.txt", "t");
    // Links count as what they lead to: L.FMS reaches a file and is listed, while LD.FMS reaches a
    // directory and DEAD.FMS nothing, so both are left out.
    fs::create_symlink(root / "target.txt", f / "L.FMS");
    fs::create_symlink(f / "SUB.FMS", f / "LD.FMS");
    fs::create_symlink(root / "missing", f / "DEAD.FMS");

    // Runs a search to its end and returns the names sorted, with findFirst()'s result in `code`.
    // If findFirst() fails, the list is empty and findNext() is not called.
    auto search = [&](const std::string& pattern, int& code) {
        FindState st;
        std::string name;
        std::vector<std::string> names;
        code = dos->findFirst(pattern, st, name);
        if (code != 0) return names;
        names.push_back(name);
        int next = 0;
        while ((next = dos->findNext(st, name)) == 0) names.push_back(name);
        EXPECT_EQ(next, 18);
        // Asking again after the end must give 18 again, not start over or fail in another way.
        EXPECT_EQ(dos->findNext(st, name), 18);
        std::sort(names.begin(), names.end());
        return names;
    };
    int code = -1;
    EXPECT_EQ(search("C:\\FORMS\\*.FM?", code),
              (std::vector<std::string>{"A.FM_", "B.FMS", "C.FM", "L.FMS", "LOWER.FMS"}));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(search("*.fm?", code),
              (std::vector<std::string>{"A.FM_", "B.FMS", "C.FM", "L.FMS", "LOWER.FMS"}));
    EXPECT_EQ(search("C:\\FORMS\\*.*", code),
              (std::vector<std::string>{"A.FM_", "B.FMS", "C.FM", "D.TXT", "L.FMS", "LOWER.FMS",
                                        "NOEXT"}));
    EXPECT_EQ(search("C:\\FORMS\\*.TXT", code), std::vector<std::string>{"D.TXT"});
    EXPECT_EQ(search("C:\\*.TXT", code), std::vector<std::string>{"TARGET.TXT"});

    // A search that finds nothing at all gives 2 from findFirst(), while 18 is kept for the end of
    // one that found something. A path ending in a backslash has no pattern and also gives 2; a
    // missing directory, a bad drive or a bad name keep their usual codes.
    struct Failure {
        const char* pattern;
        int code;
    } failures[] = {
        {"C:\\FORMS\\*.PRT", 2}, {"A:*.*", 2},  {"A:\\*.*", 2},     {"C:\\NONE\\*.*", 76},
        {"E:\\*.*", 68},         {"B:*.*", 71}, {"C:\\FORMS\\", 2}, {"C:\\..\\*.*", 64},
    };
    for (const auto& c : failures) {
        EXPECT_TRUE(search(c.pattern, code).empty()) << c.pattern;
        EXPECT_EQ(code, c.code) << c.pattern;
    }
}

// Both host files have the DOS name DUP.FMS. Listing it twice would offer two entries that lead to
// the same file, so the second is dropped and the search ends with 18.
TEST_F(DosTest, SearchShowsAHostNameOnceWhatEverItsCase) {
    put(root / "forms" / "dup.fms", "1");
    put(root / "forms" / "DUP.FMS", "2");
    FindState st;
    std::string name;
    ASSERT_EQ(dos->findFirst("*.FMS", st, name), 0);
    EXPECT_EQ(name, "DUP.FMS");
    EXPECT_EQ(dos->findNext(st, name), 18);
}

TEST_F(DosTest, SearchReturnsNamesInOrderWhateverTheHostOrder) {
    std::vector<std::string> made;
    // Files are created from 40 down to 1, so that a listing in order of creation would come out
    // reversed and fail the comparison.
    for (int i = 40; i >= 1; --i) {
        // Adding 100 and dropping the first digit pads to two digits: 7 gives "107", then "07",
        // and the name F07.FM_. Sorted as text, the names are then in number order too.
        std::string n = "F" + std::to_string(100 + i).substr(1) + ".FM_";
        put(root / "forms" / n, "x");
        made.push_back(n);
    }
    std::sort(made.begin(), made.end());
    FindState st;
    std::string name;
    std::vector<std::string> found;
    for (int rc = dos->findFirst("*.FM?", st, name); rc == 0; rc = dos->findNext(st, name))
        found.push_back(name);
    EXPECT_EQ(found, made);
}

// A file longer than the limit is cut to it, without an error: of 200000 bytes, a limit of 70000
// returns 70000. A caller that must know whether there was more has to ask for more than it
// accepts.
TEST_F(DosTest, ReadingStopsAtTheLimitTheReaderSets) {
    put(root / "forms" / "BIG.TXT", std::string(200000, 'x'));
    EXPECT_EQ(dos->readFile("BIG.TXT", AnySize).size(), 200000u);
    EXPECT_EQ(dos->readFile("BIG.TXT", 70000).size(), 70000u);
    EXPECT_EQ(dos->readFile("BIG.TXT", 10).size(), 10u);

    // An installed file outside the drives: the same limit, and nothing at
    // all for what cannot be read as a file (a FIFO would block a plain read).
    const fs::path forms = root / "forms";
    ASSERT_EQ(::mkfifo((forms / "PIPE").c_str(), 0600), 0);
    EXPECT_EQ(readInstalledFile(forms / "BIG.TXT", 70000).size(), 70000u);
    // Unlike readFile(), this reports no error: a FIFO, a directory and a missing file all give an
    // empty result, which cannot be told from an empty file.
    EXPECT_TRUE(readInstalledFile(forms / "PIPE", AnySize).empty());
    EXPECT_TRUE(readInstalledFile(forms, AnySize).empty());
    EXPECT_TRUE(readInstalledFile(forms / "NONE", AnySize).empty());
}

TEST(HostToDos, DeepestDriveRootWins) {
    DriveMap map = DriveMap::hostDefault();
    EXPECT_EQ(hostToDos(map, "/home/ann/forms"), "C:\\HOME\\ANN\\FORMS");
    EXPECT_EQ(hostToDos(map, "/"), "C:\\");
    fs::path tmp = fs::temp_directory_path() / ("kestra-h2d-" + std::to_string(::getpid()));
    fs::create_directories(tmp / "Sub" / "deep");
    map.map('D', tmp);
    // The path lies under both C, whose root is "/", and D. The longer root wins, giving
    // D:\SUB\DEEP and not a long path on C.
    EXPECT_EQ(hostToDos(map, tmp / "Sub" / "deep"), "D:\\SUB\\DEEP");
    EXPECT_EQ(hostToDos(map, tmp), "D:\\");
    DriveMap onlyD;
    onlyD.map('D', tmp / "Sub");
    // The directory lies above the only drive's root, so no DOS path can name it, and the result
    // is empty.
    EXPECT_EQ(hostToDos(onlyD, tmp), "");
    // The ".." is resolved before the roots are compared: Sub/deep/.. is Sub, which is the root of
    // D.
    EXPECT_EQ(hostToDos(onlyD, tmp / "Sub" / "deep" / ".."), "D:\\");
    // This test has no fixture, so it removes its directory itself. The EXPECT checks above do not
    // end the test when they fail, so this line is still reached.
    fs::remove_all(tmp);
}

// Started in a host directory, the program works in that directory: a
// sibling named as DOS spells it (which a DOS path from the root finds
// first) is never taken for it. Should the directory go, its DOS name is
// found from the drive's root as any other.
TEST_F(DosTest, StartedInAHostDirectoryWorksInIt) {
    put(root / "forms" / "KS.INI", "started here");
    put(root / "FORMS" / "KS.INI", "the sibling");
    DriveMap map;
    map.map('C', root);
    // The "." and the trailing separator must be resolved away: the host path below is expected to
    // be plain `root / "forms"`.
    const StartupDirectory start = startupDirectoryOf(map, root / "forms" / "." / "");
    EXPECT_EQ(start.dos, "C:\\FORMS");
    EXPECT_EQ(start.host, root / "forms");
    DosFileSystem started(map, start);
    const std::string here = "started here";
    for (const char* name : {"KS.INI", "C:KS.INI", "C:\\FORMS\\KS.INI", "c:\\forms\\ks.ini"})
        EXPECT_EQ(started.readFile(name, AnySize), bytesOf(here)) << name;
    EXPECT_EQ(started.toHost("C:\\FORMS\\NEW.FMS"), root / "forms" / "NEW.FMS");
    EXPECT_EQ(started.toHost("C:\\FORMS"), root / "forms");
    // For contrast, a file system given only the DOS name looks it up from the root, where the
    // exact upper-case match "FORMS" comes before "forms".
    EXPECT_EQ(DosFileSystem(map, "C:\\FORMS").toHost("KS.INI"), root / "FORMS" / "KS.INI");

    fs::remove_all(root / "forms");
    // With its own directory gone, the same object now finds the sibling by its DOS name. Once
    // that is removed as well, the path is missing and the code is 76.
    EXPECT_EQ(started.readFile("KS.INI", AnySize), bytesOf("the sibling"));
    fs::remove_all(root / "FORMS");
    EXPECT_EQ(codeOf([&] { started.readFile("KS.INI", AnySize); }), 76);
}

// A batch's directory: the files are written under hidden names (never
// through a link planted at one) and take their names only at commit(): a
// new name without replacing what appeared meanwhile, a replaced one in
// one rename; whatever is not committed goes again.
TEST_F(DosTest, CopyDirectoryNamesItsFilesOnlyAtCommit) {
    const fs::path forms = root / "forms";
    put(forms / "b.fms", "old");
    {
        CopyDirectory batch(forms);
        // find() takes a DOS name and returns a pointer to the host's spelling of the entry that
        // has it, or null when the name is free.
        ASSERT_NE(batch.find("B.FMS"), nullptr);
        EXPECT_EQ(*batch.find("B.FMS"), "b.fms");
        EXPECT_EQ(batch.find("A.FMS"), nullptr);
        EXPECT_TRUE(batch.examine("b.fms").ordinaryFile);
        batch.stage(0, bytesOf("aaa"), "A.FMS");
        // Staged under the DOS name B.FMS and with a mode of its own; the file it will replace is
        // still untouched, as the next check shows.
        batch.stage(1, bytesOf("bbb"), "B.FMS", 0640);
        EXPECT_EQ(get(forms / "b.fms"), "old");
        // The callback is asked for each staged index and returns the final host name and whether
        // an existing file may be replaced. Index 1 goes to "b.fms", the host's spelling, so no
        // second file "B.FMS" appears.
        batch.commit(2, [](size_t i) {
            return i == 0 ? CopyDirectory::Target{"A.FMS", false}
                          : CopyDirectory::Target{"b.fms", true};
        });
    }
    EXPECT_EQ(hostNames(forms), (std::vector<std::string>{"A.FMS", "b.fms"}));
    EXPECT_EQ(get(forms / "b.fms"), "bbb");
    EXPECT_EQ(fs::status(forms / "b.fms").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // Not committed: nothing is left.
    { CopyDirectory(forms).stage(0, bytesOf("x"), "C.FMS"); }
    EXPECT_EQ(hostNames(forms), (std::vector<std::string>{"A.FMS", "b.fms"}));

    // A name that appeared since the directory was read is not replaced:
    // the new names given before go again.
    {
        CopyDirectory batch(forms);
        batch.stage(0, bytesOf("1"), "D.FMS");
        batch.stage(1, bytesOf("2"), "E.FMS");
        // Created after the batch looked at the directory, so only the commit itself can notice
        // that the name is taken.
        put(forms / "E.FMS", "theirs");
        try {
            batch.commit(2, [](size_t i) {
                return CopyDirectory::Target{i == 0 ? "D.FMS" : "E.FMS", false};
            });
            ADD_FAILURE() << "the commit replaced E.FMS";
        } catch (const CopyDirectory::CommitError& e) {
            // `replaced` counts the old files already replaced when the commit failed. Here both
            // targets were new names, so it is 0, and taking back D.FMS restores the directory
            // completely.
            EXPECT_EQ(e.replaced, 0u);
        }
    }
    EXPECT_EQ(get(forms / "E.FMS"), "theirs");
    EXPECT_EQ(hostNames(forms), (std::vector<std::string>{"A.FMS", "E.FMS", "b.fms"}));

    // A link planted at a hidden name is never written through.
    put(base / "victim", "keep");
    {
        CopyDirectory batch(forms);
        // This first staging is there to reveal the hidden name used for index 0. Staging index 0
        // again below must come to the same name for the planted link to be met.
        batch.stage(0, bytesOf("1"), "F.FMS");
        std::string hidden;
        for (const std::string& name : hostNames(forms))
            if (name.rfind(".~ks", 0) == 0) hidden = name;
        // Without a name, `forms / hidden` would mean the forms directory itself, so the test has
        // to stop here.
        ASSERT_FALSE(hidden.empty());
        fs::remove(forms / hidden);
        fs::create_symlink(base / "victim", forms / hidden);
        // The link makes the name taken, so creating the file fails with FileAlreadyExists instead
        // of opening the victim.
        EXPECT_EQ(codeOf([&] { batch.stage(0, bytesOf("evil"), "F.FMS"); }),
                  ErrorCodes::FileAlreadyExists);
        fs::remove(forms / hidden);
    }
    EXPECT_EQ(get(base / "victim"), "keep");
    EXPECT_EQ(hostNames(forms), (std::vector<std::string>{"A.FMS", "E.FMS", "b.fms"}));
}

// A batch's directory sweeps the hidden names of ended processes too, in
// the same look at the directory that finds the taken names.
TEST_F(DosTest, CopyDirectorySweepsHiddenNamesOfEndedProcesses) {
    const fs::path forms = root / "forms";
    auto hidden = [&] {
        int n = 0;
        for (const std::string& name : hostNames(forms)) n += name.rfind(".~ks", 0) == 0;
        return n;
    };
    put(forms / "FORM1.FM_", "old");
    put(forms / "FORM1.BAK", "older");
    // A save stopped after its links and killed: its hidden names stay.
    for (int after = 0; after < 3 && hidden() == 0; ++after) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Stops the child at a rename, when the hidden names have been made but not all moved
            // to their places. The loop tries later renames until a stop leaves such a name.
            dos->injectFault({DosOp::Rename, after, 0, true});
            dos->writeFileAtomic("FORM1.FM_", bytesOf("new"), "FORM1.BAK");
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        if (WIFSTOPPED(status)) {
            ::kill(child, SIGKILL);
            ASSERT_EQ(::waitpid(child, &status, 0), child);
        }
    }
    // Makes sure that there is something to sweep; otherwise the last check would prove nothing.
    ASSERT_GT(hidden(), 0);
    // Constructing the batch must be enough to clean up: nothing is staged or committed here.
    CopyDirectory batch(forms);
    EXPECT_EQ(hidden(), 0);
}

// Files named on a command line: read up to the limit, or refused with
// the host's reason and the program's code for it.
TEST_F(DosTest, HostFilesOutsideTheDriveMap) {
    // The space makes this no DOS name; files given on the command line are read by host path and
    // need no drive or 8.3 name.
    put(base / "any name.csv", "a,b\n");
    EXPECT_EQ(readHostFile(base / "any name.csv", 100),
              (std::vector<uint8_t>{'a', ',', 'b', '\n'}));
    EXPECT_EQ(readHostFile(base / "any name.csv", 2).size(), 2u);
    struct Case {
        fs::path path;
        int code;
        std::string reason;
    } cases[] = {
        {base / "missing.csv", ErrorCodes::FileNotFound, "No such file or directory"},
        {base / "a", ErrorCodes::PathFileAccess, "Is a directory"},
    };
    for (const Case& c : cases) {
        try {
            readHostFile(c.path, 100);
            // Reached only if no exception was thrown. It records the failure without throwing,
            // and the loop goes on to the next case.
            ADD_FAILURE() << c.path << " was read";
        } catch (const DosError& e) {
            EXPECT_EQ(e.code, c.code) << c.path;
            // `detail` carries the host's own wording, so the user can be told the reason while
            // the program works with the code.
            EXPECT_EQ(e.detail, c.reason) << c.path;
        }
    }
    EXPECT_TRUE(isHostDirectory(base / "a"));
    // A plain file and a missing path both give false, and neither throws.
    EXPECT_FALSE(isHostDirectory(base / "any name.csv"));
    EXPECT_FALSE(isHostDirectory(base / "missing"));
}

}  // namespace
}  // namespace kestra
