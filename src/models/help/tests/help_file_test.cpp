// The help file generator and its checks, and the help file shipped with
// the program.
#include "models/help/help_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace kestra {
namespace {

namespace fs = std::filesystem;

// For the table's names the result ends far short of column 73, which a title has to leave blank,
// so these titles pass both the build and the check: "  MainMenu help" is 15 characters long.
std::string title(const std::string& name) {
    return "  " + name + " help";
}

// A valid source: every topic with a title and the text lines given (one
// line "text of NAME" unless told otherwise).
std::string source(const std::map<std::string, std::vector<std::string>>& texts = {}) {
    // A comment and a blank line may stand before the first @topic, while plain text in that place
    // is a fault.
    std::string s = "@# a comment line\n\n";
    for (const auto& e : helpTopicTable()) {
        s += "@topic " + std::string(e.name) + "\n" + title(e.name) + "\n";
        // A key in `texts` that is not a name of the table has no effect, so a misspelt one leaves
        // the default text in place.
        auto it = texts.find(e.name);
        if (it == texts.end()) {
            s += "text of " + std::string(e.name) + "\n";
        } else {
            for (const auto& l : it->second) s += l + "\n";
        }
        // This closing blank line does not count against the topic's capacity: MainMenu with its
        // full 57 lines still builds although the blank follows them.
        s += "\n";
    }
    return s;
}

std::vector<std::string> numbered(int n, const std::string& prefix = "L") {
    std::vector<std::string> v;
    for (int i = 1; i <= n; ++i) v.push_back(prefix + std::to_string(i));
    return v;
}

// `s` may hold at most 80 characters. The subtraction is unsigned, so for a longer one it would
// wrap round to a huge count.
std::string pad(const std::string& s) {
    return s + std::string(80 - s.size(), ' ');
}

// Binary mode keeps CR and LF as they are on disk, which the record offsets rely on. A file that
// cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> readHostFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// An unset variable and an empty one both come back as an empty string; the test is needed because
// a string must not be built from a null pointer.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The build tree: KESTRA_BINARY_DIR, else the parent of the working
// directory, which is this folder's build directory.
fs::path binaryDir() {
    const std::string dir = env("KESTRA_BINARY_DIR");
    return dir.empty() ? fs::current_path().parent_path() : fs::path(dir);
}

TEST(HelpFileBuild, PlacesEveryTopicAtItsRecordsAsEightyCharacterLines) {
    // The blank line in the middle of Move must keep a record of its own. Move starts at 363, so
    // its three lines fall on records 365, 366 and 367, and the unused 368 reads as blanks.
    const HelpBuild b = buildHelpFile(source({{"Move", {"first", "", "third"}}}));
    ASSERT_TRUE(b.ok()) << b.errors.front();
    ASSERT_EQ(b.bytes.size(), 513u * 82u);  // FillArea ends at record 513
    // `at` is the offset of a record's first byte, so CR and LF lie 80 and 81 bytes on, and at /
    // 82 + 1 is the record number. The size asserted above keeps both indexes inside the vector.
    for (size_t at = 0; at < b.bytes.size(); at += 82) {
        ASSERT_EQ(b.bytes[at + 80], '\r') << "record " << at / 82 + 1;
        ASSERT_EQ(b.bytes[at + 81], '\n') << "record " << at / 82 + 1;
    }
    for (const auto& e : helpTopicTable()) {
        EXPECT_EQ(helpRecord(b.bytes, e.topic.firstRecord), pad(title(e.name))) << e.name;
        EXPECT_EQ(helpRecord(b.bytes, e.topic.firstRecord + 1), pad("")) << e.name;
    }
    const int move = HelpTopics::Move.firstRecord;
    EXPECT_EQ(helpRecord(b.bytes, move + 2), pad("first"));
    EXPECT_EQ(helpRecord(b.bytes, move + 3), pad(""));
    EXPECT_EQ(helpRecord(b.bytes, move + 4), pad("third"));
    EXPECT_EQ(helpRecord(b.bytes, move + 5), pad(""));
    EXPECT_TRUE(checkHelpFile(b.bytes).empty());
}

TEST(HelpFileBuild, TextRunsOnFromPageToPageEighteenRecordsApart) {
    // MainMenu: three pages of 21 lines, 57 text lines in all.
    const HelpBuild b = buildHelpFile(source({{"MainMenu", numbered(57)}}));
    ASSERT_TRUE(b.ok()) << b.errors.front();
    const HelpTopic t = HelpTopics::MainMenu;
    // A page shows 21 records but the next one starts only 18 further on, so neighbours share
    // three lines: page 1 shows L1 to L21 and page 2 begins again at L19. Page 3 starts at record
    // 39, which puts L57 on record 59, the topic's last.
    EXPECT_EQ(helpRecord(b.bytes, t.pageStart(1)), pad("L1"));
    EXPECT_EQ(helpRecord(b.bytes, t.pageStart(1) + 20), pad("L21"));
    EXPECT_EQ(helpRecord(b.bytes, t.pageStart(2)), pad("L19"));
    EXPECT_EQ(helpRecord(b.bytes, t.pageStart(3) + 20), pad("L57"));
    EXPECT_EQ(t.pageStart(3) + 20, t.lastRecord());
}

TEST(HelpFileBuild, PageMarkersMustStandWhereThePageStarts) {
    auto lines = numbered(40);
    lines.insert(lines.begin() + 18, "@page 2");
    EXPECT_TRUE(buildHelpFile(source({{"FillIn", lines}})).ok());

    lines = numbered(40);
    // One place earlier the marker stands before L18, so it no longer agrees with the page start
    // and is refused.
    lines.insert(lines.begin() + 17, "@page 2");
    const HelpBuild b = buildHelpFile(source({{"FillIn", lines}}));
    ASSERT_FALSE(b.ok());
    EXPECT_NE(b.errors.front().find("topic FillIn: page 2 starts at text line 19"),
              std::string::npos)
        << b.errors.front();
}

struct BadSourceCase {
    const char* what;
    std::string source;
    std::string message;  // expected in the first fault
};

TEST(HelpFileBuild, RefusesFaultySourcesNamingTopicAndLine) {
    const std::string longLine(81, 'x');
    const std::string source80 = source({{"Erase", {std::string(80, 'x')}}});
    std::string duplicate = source() + "@topic Move\n  again\n";
    std::string missing = source();
    // Cutting from this directive to the end removes FillArea alone because it is the last topic;
    // one placed after it would be lost too.
    missing.erase(missing.find("@topic FillArea"));
    std::string unknown = source() + "@topic Nonsense\n  title\n";
    // The overflow numbers follow from the topic table. Erase starts at 412 and its 12 text lines
    // fill records 414 to 425, so a 13th would land on 426, the title of DrawGrid. MainMenu holds
    // 2 * 18 + 21 = 57 lines.
    const std::vector<BadSourceCase> cases = {
        {"line of 81 characters", source({{"Erase", {"ok", longLine}}}),
         "topic Erase page 1 line 2: 81 characters, at most 80"},
        {"overflow into the next topic", source({{"Erase", numbered(13)}}),
         "topic Erase has 13 text lines, its 1 page shows 12; this line would fall on record 426"},
        {"overflow of a three-page topic", source({{"MainMenu", numbered(58)}}),
         "topic MainMenu has 58 text lines, its 3 pages show 57"},
        {"unknown topic", unknown, "unknown topic \"Nonsense\""},
        {"duplicate topic", duplicate, "topic Move appears twice"},
        {"missing topic", missing, "topic FillArea is missing"},
        {"title over the page number", "@topic MainMenu\n" + std::string(73, 'T') + "\n",
         "topic MainMenu title: column 73 must stay blank"},
        {"tab in a line", source({{"Copy", {"a\tb"}}}), "topic Copy page 1 line 1: a tab"},
        {"unknown directive", "@include x\n" + source(), "unknown directive \"@include x\""},
        {"text before the first topic", "stray\n" + source(), "text before the first @topic"},
    };
    // These two sources sit exactly on the limits, which shows that the faults for 81 characters
    // and 13 lines begin one past them.
    EXPECT_TRUE(buildHelpFile(source80).ok()) << "80 characters fit";
    EXPECT_TRUE(buildHelpFile(source({{"Erase", numbered(12)}})).ok()) << "12 lines fit";
    for (const auto& c : cases) {
        const HelpBuild b = buildHelpFile(c.source, "src.txt");
        ASSERT_FALSE(b.ok()) << c.what;
        EXPECT_TRUE(b.bytes.empty()) << c.what;
        // Only the first fault is compared, so the order of reporting matters. The source with
        // nothing but a MainMenu title also lacks the other topics, yet its title fault has to
        // come first.
        EXPECT_NE(b.errors.front().find(c.message), std::string::npos)
            << c.what << ": " << b.errors.front();
        // With position 0, rfind can match only at the very start, which makes this a prefix test.
        EXPECT_EQ(b.errors.front().rfind("src.txt:", 0), 0u) << c.what << ": " << b.errors.front();
    }
}

TEST(HelpFileBuild, FaultNamesTheSourceLineOfTheOffendingText) {
    const std::string s = "@topic MainMenu\n  Title\n\nshort\n" + std::string(90, 'y') + "\n";
    const HelpBuild b = buildHelpFile(s, "k.txt");
    ASSERT_FALSE(b.ok());
    EXPECT_EQ(b.errors.front().rfind("k.txt:5: topic MainMenu page 1 line 3: 90 characters", 0), 0u)
        << b.errors.front();
}

TEST(HelpFileCheck, FindsDamagedRecordsAndTopics) {
    const std::vector<uint8_t> good = buildHelpFile(source()).bytes;
    ASSERT_FALSE(good.empty());
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::string fault;
    };
    // Turns a record and a column, both counted from 1, into a byte offset: at(7, 81) is 6 * 82 +
    // 80 = 572, the CR of record 7.
    auto at = [](int record, int column) {
        return static_cast<size_t>(record - 1) * 82 + column - 1;
    };
    // Record 178 belongs to no topic, since EditMaster ends at 177 and FileList starts at 179.
    // Cutting at at(500, 1) leaves 499 whole records, so the size still divides by 82 and the
    // fault is the topic's missing records.
    const std::vector<Case> cases = {
        {"short record", [&](auto& f) { f.erase(f.begin() + at(5, 80)); },
         "not a whole number of 82-byte records"},
        {"missing line end", [&](auto& f) { f[at(7, 81)] = ' '; },
         "record 7 does not end in CR LF"},
        {"line end inside a line", [&](auto& f) { f[at(9, 3)] = '\n'; },
         "record 9 holds a line end at column 3"},
        {"text between topics", [&](auto& f) { f[at(178, 1)] = 'x'; },
         "record 178 lies between topics"},
        {"blank title", [&](auto& f) { std::fill_n(f.begin() + at(363, 1), 80, ' '); },
         "topic Move: its title record 363 is blank"},
        {"title over the page count", [&](auto& f) { f[at(1, 79)] = '9'; },
         "topic MainMenu: title column 79 is not blank"},
        {"hidden record used", [&](auto& f) { f[at(61, 1)] = 'x'; },
         "topic FillIn: record 61, which is never shown, is not blank"},
        {"file cut short", [&](auto& f) { f.resize(at(500, 1)); },
         "topic FillArea needs records up to 513, the file has 499"},
    };
    EXPECT_TRUE(checkHelpFile(good).empty());
    for (const auto& c : cases) {
        // A fresh copy for each case keeps one damage from carrying over into the next.
        std::vector<uint8_t> f = good;
        c.damage(f);
        const auto faults = checkHelpFile(f);
        ASSERT_FALSE(faults.empty()) << c.what;
        bool found = false;
        // The whole list is searched, because the order of the faults is not part of what this
        // test demands.
        for (const auto& x : faults) found = found || x.find(c.fault) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": " << faults.front();
    }
}

