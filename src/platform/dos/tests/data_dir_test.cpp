// Finding the installed data from the program's own location, and copying
// the installed printer definitions into a forms directory without ever
// replacing a file there.
#include "platform/dos/data_dir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "platform/dos/tests/scratch_dir.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;

TEST(DataDir, CandidatesFollowTheExecutable) {
    struct Case {
        const char* exe;
        const char* relative;
        std::vector<fs::path> want;
    };
    const Case cases[] = {
        {"/usr/bin/kestra", "../share/kestra", {"/usr/share/kestra", "/usr/data"}},
        {"/opt/k/bin/kestra-replay", "../share/kestra", {"/opt/k/share/kestra", "/opt/k/data"}},
        {"/src/build/app/kestra",
         "../share/kestra",
         {"/src/build/share/kestra", "/src/build/data"}},
        {"/p/libexec/kestra", "../../share/kestra", {"/share/kestra", "/p/data"}},
        {"/p/bin/kestra", "", {"/p/data"}},
    };
    for (const Case& c : cases) EXPECT_EQ(dataDirCandidates(c.exe, c.relative), c.want) << c.exe;
}

using FindDataDir = test::ScratchDir;

// The installed tree is found from the program's directory, also after the
// whole prefix has moved; the build tree's data folder is the fallback.
TEST_F(FindDataDir, InstalledTreeFoundWhereverThePrefixIs) {
    put(dir / "prefix/bin/kestra", "");
    fs::create_directories(dir / "prefix/share/kestra");
    EXPECT_EQ(findDataDirFor(dir / "prefix/bin/kestra", "../share/kestra"),
              (dir / "prefix/share/kestra").string());

    fs::rename(dir / "prefix", dir / "moved");
    EXPECT_EQ(findDataDirFor(dir / "moved/bin/kestra", "../share/kestra"),
              (dir / "moved/share/kestra").string());

    fs::create_directories(dir / "build/app");
    fs::create_directories(dir / "build/data");
    EXPECT_EQ(findDataDirFor(dir / "build/app/kestra", "../share/kestra"),
              (dir / "build/data").string());
    EXPECT_EQ(findDataDirFor(dir / "elsewhere/bin/kestra", "../share/kestra"), "");
}

using CopyMissing = test::ScratchDir;

TEST_F(CopyMissing, CopiesWhatIsMissingAndKeepsWhatIsThere) {
    const fs::path from = dir / "share", to = dir / "forms";
    put(from / "EPSONFX.PRT", "fx");
    put(from / "EPSONLQ.PRT", "lq");
    put(from / "HPPCL5.PRT", "pcl");
    put(from / "IBMPRO.PRT", "ibm");
    put(from / "KSHELP.HLP", "help");                        // another extension: not copied
    fs::create_directories(from / "SUBDIR.PRT");             // not a file: not copied
    put(to / "EPSONFX.PRT", "mine");                         // the user's own: kept
    put(to / "hppcl5.prt", "lower");                         // the same name in another case: kept
    fs::create_symlink(dir / "nowhere", to / "IBMPRO.PRT");  // a dangling link: not followed

    std::vector<CopiedFile> r = copyMissingFiles(from, to, ".PRT");
    ASSERT_EQ(r.size(), 4u);
    const std::pair<const char*, CopyOutcome> want[] = {
        {"EPSONFX.PRT", CopyOutcome::AlreadyThere},
        {"EPSONLQ.PRT", CopyOutcome::Copied},
        {"HPPCL5.PRT", CopyOutcome::AlreadyThere},
        {"IBMPRO.PRT", CopyOutcome::AlreadyThere},
    };
    for (size_t i = 0; i < r.size(); ++i) {
        EXPECT_EQ(r[i].name, want[i].first);
        EXPECT_EQ(r[i].outcome, want[i].second) << r[i].name << ": " << r[i].problem;
    }
    EXPECT_EQ(get(to / "EPSONFX.PRT"), "mine");
    EXPECT_EQ(get(to / "EPSONLQ.PRT"), "lq");
    EXPECT_EQ(get(to / "hppcl5.prt"), "lower");
    EXPECT_EQ(std::distance(fs::directory_iterator(to), fs::directory_iterator()), 4);
    EXPECT_TRUE(fs::is_symlink(to / "IBMPRO.PRT"));
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    EXPECT_FALSE(fs::exists(to / "KSHELP.HLP"));

    // A second run finds everything there and changes nothing.
    for (const CopiedFile& f : copyMissingFiles(from, to, ".prt"))
        EXPECT_EQ(f.outcome, CopyOutcome::AlreadyThere) << f.name;
}

TEST_F(CopyMissing, FailuresAreReportedAndLeaveNoFileBehind) {
    const fs::path from = dir / "share", to = dir / "forms";
    put(from / "EPSONFX.PRT", "fx");
    fs::create_directories(to);
    {
        // The file size limit stops the copy after its first byte (root is
        // bound by it too); the half-written copy is removed again.
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = old;
        tiny.rlim_cur = 1;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        std::vector<CopiedFile> r = copyMissingFiles(from, to, ".PRT");
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].outcome, CopyOutcome::Failed);
        EXPECT_NE(r[0].problem.find("too large"), std::string::npos) << r[0].problem;
        EXPECT_FALSE(fs::exists(to / "EPSONFX.PRT"));
    }
    // A target directory that does not exist.
    std::vector<CopiedFile> r = copyMissingFiles(from, dir / "missing", ".PRT");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].outcome, CopyOutcome::Failed);
    EXPECT_NE(r[0].problem.find("No such file"), std::string::npos) << r[0].problem;
    EXPECT_FALSE(fs::exists(dir / "missing"));

    EXPECT_THROW(copyMissingFiles(dir / "no-share", to, ".PRT"), std::runtime_error);
}

}  // namespace
}  // namespace kestra
