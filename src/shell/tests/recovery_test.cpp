// Keeping the open form when the program ends other than through the menu:
// the recovery file's name, what it holds, and that nothing is overwritten.
#include "shell/recovery.h"

#include <gtest/gtest.h>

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
    const std::optional<std::string> first = saveOpenFormForRecovery(p);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, "C:\\FORMS\\~NEWFOR1.FM_");  // the plain name is taken
    EXPECT_EQ(t.readFile("~NEWFORM.FM_"), "mine");
    const FormDocument kept = load("~NEWFOR1.FM_");
    EXPECT_EQ(kept.ch(1, 1), 'A');
    EXPECT_EQ(kept.ch(1, 3), 'C');
    EXPECT_EQ(kept.kind(1, 1), FieldKind::MasterText);
    EXPECT_EQ(saveOpenFormForRecovery(p), "C:\\FORMS\\~NEWFOR2.FM_");
    EXPECT_NE(recoveryNotice(p, *first).find(t.startDir().string() + "/~NEWFOR1.FM_"),
              std::string::npos);
}

TEST_F(Recovery, NothingIsWrittenWithoutChangesOrWithoutAForm) {
    for (const char* keys : {"Down Enter Enter", "Down Enter Enter \"A\" Escape q n"}) {
        RecoverySession r;
        r.session(keys);
        EXPECT_EQ(saveOpenFormForRecovery(r.p), std::nullopt) << keys;
    }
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
    ASSERT_EQ(saveOpenFormForRecovery(p), "C:\\FORMS\\~INV.FMS");
    const FormDocument kept = load("~INV.FMS");
    EXPECT_EQ(kept.ch(1, 3), 'Z');
    EXPECT_EQ(kept.style(1, 3), NormalStyle);
    EXPECT_EQ(kept.kind(1, 3), FieldKind::FieldTabStop);
}

}  // namespace
}  // namespace kestra