TEST(HelpFileRecords, RecordsPastTheEndReadAsBlanks) {
    // 92 bytes are one full record and ten bytes of a second. Record 1 yields 80 characters
    // because the two line-end bytes are left out.
    std::vector<uint8_t> f(82 + 10, 'a');
    EXPECT_EQ(helpRecord(f, 1), std::string(80, 'a'));
    EXPECT_EQ(helpRecord(f, 2), std::string(10, 'a') + std::string(70, ' '));
    EXPECT_EQ(helpRecord(f, 3), pad(""));
    EXPECT_EQ(helpRecord({}, 1), pad(""));
}

TEST(HelpFileTopics, TopicsLieInOrderWithoutOverlap) {
    // Zero lets the first topic start at record 1. The strict comparison allows gaps, as between
    // 177 and 179, but no shared record.
    int previousLast = 0;
    for (const auto& e : helpTopicTable()) {
        EXPECT_GT(e.topic.firstRecord, previousLast) << e.name;
        EXPECT_LE(e.topic.lastLine, 20) << e.name;  // rows 3..23
        previousLast = e.topic.lastRecord();
    }
}

// The help file shipped with the program: the file the build generated
// passes every check, holds each topic's title at the topic's first record
// (the titles as the help file's readers expect them, written here), and
// has text on every page.
TEST(ShippedHelpFile, GeneratedFileHoldsEveryTopic) {
    const fs::path hlp = binaryDir() / "help" / "KSHELP.HLP";
    ASSERT_TRUE(fs::exists(hlp)) << hlp << " was not generated (target kshelp)";
    const std::vector<uint8_t> shipped = readHostFile(hlp);
    EXPECT_TRUE(checkHelpFile(shipped).empty()) << checkHelpFile(shipped).front();
    const std::map<std::string, std::string> titles = {
        {"MainMenu", "THE MAIN MENU"},
        {"FillIn", "FILLING IN A FORM"},
        {"EditMaster", "EDITING A MASTER FORM"},
        {"FileList", "CHOOSING A FILE"},
        {"PathField", "THE FORMS DIRECTORY"},
        {"CommandLine", "THE COMMAND LINE"},
        {"SaveLine", "SAVING THE FORM"},
        {"SaveChanges", "SAVE THE CHANGES?"},
        {"Overwrite", "THE FILE ALREADY EXISTS"},
        {"NotLoadable", "THE FILE CANNOT BE LOADED"},
        {"FormWidth", "THE FORM WIDTH"},
        {"TabStops", "SETTING TAB STOPS"},
        {"PrintOptions", "PRINTING THE FORM"},
        {"Move", "MOVE"},
        {"Copy", "COPY"},
        {"Erase", "ERASE"},
        {"DrawGrid", "DRAW GRID"},
        {"DrawLines", "DRAW LINES"},
        {"Duplicate", "DUPLICATE"},
        {"FillArea", "FILL AREA"},
    };
    for (const auto& e : helpTopicTable()) {
        // at() throws for a name without an entry, so a topic added to the table needs its title
        // in this map as well.
        std::string want = "  KESTRA HELP  -  " + titles.at(e.name);
        // Filling up to column 68 puts "Page" on columns 69 to 72 and "of" on 76 and 77, which
        // leaves 74 free for the page number and 78 to 80 for the page count.
        want.resize(68, ' ');
        EXPECT_EQ(helpRecord(shipped, e.topic.firstRecord), pad(want + "Page   of")) << e.name;
        // Every page of every topic has something to say.
        for (int p = 1; p <= e.topic.pages; ++p) {
            bool text = false;
            for (int r = 0; r <= e.topic.lastLine; ++r)
                text = text || helpRecord(shipped, e.topic.pageStart(p) + r) != pad("");
            EXPECT_TRUE(text) << e.name << " page " << p << " is empty";
        }
    }
}

