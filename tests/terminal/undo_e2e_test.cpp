// Undo in a real terminal: a row of a demo form deleted with Shift+Delete,
// taken back with Alt+Backspace, the form saved: the file is the original,
// byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using namespace kestra::test;

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(UndoInTmux, ADeletedRowTakenBackSavesTheOriginal) {
    const char* source = std::getenv("KESTRA_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const fs::path dir = scratchDirectory("kestra-undo-");
    fs::copy_file(fs::path(source) / "data" / "samples" / "INVOICE.FM_", dir / "INVOICE.FM_");
    std::ofstream(dir / "KS.INI", std::ios::binary) << "PLAIN   .PRT\r\n\x1A";
    const std::string original = slurp(dir / "INVOICE.FM_");
    ASSERT_FALSE(original.empty());

    Tmux t(binary("kestra"), dir);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitUntilShown("Any Other Key to Continue"));
    ASSERT_TRUE(t.sendUntil("Enter", "Edit Master Form"));
    ASSERT_TRUE(t.sendUntil("Down Down Enter", "INVOICE .FM_"));
    ASSERT_TRUE(t.sendUntil("Enter", "MASTER")) << "the master was not opened";
    ASSERT_TRUE(t.sendUntil("Down Down", "\u2588   3    1"));
    ASSERT_TRUE(t.screenHas("Invoice No."));
    // Shift+Delete takes the row of the invoice number away, Alt+Backspace
    // brings it back.
    t.send("S-DC");
    ASSERT_TRUE(waitFor([&] { return !t.screenHas("Invoice No."); })) << "no row deleted";
    ASSERT_TRUE(t.sendUntil("M-BSpace", "Invoice No.")) << "the row did not come back";
    ASSERT_TRUE(t.sendUntil("Escape", "S - Save"));
    ASSERT_TRUE(t.sendUntil("s", "Formatted"));
    t.send("Enter");
    ASSERT_TRUE(waitFor([&] { return fs::exists(dir / "INVOICE.BAK"); })) << "not saved";
    ASSERT_TRUE(waitFor([&] { return slurp(dir / "INVOICE.FM_") == original; }))
        << "the saved form differs from the original";
    EXPECT_EQ(slurp(dir / "INVOICE.BAK"), original);
    fs::remove_all(dir);
}

}  // namespace
