// Whole-program scenarios for cases of opening and saving forms that the
// other suites do not reach: file names whose extensions are shorter than
// three letters.
#include <gtest/gtest.h>

#include <string>

#include "screens/session/tests/form_session.h"

namespace kestra {
namespace {

using test::FormSession;

// Edit Master Form on a file whose name does not end in "_": the question
// names the file as the list does, base name in 8 columns then the dot and
// extension, whatever the extension's length, so the message and its
// answer always stand in the same columns.
TEST(FormEdgeCases, MasterQuestionNamesFilesWithShortExtensions) {
    struct Case {
        const char* file;
        const char* shown;  // columns 1 to 12 of row 25
    };
    for (const Case& c : {Case{"DOC.TX", "DOC     .TX "}, Case{"AB.C", "AB      .C  "},
                          Case{"FORM1.FMS", "FORM1   .FMS"}}) {
        FormSession s;
        s.tp.writeFile(c.file, "Hello\r\n");
        // All files are listed; the file sorts before KS.INI.
        s.session("M-f Down Down Enter Enter");
        EXPECT_EQ(s.row25(0), std::string(c.shown) +
                                  "  Is Not a Master Form.   Continue  (Y/N)  N" +
                                  std::string(24, ' '))
            << c.file;
        EXPECT_EQ(s.tp.attr(25, 56, 0), 0x0A) << c.file;
        EXPECT_EQ(s.p.screen.cursorColumn(), 56) << c.file;
    }
}

}  // namespace
}  // namespace kestra
