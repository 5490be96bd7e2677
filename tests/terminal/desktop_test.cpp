// The desktop: the entry passes desktop-file-validate and opens a form in
// Kestra in a terminal; with the forms' file types installed in a test home,
// xdg-mime knows a master, a filled form and a form that lost its name, hands
// them to Kestra, and leaves other files that begin with the same byte (xz)
// to their own type.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

const fs::path Desktop = fs::path(KESTRA_SOURCE_DIR) / "data" / "desktop";

// `command -v` prints something for a command the shell can find and nothing otherwise, so empty
// output means the tool is missing. The name goes into the shell line unquoted and must be a plain
// word.
bool have(const char* tool) {
    return !run(std::string("command -v ") + tool).empty();
}

// Strips newlines and spaces from the end only, so a tool's output can be compared with a bare
// string: "kestra.desktop\n" becomes "kestra.desktop".
std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

TEST(Desktop, TheEntryIsValidAndOpensTheFileInKestraInATerminal) {
    if (!have("desktop-file-validate"))
        GTEST_SKIP() << "desktop-file-validate is not installed (dev/scripts/deps.sh installs "
                        "desktop-file-utils): the entry is not checked";
    int status = -1;
    const std::string said = run(
        "desktop-file-validate " + quote((Desktop / "kestra.desktop").string()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
    // The validator can exit with 0 and still print warnings or hints, so its output must be empty
    // too.
    EXPECT_EQ(said, "");
    const std::string entry = slurp(Desktop / "kestra.desktop");
    // The newlines at both ends make each key match as a whole line: "Exec=kestra %f" inside a
    // "TryExec=" line or with more arguments after it would not count.
    for (const char* line :
         {"\nExec=kestra %f\n", "\nTerminal=true\n", "\nIcon=kestra\n",
          "\nMimeType=application/x-kestra-master;application/x-kestra-filled;\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
}

TEST(Desktop, XdgMimeKnowsTheFormsAndHandsThemToKestra) {
    // The skip returns from the test before the scratch directory is made, so it leaves nothing to
    // remove.
    for (const char* tool : {"xdg-mime", "update-mime-database", "update-desktop-database"})
        if (!have(tool))
            GTEST_SKIP() << tool
                         << " is not installed (dev/scripts/deps.sh installs xdg-utils, "
                            "shared-mime-info and desktop-file-utils): the file types are not "
                            "checked";
    const fs::path home = scratchDirectory("kestra-mime-");
    const fs::path share = home / "share";
    fs::create_directories(share / "mime/packages");
    fs::create_directories(share / "applications");
    fs::copy_file(Desktop / "kestra-forms.xml", share / "mime/packages/kestra.xml");
    fs::copy_file(Desktop / "kestra.desktop", share / "applications/kestra.desktop");
    int status = -1;
    // Lookups read the databases built here from the copied files, not the XML package itself, so
    // both updates must follow the copies and come before the first query.
    run("update-mime-database " + quote((share / "mime").string()), &status);
    ASSERT_EQ(status, 0);
    run("update-desktop-database " + quote((share / "applications").string()), &status);
    ASSERT_EQ(status, 0);
    const fs::path samples = fs::path(KESTRA_SOURCE_DIR) / "data" / "samples";
    fs::copy_file(samples / "INVOICE.FM_", home / "INVOICE.FM_");
    // The lower-case name checks that the extension is recognised in either case.
    fs::copy_file(samples / "INVOICE.FMS", home / "invoice.fms");
    // Without an extension, only the file's content can give its type.
    fs::copy_file(samples / "ORDER.FM_", home / "order-form");
    // An xz stream begins with 0xFD too.
    run("printf 'forms' | xz -c > " + quote((home / "notes.xz").string()));
    // An empty environment keeps the caller's desktop session and settings from changing the
    // answers; /usr/share still supplies the system's own types, such as xz.
    const std::string env = "env -i PATH=/usr/bin:/bin HOME=" + quote(home.string()) +
                            " XDG_DATA_HOME=" + quote(share.string()) +
                            " XDG_DATA_DIRS=/usr/share ";
    const auto type = [&](const char* file) {
        return trimmed(run(env + "xdg-mime query filetype " + quote((home / file).string())));
    };
    EXPECT_EQ(type("INVOICE.FM_"), "application/x-kestra-master");
    EXPECT_EQ(type("invoice.fms"), "application/x-kestra-filled");
    EXPECT_EQ(type("order-form"), "application/x-kestra-master");
    // Without xz, the shell's redirection still creates notes.xz, but empty, so its type would
    // prove nothing.
    if (have("xz")) {
        EXPECT_EQ(type("notes.xz"), "application/x-xz");
    }
    for (const char* mime : {"application/x-kestra-master", "application/x-kestra-filled"})
        EXPECT_EQ(trimmed(run(env + "xdg-mime query default " + mime)), "kestra.desktop") << mime;
    fs::remove_all(home);
}

}  // namespace
