// Saving through the whole program on a real directory: a read-only form
// file is refused like a write-protected disk with the form kept open, a
// form file's mode is kept, and links in the forms directory and the
// start-up directory are replaced instead of written through.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "models/form/form_file.h"
#include "screens/session/tests/form_session.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;
using test::FormSession;
using test::TestProgram;

constexpr const char* EditMaster = "Down Down Enter Enter ";  // the first form listed
constexpr const char* WriteProtected = "DISK WRITE PROTECTED  -  Drive  C";

struct Saving : FormSession {
    // A master holding one letter of master text in row 1, column 1.
    static std::string master(char c) {
        return formFile({{static_cast<uint16_t>(static_cast<uint8_t>(c) | 52 << 8)}});
    }
    fs::path host(const std::string& name) const { return tp.startDir() / name; }
    mode_t modeOf(const std::string& name) const {
        struct stat st {};
        EXPECT_EQ(::lstat(host(name).c_str(), &st), 0) << name;
        return st.st_mode & 07777;
    }
    // The letter in row 1, column 1 of a saved form, or 0 when it does not load.
    uint16_t firstLetter(const std::string& name) const {
        const std::vector<uint8_t> bytes = bytesOf(name);
        FormDocument back;
        return decodeForm(back, bytes) == FormDamage::None ? back.ch(1, 1) : 0;
    }
    // FORM1.FM_ holding A and its backup FORM1.BAK holding B.
    void twoFiles() {
        tp.writeFile("FORM1.FM_", master('A'));
        tp.writeFile("FORM1.BAK", master('B'));
    }
};

// A form file (or its backup) without a write bit is read-only, also for a
// user the host lets write anything: the save fails as on a write-protected
// disk, nothing changes on disk, and the form stays open and modified, to
// be saved under another name.
TEST(SafeSave, AReadOnlyFormIsRefusedLikeAWriteProtectedDisk) {
    for (const char* readOnly : {"FORM1.FM_", "FORM1.BAK"}) {
        Saving t;
        t.twoFiles();
        ASSERT_EQ(::chmod(t.host(readOnly).c_str(), 0444), 0);
        t.session(std::string(EditMaster) + "\"Q\" Escape s Enter");
        EXPECT_EQ(t.tp.text(25, 23, 33), WriteProtected) << readOnly;
        EXPECT_EQ(t.tp.takeTones(), "error") << readOnly;
        EXPECT_TRUE(t.doc.modified()) << readOnly;
        EXPECT_EQ(t.tp.readFile("FORM1.FM_"), Saving::master('A')) << readOnly;
        EXPECT_EQ(t.tp.readFile("FORM1.BAK"), Saving::master('B')) << readOnly;
        EXPECT_EQ(t.modeOf(readOnly), 0444u) << readOnly;

        Saving after;
        after.twoFiles();
        ASSERT_EQ(::chmod(after.host(readOnly).c_str(), 0444), 0);
        after.session(
            std::string(EditMaster) +
            "\"Q\" Escape s Enter x s BSpace BSpace BSpace BSpace BSpace \"OTHER\" Enter");
        EXPECT_EQ(after.firstLetter("OTHER.FM_"), 'Q') << readOnly;
        EXPECT_FALSE(after.doc.modified()) << readOnly;
        EXPECT_EQ(after.tp.readFile("FORM1.FM_"), Saving::master('A')) << readOnly;
        EXPECT_EQ(after.tp.readFile("FORM1.BAK"), Saving::master('B')) << readOnly;
    }
}

TEST(SafeSave, TheFormFilesModeIsKeptAndTheBackupIsTheOldFile) {
    Saving t;
    t.twoFiles();
    ASSERT_EQ(::chmod(t.host("FORM1.FM_").c_str(), 0600), 0);
    t.session(std::string(EditMaster) + "\"Q\" Escape s Enter");
    EXPECT_FALSE(t.doc.modified());
    EXPECT_EQ(t.firstLetter("FORM1.FM_"), 'Q');
    EXPECT_EQ(t.tp.readFile("FORM1.BAK"), Saving::master('A'));
    EXPECT_EQ(t.modeOf("FORM1.FM_"), 0600u);
    EXPECT_EQ(t.modeOf("FORM1.BAK"), 0600u);
}

