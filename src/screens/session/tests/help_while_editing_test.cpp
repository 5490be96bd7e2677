// Help while a form is open never costs the form: a help file that cannot be
// read, or a start-up directory removed under the program, shows empty help
// pages, and the form is then saved elsewhere with every edit.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "models/form/form_file.h"
#include "platform/terminal/key_script.h"
#include "screens/session/tests/form_session.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;
using test::FormSession;

TEST(HelpWhileEditing, AHelpFileThatCannotBeReadKeepsTheFormOpen) {
    enum class Damage { Directory, Fifo, StartupDirectoryGone };
    for (Damage damage : {Damage::Directory, Damage::Fifo, Damage::StartupDirectoryGone}) {
        SCOPED_TRACE(static_cast<int>(damage));
        FormSession t;
        fs::create_directories(t.tp.hostPath("OTHER"));
        const fs::path help = t.tp.startDir() / "KSHELP.HLP";
        if (damage == Damage::Directory) fs::create_directories(help);
        if (damage == Damage::Fifo) {
            ASSERT_EQ(::mkfifo(help.c_str(), 0600), 0);
        }
        // A new master with "ABC" typed, then help; the save goes to
        // C:\OTHER with the path field (Ctrl-E empties it).
        const std::string saving = "Escape s \"KEPT\" Tab C-e \"C:\\\\OTHER\" Enter";
        t.tp.keys("Space Down Enter Enter \"ABC\" M-h Escape " + saving);
        if (damage == Damage::StartupDirectoryGone) {
            // Remove the start-up directory just before Alt-H is read.
            t.tp.console().atKeysLeft(parseKeyScript("M-h Escape " + saving).size(),
                                      [&] { fs::remove_all(t.tp.startDir()); });
        }
        t.tp.writeFile("KS.INI", "PLAIN   .PRT\r\n\x1A");
        ASSERT_TRUE(t.tp.runProgram().waiting);
        std::ifstream in(t.tp.hostPath("OTHER/KEPT.FM_"), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        FormDocument saved;
        ASSERT_EQ(decodeForm(saved, bytes), FormDamage::None);
        EXPECT_EQ(saved.ch(1, 1), 'A');
        EXPECT_EQ(saved.ch(1, 3), 'C');
    }
}

}  // namespace
}  // namespace kestra
