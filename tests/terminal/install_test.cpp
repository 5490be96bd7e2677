// The installed program as a user meets it: `cmake --install` into a
// temporary prefix, the whole prefix then moved elsewhere, and the installed
// programs run from an empty directory, headless and in tmux. The Debian
// package that CPack makes from the same build installs the same tree and
// names the libraries it needs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

fs::path buildDir() {
    const char* dir = std::getenv("KESTRA_BINARY_DIR");
    return dir != nullptr ? fs::path(dir) : fs::path(binary("kestra")).parent_path().parent_path();
}

// The shipped printer definitions, by name.
std::vector<std::string> shippedDefinitions() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(KESTRA_SOURCE_DIR) / "data" / "printers"))
        if (e.path().extension() == ".PRT") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The names of every file below `root`, relative to it.
std::set<std::string> filesBelow(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).string());
    return out;
}

// The shared libraries the program `exe` links directly (its NEEDED
// entries).
std::vector<std::string> linkedLibraries(const fs::path& exe) {
    return linesOf(run("readelf -d " + quote(exe.string()) +
                       " | sed -n 's/.*(NEEDED).*Shared library: \\[\\(.*\\)\\]/\\1/p'"));
}

// The Debian package that holds the library `soname` where the loader finds
// it for `exe`; "" when no package does. ldd names the loader itself (which
// a program with the C++ run-time inside it links directly) by its path
// alone.
std::string packageOf(const fs::path& exe, const std::string& soname) {
    std::string where = run("ldd " + quote(exe.string()) + " | awk '$1 == \"" + soname +
                            "\" { print $3 } $1 ~ \"/" + soname + "$\" { print $1 }'");
    while (!where.empty() && where.back() == '\n') where.pop_back();
    if (where.empty()) return {};
    const fs::path lib(where);
    const std::string tail = "/" + (lib.parent_path().filename() / lib.filename()).string();
    for (const std::string& line : linesOf(run("dpkg -S " + quote("*/" + soname))))
        if (line.ends_with(tail)) return line.substr(0, line.find(':'));
    return {};
}

// One install for the whole suite: into `staged`, then moved to `prefix`.
class Installed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        base = fs::temp_directory_path() / ("kestra-install-" + std::to_string(::getpid()));
        fs::remove_all(base);
        fs::create_directories(base);
        staged = base / "staged";
        prefix = base / "moved";
        installLog =
            run("(" + quote(KESTRA_CMAKE_COMMAND) + " --install " + quote(buildDir().string()) +
                    " --prefix " + quote(staged.string()) + " 2>&1)",
                &installStatus);
        if (installStatus == 0) fs::rename(staged, prefix);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    void SetUp() override {
        ASSERT_EQ(installStatus, 0) << installLog;
        static int counter = 0;
        work = base / ("work-" + std::to_string(++counter));
        fs::create_directories(work);
    }

    fs::path program(const char* name) const { return prefix / "bin" / name; }
    // Runs the installed kestra-replay in the work directory; the script
    // file lies outside it, so the directory holds only what the program
    // made.
    std::string replay(const std::string& script) {
        const fs::path keys = base / "script.keys";
        std::ofstream(keys) << script;
        return run("cd " + quote(work.string()) + " && " +
                   quote(program("kestra-replay").string()) + " " + quote(keys.string()));
    }
    std::string init(int* status) {
        return run("cd " + quote(work.string()) + " && (" + quote(program("kestra").string()) +
                       " --init 2>&1)",
                   status);
    }

    // The Debian package of the build, made once for the suite; empty when
    // CPack failed (packageLog says why).
    static fs::path package() {
        if (!packaged) {
            packaged = true;
            const fs::path out = base / "package";
            int status = -1;
            packageLog =
                run("(cd " + quote(buildDir().string()) + " && " + quote(KESTRA_CPACK_COMMAND) +
                        " -G DEB -B " + quote(out.string()) + " 2>&1)",
                    &status);
            if (status == 0)
                for (const auto& e : fs::directory_iterator(out))
                    if (e.path().extension() == ".deb") deb = e.path();
        }
        return deb;
    }

    static inline fs::path base, staged, prefix, deb;
    static inline bool packaged = false;
    static inline std::string packageLog;
    static inline std::string installLog;
    static inline int installStatus = -1;
    fs::path work;
};

