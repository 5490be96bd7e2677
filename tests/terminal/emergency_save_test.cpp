// The open form survives an end the user did not choose: in a real terminal,
// the program is sent each signal by its process id while a form with
// changes is open; the form is in its recovery file, which opens as a form,
// nothing that was there is overwritten, and the terminal's modes are as
// they were. Where the forms directory is on a small file system of the
// test's own that is full or read-only, the copy goes to the state
// directory, whole and as private as the form; where nothing can take it,
// no cut file is left and the program says so.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "models/form/form_file.h"
#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

std::vector<uint8_t> bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmergencySave, EverySignalKeepsTheOpenForm) {
    struct Case {
        int signal;
        const char* kept;  // the recovery file: "~NEWFORM" is taken by the user's file
    };
    for (Case c :
         {Case{SIGTERM, "~NEWFOR1.FM_"}, Case{SIGHUP, "~NEWFOR1.FM_"}, Case{SIGINT, "~NEWFOR1.FM_"},
          Case{SIGQUIT, "~NEWFOR1.FM_"}, Case{SIGSEGV, "~NEWFOR1.FM_"}}) {
        SCOPED_TRACE("signal " + std::to_string(c.signal));
        const fs::path dir = scratchDirectory("kestra-rescue-");
        std::ofstream(dir / "KS.INI", std::ios::binary) << "PLAIN   .PRT\r\n\x1A";
        std::ofstream(dir / "~NEWFORM.FM_", std::ios::binary) << "the user's own";
        // The inner shell records its process id and becomes kestra.
        const std::string script = "stty -g > before; sh -c 'echo $$ > pid; exec " +
                                   binary("kestra") +
                                   " 2> errors'; echo $? > status; stty -g > after; sleep 60";
        Tmux t("sh -c " + quote(script), dir);
        ASSERT_TRUE(t.started());
        ASSERT_TRUE(t.waitUntilShown("Any Other Key to Continue"));
        ASSERT_TRUE(t.sendUntil("Enter", "Fill in a Form"));
        ASSERT_TRUE(t.sendUntil("Down Enter", "Columns"));
        ASSERT_TRUE(t.sendUntil("Enter", "New Form"));
        ASSERT_TRUE(t.sendUntil("SAFE", "SAFE", true));

        std::ifstream pidFile(dir / "pid");
        pid_t pid = 0;
        pidFile >> pid;
        ASSERT_GT(pid, 0);
        ::kill(pid, c.signal);
        ASSERT_TRUE(waitFor(
            [&] { return fs::exists(dir / "after") && fs::file_size(dir / "after") > 0; }, 10000));

        std::string before, after;
        std::ifstream(dir / "before") >> before;
        std::ifstream(dir / "after") >> after;
        EXPECT_EQ(before, after) << "terminal modes not restored";
        int status = -1;
        std::ifstream(dir / "status") >> status;
        EXPECT_EQ(status, 128 + c.signal);

        std::ifstream user(dir / "~NEWFORM.FM_", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(user), {}), "the user's own");
        ASSERT_TRUE(fs::exists(dir / c.kept)) << "no recovery file";
        kestra::FormDocument kept;
        ASSERT_EQ(kestra::decodeForm(kept, bytesOf(dir / c.kept)), kestra::FormDamage::None);
        EXPECT_EQ(kept.ch(1, 1), 'S');
        EXPECT_EQ(kept.ch(1, 4), 'E');
        std::ifstream errors(dir / "errors");
        const std::string said((std::istreambuf_iterator<char>(errors)), {});
        EXPECT_NE(said.find(c.kept), std::string::npos) << said;
        fs::remove_all(dir);
    }
}