// A link in the forms directory, named like the form, its backup or its
// export, is replaced by the save; the file it points to stays as it was.
TEST(SafeSave, LinksNamedLikeTheFormAreReplacedNotWrittenThrough) {
    struct Case {
        const char* link;  // a link to a form elsewhere
        const char* open;  // keys from the main menu that open FORM1.FM_
        const char* save;  // keys from the command bar
        const char* written;
    } cases[] = {
        {"FORM1.FM_", EditMaster, "s Enter", "FORM1.FM_"},
        {"FORM1.BAK", EditMaster, "s Enter", "FORM1.FM_"},
        // FORM1.FM@ is listed first, before FORM1.FM_.
        {"FORM1.FM@", "Down Down Enter Right Enter ", "s Tab Tab n Enter", "FORM1.FM@"},
    };
    for (const Case& c : cases) {
        Saving t;
        t.twoFiles();
        const fs::path victim = t.tp.root() / "elsewhere" / "victim";
        fs::create_directories(victim.parent_path());
        t.tp.writeFile("VICTIM.TMP", Saving::master('V'));
        fs::rename(t.host("VICTIM.TMP"), victim);
        fs::remove(t.host(c.link));
        fs::create_symlink(victim, t.host(c.link));
        const std::string before = Saving::master('V');

        t.session(std::string(c.open) + "\"Q\" Escape " + c.save);
        EXPECT_FALSE(t.doc.modified()) << c.link;
        EXPECT_EQ(t.doc.entryExtension, ".FM_") << c.link;
        std::ifstream in(victim, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before) << c.link;
        EXPECT_FALSE(fs::is_symlink(t.host(c.written))) << c.link;
        if (std::string(c.written) == "FORM1.FM_") {
            EXPECT_EQ(t.firstLetter("FORM1.FM_"), 'Q') << c.link;
        } else {
            EXPECT_EQ(t.tp.readFile(c.written).substr(0, 3), "Q\r\n") << c.link;
        }
        // The old entry becomes the backup: the link when the form was one.
        if (std::string(c.link) == "FORM1.FM_") {
            EXPECT_EQ(fs::read_symlink(t.host("FORM1.BAK")), victim);
        }
        if (std::string(c.link) == "FORM1.BAK") {
            EXPECT_FALSE(fs::is_symlink(t.host("FORM1.BAK")));
            EXPECT_EQ(t.tp.readFile("FORM1.BAK"), Saving::master('A'));
        }
    }
}

// KS.INI as a link: starting the program and passing the notice writes the
// settings file in the start-up directory, never where the link points.
TEST(SafeSave, ASettingsFileThatIsALinkIsReplaced) {
    struct Case {
        const char* what;
        bool pointsToAFile;  // else the link points nowhere
    } cases[] = {{"link to a file naming a missing printer", true}, {"dangling link", false}};
    for (const Case& c : cases) {
        TestProgram t;
        const fs::path victim = t.root() / "elsewhere" / "settings";
        fs::create_directories(victim.parent_path());
        const std::string before = "LASER   .PRT\r\n\x1A";
        if (c.pointsToAFile) std::ofstream(victim, std::ios::binary) << before;
        fs::create_symlink(victim, t.startDir() / "KS.INI");
        t.keys("Enter");
        EXPECT_TRUE(t.runProgram().waiting) << c.what;
        EXPECT_EQ(t.text(21, 35, 11), "Version 1.0") << c.what;
        EXPECT_FALSE(fs::is_symlink(t.startDir() / "KS.INI")) << c.what;
        EXPECT_EQ(t.readFile("KS.INI"), "PLAIN   .PRT\r\n\x1A") << c.what;
        EXPECT_EQ(fs::exists(victim), c.pointsToAFile) << c.what;
        if (c.pointsToAFile) {
            std::ifstream in(victim, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before) << c.what;
        }
    }
}

}  // namespace
}  // namespace kestra