TEST_F(Installed, EverythingLiesUnderThePrefix) {
    // Every file went below the prefix given, nowhere else.
    int installed = 0;
    for (const std::string& line : linesOf(installLog)) {
        if (line.rfind("-- Installing: ", 0) != 0 && line.rfind("-- Up-to-date: ", 0) != 0)
            continue;
        ++installed;
        EXPECT_EQ(line.find(staged.string() + "/"), 15u) << line;
    }
    EXPECT_GT(installed, 0) << installLog;

    std::vector<std::string> want = {"bin/kestra",
                                     "bin/kestra-keys",
                                     "bin/kestra-replay",
                                     "bin/kestra-fill",
                                     "bin/kestra-print-pdf",
                                     "lib/kestra/plugins/libkestra-print.so",
                                     "bin/kestra-serve",
                                     "lib/systemd/system/kestra-serve.service",
                                     "share/kestra/KSHELP.HLP",
                                     "share/doc/kestra/README.md",
                                     "share/doc/kestra/copyright",
                                     "share/applications/kestra.desktop",
                                     "share/mime/packages/kestra.xml",
                                     "share/icons/hicolor/scalable/apps/kestra.svg",
                                     "share/doc/kestra/changelog.gz"};
    // A page for every program, compressed.
    for (const char* name : {"kestra", "kestra-keys", "kestra-replay", "kestra-print-pdf",
                             "kestra-fill", "kestra-serve"}) {
        want.push_back(std::string("share/man/man1/") + name + ".1.gz");
        EXPECT_EQ(run("gzip -dc " + quote((prefix / "share/man/man1" / name).string() + ".1.gz")),
                  slurp(fs::path(KESTRA_SOURCE_DIR) / "doc" / (std::string(name) + ".1")))
            << name;
    }
    for (const std::string& prt : shippedDefinitions()) {
        want.push_back("share/kestra/" + prt);
        EXPECT_EQ(slurp(prefix / "share/kestra" / prt),
                  slurp(fs::path(KESTRA_SOURCE_DIR) / "data" / "printers" / prt))
            << prt;
    }
    for (const std::string& f : want) EXPECT_TRUE(fs::is_regular_file(prefix / f)) << f;
    EXPECT_EQ(slurp(prefix / "share/kestra/KSHELP.HLP"), slurp(buildDir() / "data/KSHELP.HLP"));
}

// An empty directory has no help file: the help shows the installed text,
// and the directory gets no help file of its own.
TEST_F(Installed, HelpShowsTheInstalledTextInAnEmptyDirectory) {
    const std::vector<std::string> records = linesOf(slurp(prefix / "share/kestra/KSHELP.HLP"));
    ASSERT_GT(records.size(), 3u);
    // The notice about the missing KS.INI, the About screen, then Alt-H.
    const std::vector<std::string> out = linesOf(replay("Space Space M-h"));
    ASSERT_GE(out.size(), 26u);
    EXPECT_EQ(out[0], "== page 3 visible active");
    // Row 1 is the topic's title (its page numbers written over columns
    // 74 to 80), row 3 the first text line of its first page.
    EXPECT_EQ(out[1].substr(0, 70), records[0].substr(0, 70));
    EXPECT_EQ(out[3], records[2].substr(0, 80));
    EXPECT_NE(out[3].find_first_not_of(' '), std::string::npos) << "a blank help page";

    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(work)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"KS.INI"});
}