// A small file system of the test's own for the forms directory: a tmpfs
// mounted at `at`, where this test may mount one (as root); unmounted again
// at the end.
class SmallFileSystem {
  public:
    SmallFileSystem(const fs::path& at, int kib) : at_(at) {
        fs::create_directories(at);
        int status = -1;
        run("mount -t tmpfs -o size=" + std::to_string(kib) + "k,mode=0755 kestra-test " +
                quote(at.string()) + " 2>&1",
            &status);
        mounted_ = status == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) run("umount -l " + quote(at_.string()));
    }
    bool mounted() const { return mounted_; }
    // Fills it up, leaving `freePages` pages of 4096 bytes free.
    void fill(int freePages) {
        const std::string spare = quote((at_ / "spare").string());
        if (freePages > 0)
            run("dd if=/dev/zero of=" + spare + " bs=4096 count=" + std::to_string(freePages) +
                " 2>/dev/null");
        run("dd if=/dev/zero of=" + quote((at_ / "filler").string()) +
            " bs=4096 2>/dev/null; true");
        if (freePages > 0) fs::remove(at_ / "spare");
    }
    bool readOnly() {
        int status = -1;
        run("mount -o remount,ro " + quote(at_.string()), &status);
        return status == 0;
    }

  private:
    fs::path at_;
    bool mounted_ = false;
};

// The names in `dir` that the program made: recovery copies and the hidden
// names they are written under.
std::vector<std::string> madeNames(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name[0] == '~' || name.rfind(".kestra-keep", 0) == 0) names.push_back(name);
    }
    return names;
}

enum class Fault { Full, ReadOnly, FillsPartWay };

struct RunOutcome {
    int status = -1;
    std::string said;  // standard error
};

// DELIVERY.FM_ (0600) in `work`/forms on the small file system, opened in
// the editor in a real terminal, one letter typed, the fault done to the
// file system (filled before the start, made read-only while the form is
// open), then `signal`. The state directory is `state`.
RunOutcome editAndSignal(const fs::path& work, const fs::path& state, SmallFileSystem& small,
                         Fault fault, int signal) {
    RunOutcome outcome;
    const fs::path forms = work / "forms";
    const std::string source = std::getenv("KESTRA_SOURCE_DIR");
    fs::copy_file(source + "/data/samples/DELIVERY.FM_", forms / "DELIVERY.FM_");
    fs::permissions(forms / "DELIVERY.FM_", fs::perms(0600));
    std::ofstream(forms / "KS.INI", std::ios::binary) << "PLAIN   .PRT\r\n\x1A";
    if (fault == Fault::Full) small.fill(0);
    // 6725 bytes of form: one page takes the first 4096.
    if (fault == Fault::FillsPartWay) small.fill(1);
    const std::string script = "cd forms && XDG_STATE_HOME=" + quote(state.string()) +
                               " sh -c 'echo $$ > ../pid; exec " + binary("kestra") +
                               " 2> ../errors'; echo $? > ../status; sleep 60";
    Tmux t("sh -c " + quote(script), work);
    EXPECT_TRUE(t.started());
    EXPECT_TRUE(t.waitUntilShown("Any Other Key to Continue"));
    EXPECT_TRUE(t.sendUntil("Enter", "Fill in a Form"));
    EXPECT_TRUE(t.sendUntil("Down Down Enter", "DELIVERY.FM_"));
    EXPECT_TRUE(t.sendUntil("Enter", "MASTER"));
    t.sendText("Z");
    EXPECT_TRUE(waitFor([&] {
        const std::vector<std::string> rows = t.screen();
        return !rows.empty() && rows[0].rfind("Z ", 0) == 0;
    }));
    if (fault == Fault::ReadOnly) {
        EXPECT_TRUE(small.readOnly());
    }
    pid_t pid = 0;
    std::ifstream(work / "pid") >> pid;
    EXPECT_GT(pid, 0);
    if (pid <= 0) return outcome;
    ::kill(pid, signal);
    EXPECT_TRUE(waitFor(
        [&] { return fs::exists(work / "status") && fs::file_size(work / "status") > 0; }, 10000));
    std::ifstream(work / "status") >> outcome.status;
    outcome.said = slurp(work / "errors");
    return outcome;
}

