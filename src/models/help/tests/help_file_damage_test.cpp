// The help file generator on sources with over-long lines: the lines are
// reported and nothing is written outside the records.
#include <gtest/gtest.h>

#include <string>

#include "models/help/help_file.h"

namespace kestra {
namespace {

bool hasError(const HelpBuild& b, const std::string& part) {
    for (const auto& e : b.errors)
        if (e.find(part) != std::string::npos) return true;
    return false;
}

TEST(HelpFileDamage, OverlongLinesOfTheLastTopicAreReported) {
    // FillArea's records end the file, so a long line there, in its title
    // or in its text, would run past the file's end.
    const std::string huge(1 << 20, 'x');
    struct Case {
        const char* what;
        std::string source;
        std::string error;
    };
    const Case cases[] = {
        {"title", "@topic FillArea\n" + huge + "\n", "kshelp.txt:2: topic FillArea title: 1048576"},
        {"text line", "@topic FillArea\nFill Area\n" + huge + "\n",
         "kshelp.txt:3: topic FillArea page 1 line 1: 1048576"},
        {"line of an earlier topic", "@topic MainMenu\nMain Menu\nok\n" + huge + "\n",
         "kshelp.txt:4: topic MainMenu page 1 line 2: 1048576"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HelpBuild b = buildHelpFile(c.source);
        EXPECT_FALSE(b.ok());
        EXPECT_TRUE(b.bytes.empty());
        EXPECT_TRUE(hasError(b, c.error + " characters, at most 80 fit a line"))
            << testing::PrintToString(b.errors);
    }
}

}  // namespace
}  // namespace kestra
