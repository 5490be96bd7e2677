// The printer definitions' readable sources: the shipped .PRT files (beside
// their sources, and those the build made for the install) are exactly what
// the sources make, and the source rules (names, bytes, quoting, item
// numbers) give the bytes a definition file must hold.
#include "models/print/definition_source.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "models/print/printer_definition.h"
#include "models/print/tests/shipped_files.h"

namespace {

using namespace kestra;
namespace fs = std::filesystem;

// A source of 31 items: `first` as item 1's tokens, the rest empty.
std::string sourceWith(const std::string& first) {
    std::string s = "# a comment line\n 1  " + first + "\n";
    for (int i = 2; i <= 31; ++i) s += std::to_string(i) + " -\n";
    return s;
}

// Makes a whole definition and keeps the bytes before the first CR LF, so the result includes any
// quotes put around the item. An item that itself held CR LF would come back cut short.
std::string firstItem(const std::string& tokens) {
    const std::vector<uint8_t> file = makeDefinitionFile(sourceWith(tokens), "t.src");
    const std::string text(file.begin(), file.end());
    return text.substr(0, text.find("\r\n"));
}

TEST(DefinitionSource, ShippedFilesAreWhatTheirSourcesMake) {
    const fs::path printers = test::sourceDir() / "data" / "printers";
    // Names the build tree. The assertion has to stop the test here, because a path cannot be
    // built from a null pointer further down.
    const char* binary = std::getenv("KESTRA_BINARY_DIR");
    ASSERT_NE(binary, nullptr);
    int sources = 0;
    for (const auto& entry : fs::directory_iterator(printers)) {
        const fs::path path = entry.path();
        // This covers a .PRT without a source. The opposite case, a source without its .PRT, shows
        // up in the byte comparisons below.
        if (path.extension() == ".PRT") {
            EXPECT_TRUE(fs::exists(fs::path(path).replace_extension(".src")))
                << path.filename() << " has no source";
        }
        if (path.extension() != ".src") continue;
        ++sources;
        const std::vector<uint8_t> source = test::readBytes(path);
        const std::vector<uint8_t> made =
            makeDefinitionFile(std::string(source.begin(), source.end()), path.filename());
        const std::string prt = path.stem().string() + ".PRT";
        // Both copies are compared with the same freshly made bytes, so a failure tells whether
        // the copy in the source tree or the one in the build tree is stale.
        EXPECT_EQ(test::readBytes(printers / prt), made)
            << prt << " in data/printers/ is not what " << path.filename()
            << " makes: copy the one the build made (print/" << prt << " in the build tree)";
        EXPECT_EQ(test::readBytes(fs::path(binary) / "print" / prt), made)
            << prt << " of the build is not what " << path.filename() << " makes";
        EXPECT_FALSE(parsePrinterDefinition(made).name.empty()) << prt;
    }
    // Without a count, a directory holding no sources would pass the loop unnoticed. Adding or
    // removing a definition means changing this number.
    EXPECT_EQ(sources, 4);
}

TEST(DefinitionSource, TokensMakeTheirBytes) {
    // The expected bytes for NUL are written as two adjacent literals because C is a hex digit: in
    // one literal, \x1b followed by C would be read as a single longer escape.
    const struct {
        const char* tokens;
        std::string item;
    } cases[] = {
        {"'Epson FX'", "Epson FX"},
        {"ESC '@' ESC 't' 1", "\x1b@\x1bt\x01"},
        {"SI SO DC2 DC4", "\x0f\x0e\x12\x14"},
        {"ESC 'C' NUL 11", std::string("\x1b"
                                       "C\xff\x0b")},  // NUL written as 255
        {"254", "\xfe"},
        {"-", ""},
        {"'a # b'  # the comment", "a # b"},
        {"'a,b'", "\"a,b\""},          // a comma: quoted
        {"' lead'", "\" lead\""},      // a leading blank: quoted
        {"'trail' 32", "\"trail \""},  // a trailing blank: quoted
        {"9 'x'", "\"\tx\""},          // a leading tab: quoted
        {"ESC '(s' '10H'", "\x1b(s10H"},
    };
    for (const auto& c : cases) EXPECT_EQ(firstItem(c.tokens), c.item) << c.tokens;
}

TEST(DefinitionSource, FaultsAreNamedWithTheirLine) {
    const struct {
        std::string source;
        const char* message;
    } cases[] = {
        {sourceWith("0"), "t.src:2: byte 0 cannot stand in a definition (use NUL for 0)"},
        {sourceWith("255"), "t.src:2: byte 255 cannot stand"},
        {sourceWith("ESCAPE"), "t.src:2: unknown token ESCAPE"},
        {sourceWith("'open"), "t.src:2: a quote is not closed"},
        {sourceWith("'a,\"b'"), "t.src:2: an item that needs quotes cannot hold a double quote"},
        {"1 -\n3 -\n", "t.src:2: item 2 expected, found 3"},
        {"1 -\n2 -\n", "t.src: 31 items expected, found 2"},
        {sourceWith("-") + "32 -\n", "t.src:33: a definition has 31 items"},
    };
    for (const auto& c : cases) {
        try {
            makeDefinitionFile(c.source, "t.src");
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const DefinitionSourceError& e) {
            // Only the beginning has to match, so a case may give a shortened message, as the one
            // for byte 255 does.
            EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.message).size()), c.message);
        }
    }
}

}  // namespace
