// Keeping the open form when the program ends other than through the menu:
// the recovery file's name, what it holds, and that nothing is overwritten.
#include "shell/recovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "models/form/editing.h"
#include "models/form/form_file.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

using test::TestProgram;
namespace fs = std::filesystem;

TEST(RecoveryFile, NamesAreEightThreeAndNumberedWhenTaken) {
    struct Case {
        const char* base;
        const char* ext;
        int n;
        const char* want;
    } cases[] = {
        {"INVOICE", ".FM_", 0, "~INVOICE.FM_"},  {"INVOICE", ".FM_", 1, "~INVOIC1.FM_"},
        {"INVOICE", ".FMS", 10, "~INVOI10.FMS"}, {"TIMESHEE", ".FM_", 0, "~TIMESHE.FM_"},
        {"AB", ".FM_", 3, "~AB3.FM_"},           {"", ".FMS", 0, "~NEWFORM.FMS"},
        {"X", ".FM_", 9999999, "~9999999.FM_"},  {"X", ".FM_", 10000000, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recoveryFileName(c.base, c.ext, c.n), c.want) << c.base << " " << c.n;
        if (*c.want) {
            EXPECT_TRUE(dosname::fits83(c.want)) << c.want;
        }
    }
}

// A program started in C:\FORMS, driven from start-up.
struct RecoverySession {
    TestProgram t;
    Program& p = t.program();

    // The whole program from start-up, the keys from the main menu on.
    void session(const std::string& keys) {
        t.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
        t.keys("Space " + keys);
        ASSERT_TRUE(t.runProgram().waiting);
    }
    FormDocument load(const std::string& name) {
        const std::string bytes = t.readFile(name);
        FormDocument d;
        EXPECT_EQ(decodeForm(d, std::vector<uint8_t>(bytes.begin(), bytes.end())), FormDamage::None)
            << name;
        return d;
    }
};

struct Recovery : ::testing::Test, RecoverySession {};

TEST_F(Recovery, AnOpenFormWithChangesIsKeptAndNothingIsOverwritten) {
    t.writeFile("~NEWFORM.FM_", "mine");
    session("Down Enter Enter \"ABC\"");  // a new master, three letters typed
    const std::string dir = t.startDir().string();
    const RecoveryOutcome first = saveOpenFormForRecovery(p, dir + "/state");
    ASSERT_TRUE(first.kept) << first.notice;
    EXPECT_EQ(first.keptIn, dir + "/~NEWFOR1.FM_");  // the plain name is taken
    EXPECT_EQ(first.notice,
              "kestra: the open form had unsaved changes; they are kept in " + first.keptIn);
    EXPECT_EQ(t.readFile("~NEWFORM.FM_"), "mine");
    const FormDocument kept = load("~NEWFOR1.FM_");
    EXPECT_EQ(kept.ch(1, 1), 'A');
    EXPECT_EQ(kept.ch(1, 3), 'C');
    EXPECT_EQ(kept.kind(1, 1), FieldKind::MasterText);
    EXPECT_EQ(saveOpenFormForRecovery(p, dir + "/state").keptIn, dir + "/~NEWFOR2.FM_");
    EXPECT_FALSE(fs::exists(dir + "/state")) << "the state directory is made only when needed";
}

TEST_F(Recovery, NothingIsWrittenWithoutChangesOrWithoutAForm) {
    for (const char* keys : {"Down Enter Enter", "Down Enter Enter \"A\" Escape q n"}) {
        RecoverySession r;
        r.session(keys);
        const RecoveryOutcome o = saveOpenFormForRecovery(r.p, "/nonexistent/state");
        EXPECT_FALSE(o.needed) << keys;
        EXPECT_EQ(o.notice, "") << keys;
    }
}

TEST(RecoveryStateDirectory, FromTheEnvironmentAsTheBaseDirectoriesHaveIt) {
    EXPECT_EQ(recoveryStateDirectory("/s", "/home/ann"), "/s/kestra");
    EXPECT_EQ(recoveryStateDirectory("relative", "/home/ann"), "/home/ann/.local/state/kestra");
    EXPECT_EQ(recoveryStateDirectory(nullptr, "/home/ann/"), "/home/ann/.local/state/kestra");
    EXPECT_EQ(recoveryStateDirectory("", nullptr), "");
}