TEST_F(Installed, InitCopiesTheDefinitionsThatThePrinterListThenShows) {
    const std::string listBefore = replay("Space Space M-p");
    EXPECT_TRUE(has(listBefore, "PLAIN   .PRT")) << listBefore;
    EXPECT_FALSE(has(listBefore, "EPSONFX .PRT")) << "the list shows the directory's own files";

    const std::vector<std::string> names = shippedDefinitions();
    ASSERT_FALSE(names.empty());
    // A definition of the user's own is never replaced.
    std::ofstream(work / names[0]) << "mine";
    int status = -1;
    std::string said = init(&status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_TRUE(has(said, "kept   " + names[0])) << said;
    for (size_t i = 1; i < names.size(); ++i) {
        EXPECT_TRUE(has(said, "copied " + names[i] + "\n")) << said;
        EXPECT_EQ(slurp(work / names[i]), slurp(prefix / "share/kestra" / names[i]));
    }
    EXPECT_TRUE(has(said, std::to_string(names.size() - 1) + " printer definitions copied from " +
                              (prefix / "share/kestra").string()))
        << said;
    EXPECT_EQ(slurp(work / names[0]), "mine");

    const std::string listAfter = replay("Space M-p");  // KS.INI exists now
    for (const std::string& prt : names) {
        std::string cell = prt.substr(0, prt.size() - 4);
        cell = cell + std::string(8 - cell.size(), ' ') + ".PRT";
        EXPECT_TRUE(has(listAfter, cell)) << cell << "\n" << listAfter;
    }

    // Again: everything is there, nothing is copied.
    said = init(&status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(has(said, "0 printer definitions copied")) << said;
    for (const std::string& line : linesOf(said)) EXPECT_NE(line.rfind("copied ", 0), 0u) << line;
}

TEST_F(Installed, KestraInATerminalOpensTheHelp) {
    Tmux t(quote(program("kestra").string()), work);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(waitFor([&] { return t.screenHas("Defaulting to PLAIN PRINTER"); }))
        << "no notice about the missing KS.INI";
    t.send("Space");
    ASSERT_TRUE(waitFor([&] { return t.screenHas("Any Other Key to Continue"); }));
    t.send("Space");
    ASSERT_TRUE(waitFor([&] { return t.screenHas("Select Printer"); }));
    t.send("M-h");
    EXPECT_TRUE(waitFor([&] { return t.screenHas("KESTRA HELP  -  THE MAIN MENU"); }))
        << "help did not open";
    EXPECT_TRUE(t.screenHas("Page 1 of 3"));
    EXPECT_TRUE(t.screenHas("Choosing from the menu"));
}

// The moved install prints through its own plug-in, found from the
// program's place.
TEST_F(Installed, KestraPrintsIntoAPdfThroughTheInstalledPlugin) {
    fs::copy_file(fs::path(KESTRA_SOURCE_DIR) / "data" / "samples" / "INVOICE.FMS",
                  work / "INVOICE.FMS");
    Tmux t("env KESTRA_LPT1=out.pdf " + quote(program("kestra").string()), work);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitUntilShown("Defaulting to PLAIN PRINTER"));
    ASSERT_TRUE(t.sendUntil("Space", "Any Other Key to Continue"));
    ASSERT_TRUE(t.sendUntil("Space", "Fill in a Form"));
    ASSERT_TRUE(t.sendUntil("Enter Enter", "Fill In")) << "the form was not opened";
    ASSERT_TRUE(t.sendUntil("Escape", "S - Save")) << "no command bar";
    ASSERT_TRUE(t.sendUntil("p", "Cursor Keys Change Mode")) << "no print options";
    t.send("Enter");
    EXPECT_TRUE(waitFor([&] { return fs::exists(work / "out.pdf"); }, 10000)) << "no PDF";
    EXPECT_TRUE(t.waitUntilShown("S - Save")) << "the command bar is not back";
    EXPECT_FALSE(t.screenHas("PRINTER ERROR"));
}

// The package: the same files as the install, under /usr, with the shared
// libraries the programs need as its dependencies; unpacked anywhere, its
// programs find their data.
TEST_F(Installed, DebianPackageInstallsTheSameTreeAndNamesItsLibraries) {
    const fs::path deb = package();
    ASSERT_FALSE(deb.empty()) << packageLog;
    int status = -1;

    const std::string control = run("dpkg-deb -f " + quote(deb.string()));
    EXPECT_TRUE(has(control, "Package: kestra\n")) << control;
    // Every package that holds a shared library one of the programs links
    // directly is a dependency.
    const std::string depends = ", " + run("dpkg-deb -f " + quote(deb.string()) + " Depends");
    std::set<std::string> needed;
    const fs::path plugin = prefix / "lib" / "kestra" / "plugins" / "libkestra-print.so";
    ASSERT_TRUE(fs::exists(plugin)) << plugin;
    for (const fs::path& file :
         {program("kestra"), program("kestra-keys"), program("kestra-replay"), plugin})
        for (const std::string& soname : linkedLibraries(file))
            needed.insert(packageOf(file, soname));
    EXPECT_TRUE(needed.count("libc6")) << "no C library among the programs' libraries";
    // libcups and cairo through the print plug-in, which the program opens
    // when it first prints.
    EXPECT_TRUE(needed.count("libcups2")) << "no libcups among the plug-in's libraries";
    EXPECT_TRUE(needed.count("libcairo2")) << "no cairo among the plug-in's libraries";
    for (const std::string& pkg : needed) {
        EXPECT_FALSE(pkg.empty()) << "a library that no package holds";
        EXPECT_TRUE(has(depends, ", " + pkg + " ") || has(depends, ", " + pkg + ",") ||
                    depends.ends_with(", " + pkg + "\n"))
            << pkg << " missing from: " << depends;
    }

    const fs::path unpacked = base / "unpacked";
    run("dpkg-deb -x " + quote(deb.string()) + " " + quote(unpacked.string()), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(std::vector<std::string>{"usr"}, [&] {
        std::vector<std::string> top;
        for (const auto& e : fs::directory_iterator(unpacked))
            top.push_back(e.path().filename().string());
        return top;
    }());
    EXPECT_EQ(filesBelow(unpacked / "usr"), filesBelow(prefix));

    const std::string said = run("cd " + quote(work.string()) + " && " +
                                     quote((unpacked / "usr/bin/kestra").string()) + " --init",
                                 &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_TRUE(has(said, "copied from " + (unpacked / "usr/share/kestra").string())) << said;
}

// lintian, Debian's package checker, finds nothing to warn about: a
// copyright file, a changelog, a compressed page for every program, and
// every program hardened (fortified calls, stack protector, PIE, read-only
// relocations resolved at start). Its informational hardening tags count
// too.
TEST_F(Installed, LintianAcceptsThePackage) {
    if (run("command -v lintian").empty())
        GTEST_SKIP() << "lintian is not installed (dev/scripts/deps.sh installs it): the package "
                        "is not checked";
    const fs::path deb = package();
    ASSERT_FALSE(deb.empty()) << packageLog;
    int status = -1;
    const std::string said =
        run("lintian --info --display-info --tag-display-limit 0 " + quote(deb.string()) + " 2>&1",
            &status);
    std::vector<std::string> complaints;
    for (const std::string& line : linesOf(said))
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0 ||
            (line.rfind("I: ", 0) == 0 && has(line, "hardening")))
            complaints.push_back(line);
    EXPECT_EQ(complaints, std::vector<std::string>{}) << said;
    EXPECT_NE(status, -1) << said;
    // The hardening as the programs have it.
    for (const char* name : {"kestra", "kestra-keys", "kestra-replay", "kestra-print-pdf",
                             "kestra-fill", "kestra-serve"}) {
        const std::string dynamic = run("readelf -d " + quote(program(name).string()));
        EXPECT_TRUE(has(dynamic, "BIND_NOW")) << name;
        EXPECT_TRUE(has(dynamic, "PIE")) << name;
        EXPECT_TRUE(has(run("readelf -lW " + quote(program(name).string())), "GNU_RELRO")) << name;
        EXPECT_TRUE(has(run("nm -D " + quote(program(name).string())), "__stack_chk_fail")) << name;
    }
}

}  // namespace