TEST(EmergencySave, AFullOrReadOnlyFormsDirectorySendsAWholePrivateCopyToTheStateDirectory) {
    struct Case {
        int signal;
        Fault fault;
    };
    for (Case c : {Case{SIGTERM, Fault::Full}, Case{SIGHUP, Fault::Full},
                   Case{SIGSEGV, Fault::Full}, Case{SIGTERM, Fault::ReadOnly},
                   Case{SIGHUP, Fault::ReadOnly}, Case{SIGSEGV, Fault::ReadOnly}}) {
        SCOPED_TRACE("signal " + std::to_string(c.signal) +
                     (c.fault == Fault::Full ? ", full" : ", read-only"));
        const fs::path work = scratchDirectory("kestra-room-");
        {
            SmallFileSystem small(work / "forms", 256);
            if (!small.mounted()) {
                fs::remove_all(work);
                GTEST_SKIP() << "cannot mount a small file system here (needs root): the "
                                "full and read-only forms directories are not tried";
            }
            // Planted at the state directory's recovery names: a link to a
            // file of the user's and a directory, neither followed.
            const fs::path state = work / "state";
            fs::create_directories(state / "kestra" / "~DELIVE1.FM_");
            fs::permissions(state / "kestra", fs::perms(0700));
            std::ofstream(work / "victim") << "untouched";
            fs::create_symlink(work / "victim", state / "kestra" / "~DELIVER.FM_");

            const fs::path forms = work / "forms";
            const RunOutcome o = editAndSignal(work, state, small, c.fault, c.signal);
            const fs::path kept = state / "kestra" / "~DELIVE2.FM_";
            EXPECT_EQ(o.status, 128 + c.signal) << o.said;
            EXPECT_NE(o.said.find("kept in " + kept.string()), std::string::npos) << o.said;
            ASSERT_TRUE(fs::exists(kept)) << o.said;
            EXPECT_EQ(fs::status(kept).permissions(), fs::perms(0600));
            EXPECT_EQ(fs::status(state / "kestra").permissions(), fs::perms(0700));
            kestra::FormDocument doc;
            ASSERT_EQ(kestra::decodeForm(doc, bytesOf(kept)), kestra::FormDamage::None);
            EXPECT_EQ(doc.ch(1, 1), 'Z');
            EXPECT_EQ(doc.width, 132);
            EXPECT_EQ(slurp(work / "victim"), "untouched");
            EXPECT_TRUE(fs::is_symlink(state / "kestra" / "~DELIVER.FM_"));
            EXPECT_TRUE(fs::is_directory(state / "kestra" / "~DELIVE1.FM_"));
            EXPECT_EQ(madeNames(forms), std::vector<std::string>{}) << "a cut file in the forms";
        }
        fs::remove_all(work);
    }
}

// Nothing can take the whole copy: the forms directory fills part-way
// through it and the state directory is on the same file system. No cut
// file is left anywhere, nothing claims the form is kept, the exit status
// says it was not.
TEST(EmergencySave, ACopyThatCannotBeWrittenWholeIsNotLeftCutNorCalledKept) {
    for (int signal : {SIGSEGV, SIGTERM}) {
        SCOPED_TRACE("signal " + std::to_string(signal));
        const fs::path work = scratchDirectory("kestra-cut-");
        {
            SmallFileSystem small(work / "forms", 256);
            if (!small.mounted()) {
                fs::remove_all(work);
                GTEST_SKIP() << "cannot mount a small file system here (needs root): the "
                                "copy that fills the disk part-way is not tried";
            }
            const fs::path state = work / "forms" / "state";
            const RunOutcome o = editAndSignal(work, state, small, Fault::FillsPartWay, signal);
            EXPECT_EQ(o.status, 73) << o.said;
            EXPECT_EQ(o.said.find("kept in"), std::string::npos) << o.said;
            EXPECT_NE(
                o.said.find("they could not be kept: " + (work / "forms").string() +
                            ": no space left on the file system; " + (state / "kestra").string() +
                            ": no space left on the file system"),
                std::string::npos)
                << o.said;
            EXPECT_EQ(madeNames(work), std::vector<std::string>{}) << "a cut file";
        }
        fs::remove_all(work);
    }
}

}  // namespace