// The forms directory cannot take the copy: it goes into the state
// directory, made private; a link or a directory at a recovery name there
// is passed over, never followed; the copy has the form file's mode.
TEST_F(Recovery, ACopyTheFormsDirectoryCannotTakeGoesPrivatelyToTheStateDirectory) {
    const std::string dir = t.startDir().string();
    const std::string state = dir + "/home/.local/state/kestra";
    FormDocument master;
    master.ch(1, 1) = 'M';
    master.kind(1, 1) = FieldKind::MasterText;
    master.recomputeRowLengths();
    const std::vector<uint8_t> bytes = encodeForm(master);
    t.writeFile("PRIV.FM_", std::string(bytes.begin(), bytes.end()));
    fs::permissions(dir + "/PRIV.FM_", fs::perms(0600));
    session("Down Down Enter Enter \"Q\"");  // Edit Master Form, the first file
    ASSERT_TRUE(p.formOpen);
    ASSERT_EQ(p.doc.baseName, "PRIV");

    // The copy in the forms directory has the form's mode.
    const RecoveryOutcome here = saveOpenFormForRecovery(p, state);
    ASSERT_TRUE(here.kept) << here.notice;
    EXPECT_EQ(fs::status(here.keptIn).permissions(), fs::perms(0600));

    // The forms directory gone: the state directory is made, 0700, and the
    // planted link and directory are passed over.
    fs::create_directories(state);
    fs::permissions(state, fs::perms(0700));
    fs::create_symlink(dir + "/victim", state + "/~PRIV.FM_");
    fs::create_directory(state + "/~PRIV1.FM_");
    std::ofstream(dir + "/victim") << "untouched";
    p.paths.currentPath = "C:\\FORMS\\GONE";
    const RecoveryOutcome there = saveOpenFormForRecovery(p, state);
    ASSERT_TRUE(there.kept) << there.notice;
    EXPECT_EQ(there.keptIn, state + "/~PRIV2.FM_");
    EXPECT_NE(there.notice.find(
                  "C:\\FORMS\\GONE could not take them (the directory does not exist), so they "
                  "are kept in " +
                  state + "/~PRIV2.FM_"),
              std::string::npos)
        << there.notice;
    EXPECT_EQ(fs::status(there.keptIn).permissions(), fs::perms(0600));
    EXPECT_EQ(t.readFile("victim"), "untouched");
    EXPECT_TRUE(fs::is_symlink(state + "/~PRIV.FM_"));
    FormDocument kept;
    std::ifstream keptFile(there.keptIn, std::ios::binary);
    const std::string keptBytes((std::istreambuf_iterator<char>(keptFile)), {});
    ASSERT_EQ(decodeForm(kept, std::vector<uint8_t>(keptBytes.begin(), keptBytes.end())),
              FormDamage::None);
    EXPECT_EQ(kept.ch(1, 1), 'Q');

    // A new state directory is made 0700; one that others may write is
    // refused, and then nothing is kept, and the notice says why.
    const std::string fresh = dir + "/fresh/kestra";
    EXPECT_TRUE(saveOpenFormForRecovery(p, fresh).kept);
    EXPECT_EQ(fs::status(fresh).permissions(), fs::perms(0700));
    fs::permissions(state, fs::perms(0777));
    const RecoveryOutcome none = saveOpenFormForRecovery(p, state);
    EXPECT_TRUE(none.needed);
    EXPECT_FALSE(none.kept);
    EXPECT_EQ(none.notice.find("kept in"), std::string::npos) << none.notice;
    EXPECT_NE(none.notice.find("they could not be kept: "), std::string::npos) << none.notice;
    EXPECT_NE(none.notice.find(state + ": not a private directory of this user"), std::string::npos)
        << none.notice;
}

// A filled form is kept as a filled form, and what a screen shows only for
// a while (the tab stops' highlight) is not kept.
TEST_F(Recovery, AFilledFormOnItsTabSettingScreenIsKeptAsItsFileHoldsIt) {
    FormDocument master;
    master.ch(1, 1) = 'N';
    master.kind(1, 1) = FieldKind::MasterText;
    master.ch(1, 3) = '_';
    master.style(1, 3) = LineStyle;
    master.kind(1, 3) = FieldKind::FieldTabStop;
    master.recomputeRowLengths();
    const std::vector<uint8_t> bytes = encodeForm(master);
    t.writeFile("INV.FM_", std::string(bytes.begin(), bytes.end()));
    session("Enter Enter Tab \"Z\" Escape t");  // filled in, then on the tab-setting screen
    ASSERT_EQ(p.doc.style(1, 3), NormalStyle + TabHighlight);
    ASSERT_TRUE(saveOpenFormForRecovery(p, t.startDir().string() + "/state").kept);
    const FormDocument kept = load("~INV.FMS");
    EXPECT_EQ(kept.ch(1, 3), 'Z');
    EXPECT_EQ(kept.style(1, 3), NormalStyle);
    EXPECT_EQ(kept.kind(1, 3), FieldKind::FieldTabStop);
}

}  // namespace
}  // namespace kestra