// The build step refuses a faulty source: non-zero exit, no file left.
TEST(ShippedHelpFile, GeneratorFailsOnAFaultySource) {
    const fs::path tool = binaryDir() / "help" / "kestra-helpgen";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("kshelp-gen-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // fully written before the generator reads them.
        std::ofstream(dir / "bad.txt") << source({{"Erase", numbered(13)}});
        std::ofstream(dir / "good.txt") << source();
    }
    // The error output goes to a file because std::system returns only a status, and the text of
    // the fault is checked too.
    const std::string run = tool.string() + " " + (dir / "bad.txt").string() + " " +
                            (dir / "out.hlp").string() + " 2>" + (dir / "err.txt").string();
    EXPECT_NE(std::system(run.c_str()), 0);
    // This has to be checked before the second run, which writes to the same path.
    EXPECT_FALSE(fs::exists(dir / "out.hlp"));
    std::ifstream err(dir / "err.txt");
    // Without the extra parentheses round the first iterator this line would declare a function.
    const std::string msg((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(msg.find("topic Erase has 13 text lines"), std::string::npos) << msg;

    const std::string ok =
        tool.string() + " " + (dir / "good.txt").string() + " " + (dir / "out.hlp").string();
    EXPECT_EQ(std::system(ok.c_str()), 0);
    // Each topic's title at its first record, its text on the first line of
    // its first page, blank records between.
    const std::vector<uint8_t> out = readHostFile(dir / "out.hlp");
    ASSERT_EQ(out.size() % HelpRecordBytes, 0u);
    EXPECT_EQ(helpRecord(out, 1), pad("  MainMenu help"));
    EXPECT_EQ(helpRecord(out, 2), pad(""));
    EXPECT_EQ(helpRecord(out, 3), pad("text of MainMenu"));
    EXPECT_EQ(helpRecord(out, 4), pad(""));
    // Erase has its single default line this time: the title is on 412 and the text on 414, past
    // the unshown 413.
    EXPECT_EQ(helpRecord(out, 412), pad("  Erase help"));
    EXPECT_EQ(helpRecord(out, 414), pad("text of Erase"));
    EXPECT_EQ(helpRecord(out, 496), pad("  FillArea help"));
    EXPECT_EQ(out[HelpRecordBytes - 2], '\r');
    EXPECT_EQ(out[HelpRecordBytes - 1], '\n');
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kestra
