// The definition item reader and the load of a definition, on byte fixtures.
#include "models/print/printer_definition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kestra {
namespace {

// Copies by length, not up to a terminator, so NUL bytes in a fixture reach the reader. A char of
// 0xFF becomes the byte 255 even where char is signed.
std::vector<uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

// Every string item the reader finds, until the end of the file.
std::vector<std::string> allItems(const std::string& file) {
    // The bytes sit in a local declared before the reader, so they outlive it whether or not it
    // keeps its own copy.
    std::vector<uint8_t> bytes = bytesOf(file);
    DefinitionReader reader(bytes);
    // An empty item is still an engaged optional, so it is collected as "" and the loop goes on.
    // Only the end of the data ends it.
    std::vector<std::string> items;
    while (auto item = reader.nextString()) items.push_back(*item);
    return items;
}

struct ReaderCase {
    const char* what;
    // A std::string, because one fixture has NUL bytes in the middle and a plain C string would
    // stop at the first.
    std::string file;
    std::vector<std::string> items;
};

TEST(DefinitionReader, SplitsItemsByTheRules) {
    using namespace std::string_literals;
    // In "A\n\rB\r\nC" the LF takes the CR behind it along, so that CR does not end the item: AB
    // comes out whole and the next CR LF ends it. The 0x1A fixtures split their literals before
    // the B because B is a hex digit and would be read as part of the escape.
    const ReaderCase cases[] = {
        {"comma and blank split an unquoted line", "ABC, DEF\r\n", {"ABC", "DEF"}},
        {"quotes keep the comma and the blank", "\"ABC, DEF\"\r\n", {"ABC, DEF"}},
        {"a line of blanks is an empty item", "   \r\nX\r\n", {"", "X"}},
        {"LF-only line ends run lines together", "AB\nCD\nEF\r\n", {"ABCDEF"}},
        {"an LF followed by CR is dropped as a pair", "A\n\rB\r\nC", {"AB", "C"}},
        {"NUL bytes are dropped everywhere", "A\0B,\0C\r\n\"D\0E\"\r\n"s, {"AB", "C", "DE"}},
        {"leading blanks and tabs go, trailing blanks go", "  \tX  ,Y\r\n", {"X", "Y"}},
        {"a bare CR ends an item", "X\rY", {"X", "Y"}},
        {"CR and LF inside quotes belong to the item", "\"A\r\nB\"  ,C\r\n", {"A\r\nB", "C"}},
        {"text after the closing quote is skipped", "\"AB\" xyz\r\nC\r\n", {"AB", "C"}},
        {"a quote inside an unquoted item is kept", "A\"B\r\n", {"A\"B"}},
        {"an unclosed quote runs to the end", "\"AB,\r\nC", {"AB,\r\nC"}},
        {"a comma before a line end leaves an empty item", "X,\r\nY", {"X", "", "Y"}},
        {"a final end-of-file mark is not data", "A\r\nB\x1A", {"A", "B"}},
        {"an inner 0x1A byte is data",
         "A\x1A"
         "B\r\n",
         {"A\x1A"
          "B"}},
        {"nothing after the last line end", "A\r\n", {"A"}},
        {"an empty file has no items", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(allItems(c.file), c.items) << c.what;
}

TEST(DefinitionReader, ReadsNumbersWhichAlsoEndAtABlank) {
    struct NumberCase {
        std::string file;
        std::vector<int> numbers;
    };
    // Text that is no number still yields a 0, so only the end of the data stops the loop below.
    // In " 27 ,31" the blank ends 27; if the comma were not taken with it, an empty item, and so a
    // 0, would show up between 27 and 31.
    const NumberCase cases[] = {
        {"12\r\n27\r\n", {12, 27}},
        {" 27 ,31\r\n", {27, 31}},  // the blanks and the comma go with the first number
        {"1 2\r\n", {1, 2}},        // a blank alone separates two numbers
        {"\"31\"\r\n", {31}},       // quotes are allowed
        {"-5\r\n+7\r\n", {-5, 7}},
        {"abc\r\n12x\r\n", {0, 0}},  // not a decimal number: 0
        {"99999\r\n", {0}},          // beyond 16 bits: 0
        {"\r\n", {0}},               // an empty item: 0
        {"32767\r\n-32768", {32767, -32768}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = bytesOf(c.file);
        DefinitionReader reader(bytes);
        std::vector<int> numbers;
        while (auto n = reader.nextNumber()) numbers.push_back(*n);
        EXPECT_EQ(numbers, c.numbers) << c.file;
    }
}

// A definition of 31 items, one a line; `items[i]` is item i + 1.
std::vector<std::string> baseItems() {
    // Items left untouched are empty strings, which the load accepts for most members; these tests
    // build on that by filling in just what they need.
    std::vector<std::string> items(DefinitionItems);
    items[0] = "TEST PRINTER";
    // Item 3 must not be empty, or the load is refused; the damaged-file test below blanks it to
    // show this.
    items[2] = "\x1B";  // return method
    // Items 7 and 8 are read as numbers and become glyphLow and glyphHigh, here 1 and 31.
    items[6] = "1";
    items[7] = "31";
    return items;
}

std::vector<uint8_t> fileOf(const std::vector<std::string>& items) {
    std::string file;
    // Items are written without quotes, so an item with a comma would be split in two and shift
    // all later ones, and blanks at its ends would be lost.
    for (const auto& item : items) file += item + "\r\n";
    return bytesOf(file);
}

TEST(ParsePrinterDefinition, StoresEveryItemInItsMember) {
    std::vector<std::string> items(DefinitionItems);
    // Each item gets its own text, I1 to I31, so two members stored in each other's place make the
    // comparison fail.
    for (int i = 0; i < DefinitionItems; ++i) items[i] = "I" + std::to_string(i + 1);
    // "I7" and "I8" would both read as 0, so the two number items get real and different values.
    items[6] = "3";
    items[7] = "27";
    PrinterProfile p = parsePrinterDefinition(fileOf(items));
    // The members stand in file order. There are 29 of them: 31 items less the two numbers, which
    // are checked on their own.
    const std::vector<std::string> got = {
        p.name,      p.initCodes,   p.returnMethod,  p.resetTailA,  p.resetTailB,   p.glyphPrefix,
        p.uniOn,     p.biOn,        p.pitch10,       p.pitch12,     p.pitch15,      p.italicOn,
        p.italicOff, p.boldOnA,     p.boldOffA,      p.boldOnB,     p.boldOffB,     p.wideOn,
        p.wideOff,   p.highOn,      p.wideHighExtra, p.highOff,     p.superOn,      p.subOn,
        p.scriptOff, p.condensedOn, p.condensedOff,  p.underlineOn, p.underlineOff,
    };
    std::vector<std::string> want;
    for (int i = 1; i <= DefinitionItems; ++i)
        if (i != 7 && i != 8) want.push_back("I" + std::to_string(i));
    EXPECT_EQ(got, want);
    EXPECT_EQ(p.glyphLow, 3);
    EXPECT_EQ(p.glyphHigh, 27);
    // The return code is the first byte of item 3, which is "I3" here.
    EXPECT_EQ(p.returnCode, 'I');
    EXPECT_FALSE(p.isPlain());
}

// The reader drops NUL bytes, so a file writes 255 where a command needs a NUL, and the load turns
// it back into 0 in the control strings.
TEST(ParsePrinterDefinition, ControlStringsAndTheNulStandIn) {
    auto items = baseItems();
    items[0] = "NAME\xFF";             // the name keeps its 255
    items[1] = "\x1B@\xFF";            // init codes
    items[2] = "\x10rest";             // return method 16
    // The 4 is written as \x34 because a plain 4 after \x1B would be taken as a third hex digit of
    // the escape.
    items[13] = "\x1B\x34";            // italic on: ESC 4
    items[14] = "\x1B\x35";            // italic off: ESC 5
    items[19] = "\x1BW\xFF";           // wide on: ESC W 255
    items[21] = "\x1B[@\x04\xFF\xFF";  // high on with NULs
    PrinterProfile p = parsePrinterDefinition(fileOf(items));
    using namespace std::string_literals;
    EXPECT_EQ(p.name, "NAME\xFF");
    EXPECT_EQ(p.initCodes, "\x1B@\0"s);
    EXPECT_EQ(p.italicOn, "\x1B\x34");
    EXPECT_EQ(p.italicOff, "\x1B\x35");
    EXPECT_EQ(p.wideOn, "\x1BW\0"s);
    // The bytes 1B 5B 40 04 FF FF of the fixture become 1B 5B 40 04 00 00. The s suffix keeps the
    // two NULs in the expected string.
    EXPECT_EQ(p.highOn, "\x1B[@\x04\0\0"s);
    EXPECT_EQ(p.returnCode, 16);
    EXPECT_EQ(p.glyphLow, 1);
    EXPECT_EQ(p.glyphHigh, 31);
}

TEST(ParsePrinterDefinition, PitchStartsOffWithPitch10Pending) {
    auto items = baseItems();
    // Index 10 is item 11, the pitch10 member; the load also puts it in pendingPitch.
    items[10] = "\x1BP";
    PrinterProfile p = parsePrinterDefinition(fileOf(items));
    EXPECT_EQ(p.pendingPitch, "\x1BP");
    EXPECT_EQ(p.pitchLabel, " Off");
    EXPECT_EQ(p.pitchStep, 4);
    EXPECT_FALSE(p.unidirectional);
}

TEST(ParsePrinterDefinition, LastItemMayEndAtTheEndOfTheFile) {
    auto items = baseItems();
    items[30] = "\x1B-0";
    std::vector<uint8_t> bytes = fileOf(items);
    // This works because item 31 has text. Were it empty, the data would end right after item 30's
    // line end and the reader would find no item there.
    bytes.resize(bytes.size() - 2);  // no line end after item 31
    EXPECT_EQ(parsePrinterDefinition(bytes).underlineOff, "\x1B-0");
}

TEST(ParsePrinterDefinition, DamagedFilesAreRefused) {
    auto shortFile = baseItems();
    shortFile.pop_back();
    auto noReturn = baseItems();
    // Blanks are trimmed away, so the item is present but empty, and the refusal names item 3
    // rather than a missing item.
    noReturn[2] = "   ";
    std::string lfOnly;
    // Lone LFs are dropped, so all 31 lines run together into item 1 and item 2 is the first one
    // missing.
    for (const auto& item : baseItems()) lfOnly += item + "\n";

    struct DamagedCase {
        const char* what;
        std::vector<uint8_t> bytes;
        // The number, counted from 1, of the item at which the load gives up.
        int item;
    };
    // In the last case N, an empty item, ESC, three empty items and the 1 make seven items, so the
    // second number, item 8, is the one missing. Blanks with no line end behind them are no item
    // at all, hence item 1 for that case.
    const DamagedCase cases[] = {
        {"empty file", {}, 1},
        {"only blanks", bytesOf("   "), 1},
        {"30 items", fileOf(shortFile), 31},
        {"empty item 3", fileOf(noReturn), 3},
        {"LF-only line ends make one item", bytesOf(lfOnly), 2},
        {"ends inside the numbers", bytesOf("N\r\n\r\n\x1B\r\n\r\n\r\n\r\n1"), 8},
    };
    for (const auto& c : cases) {
        // Caught by hand instead of with EXPECT_THROW, since the item number inside the exception
        // has to be compared too.
        try {
            parsePrinterDefinition(c.bytes);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const DamagedDefinition& e) {
            EXPECT_EQ(e.item, c.item) << c.what;
        }
    }
}

TEST(PrinterDefinition, PlainProfileAndFileNames) {
    PrinterProfile plain = plainPrinterProfile();
    EXPECT_TRUE(plain.isPlain());
    EXPECT_EQ(plain.pitchLabel, " Off");
    EXPECT_EQ(plain.pitchStep, 4);
    EXPECT_TRUE(plain.pendingPitch.empty() && plain.pitch10.empty() && plain.underlineOn.empty());
    EXPECT_EQ(plain.glyphLow, 0);
    EXPECT_EQ(plain.glyphHigh, 0);

    // The name part is padded with blanks to eight characters before the dot; the padding goes and
    // the extension stays. An eight-character name has nothing to drop.
    EXPECT_EQ(definitionFileName("LASER   .PRT"), "LASER.PRT");
    EXPECT_EQ(definitionFileName("EPSONFX .PRT"), "EPSONFX.PRT");
    EXPECT_EQ(definitionFileName("ABCDEFGH.PRT"), "ABCDEFGH.PRT");
}

// The definition files shipped with the program, read from the source tree.
std::vector<uint8_t> shippedFile(const std::string& name) {
    const char* source = std::getenv("KESTRA_SOURCE_DIR");
    if (source == nullptr) {
        // The function returns a value, so a fatal ASSERT cannot be used here. The failure is
        // recorded and empty data returned, which the load then refuses at item 1.
        ADD_FAILURE() << "KESTRA_SOURCE_DIR is not set";
        return {};
    }
    // Binary mode keeps CR LF and 0x1A as they are on disk; text mode on some platforms would
    // change them before the reader sees them.
    std::ifstream in(std::filesystem::path(source) / "data" / "printers" / name, std::ios::binary);
    if (!in) ADD_FAILURE() << name << " is missing";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ShippedDefinitions, EveryFileLoadsWithAShortNameAndAReturnMethod) {
    const char* names[] = {"EPSONFX.PRT", "EPSONLQ.PRT", "IBMPRO.PRT", "HPPCL5.PRT"};
    for (const char* name : names) {
        PrinterProfile p = parsePrinterDefinition(shippedFile(name));
        EXPECT_FALSE(p.isPlain()) << name;
        EXPECT_FALSE(p.name.empty()) << name;
        // At most 20 characters.
        EXPECT_LT(p.name.size(), 21u) << name;
        // A quote, line break or ESC here would mean that the quoting went wrong or a control
        // string slid into the name's place.
        EXPECT_EQ(p.name.find_first_of("\"\r\n\x1B"), std::string::npos) << name;
        EXPECT_FALSE(p.returnMethod.empty()) << name;
        // A bare CR brings the head back for the condensed pass.
        EXPECT_NE(p.returnCode, 8) << name;
        EXPECT_NE(p.returnCode, 16) << name;
        EXPECT_FALSE(p.initCodes.empty()) << name;
        EXPECT_FALSE(p.pitch10.empty()) << name;
        EXPECT_FALSE(p.boldOnA.empty()) << name;
        EXPECT_FALSE(p.underlineOn.empty()) << name;
        EXPECT_FALSE(p.condensedOn.empty()) << name;
        EXPECT_FALSE(p.condensedOff.empty()) << name;
        // Equal bounds are allowed, so a definition with no printable range passes with 0 and 0.
        EXPECT_LE(p.glyphLow, p.glyphHigh) << name;
        EXPECT_LE(p.glyphHigh, 27) << name;
        // A printable range needs the prefix that makes the codes printable.
        if (p.glyphHigh > 0) {
            EXPECT_FALSE(p.glyphPrefix.empty()) << name;
        }
    }
}

TEST(ShippedDefinitions, KeyCommandsOfEachCommandSet) {
    using namespace std::string_literals;
    PrinterProfile fx = parsePrinterDefinition(shippedFile("EPSONFX.PRT"));
    EXPECT_EQ(fx.initCodes, "\x1B@\x1Bt\x01");
    EXPECT_EQ(fx.italicOn, "\x1B\x34");
    EXPECT_EQ(fx.italicOff, "\x1B\x35");
    // The literal is split because E is a hex digit and would otherwise join the \x1B escape.
    EXPECT_EQ(fx.boldOnA,
              "\x1B"
              "E");
    EXPECT_EQ(fx.wideOn, "\x1BW1");
    EXPECT_EQ(fx.highOn, "\x1Bw1");
    EXPECT_EQ(fx.superOn, "\x1BS0");
    EXPECT_EQ(fx.subOn, "\x1BS1");
    EXPECT_EQ(fx.condensedOn, "\x0F");
    EXPECT_EQ(fx.condensedOff, "\x12");
    EXPECT_EQ(fx.underlineOn, "\x1B-1");
    EXPECT_EQ(fx.pitch12, "\x1BM");
    EXPECT_TRUE(fx.pitch15.empty());
    EXPECT_EQ(fx.glyphHigh, 0);

    PrinterProfile lq = parsePrinterDefinition(shippedFile("EPSONLQ.PRT"));
    EXPECT_EQ(lq.pitch15, "\x1Bg");
    // The last two bytes are a count, low byte first: 1 + 0 * 256 = 1.
    EXPECT_EQ(lq.glyphPrefix, "\x1B(^\x01\0"s);  // one byte follows as a character
    EXPECT_EQ(lq.glyphLow, 1);
    EXPECT_EQ(lq.glyphHigh, 27);

    PrinterProfile ibm = parsePrinterDefinition(shippedFile("IBMPRO.PRT"));
    EXPECT_TRUE(ibm.italicOn.empty());                // ESC 4 is top of form there
    EXPECT_EQ(ibm.initCodes, "\x1B\x36\x1B\x35\0"s);  // automatic line feed off
    // After ESC [ @ comes the count 04 00, then four data bytes. On and off differ in the third of
    // these alone, 02 against 01.
    EXPECT_EQ(ibm.highOn, "\x1B[@\x04\0\0\0\x02\0"s);
    EXPECT_EQ(ibm.highOff, "\x1B[@\x04\0\0\0\x01\0"s);
    EXPECT_EQ(ibm.wideOff, "\x1BW\0"s);
    EXPECT_EQ(ibm.pitch10, "\x12");
    EXPECT_EQ(ibm.condensedOff, ibm.pitch10);  // the condensed pass sends it once
    EXPECT_EQ(ibm.glyphPrefix, "\x1B^");

    PrinterProfile hp = parsePrinterDefinition(shippedFile("HPPCL5.PRT"));
    // Only the reset at the start is pinned down; the rest of the init string may change without
    // breaking this test.
    EXPECT_EQ(hp.initCodes.substr(0, 2),
              "\x1B"
              "E");
    EXPECT_EQ(hp.boldOnA, "\x1B(s3B");
    EXPECT_EQ(hp.italicOn, "\x1B(s1S");
    EXPECT_EQ(hp.underlineOn, "\x1B&d0D");
    EXPECT_EQ(hp.underlineOff, "\x1B&d@");
    EXPECT_TRUE(hp.wideOn.empty() && hp.highOn.empty() && hp.superOn.empty() && hp.subOn.empty());
    EXPECT_EQ(hp.condensedOff, hp.pitch10);
}

// The strings a definition crosses to a spooler or the print plug-in in
// bring back the same definition, NUL bytes and the printable range too.
TEST(DefinitionStrings, CarryEveryItemAcross) {
    const char* names[] = {"EPSONFX.PRT", "EPSONLQ.PRT", "IBMPRO.PRT", "HPPCL5.PRT"};
    for (const char* name : names) {
        PrinterProfile p = parsePrinterDefinition(shippedFile(name));
        // A negative number also shows that the sign survives the trip through a string.
        p.glyphLow = -3;  // any number of the file's range
        // A NUL, a comma and a quote are bytes the file reader would drop, split at or treat as
        // quoting. Here they must arrive unchanged, so the strings cannot be handled like file
        // text.
        p.initCodes += std::string(1, '\0') + ",\"";
        const DefinitionStrings strings = definitionStrings(p);
        ASSERT_EQ(strings.size(), static_cast<size_t>(DefinitionItems)) << name;
        const PrinterProfile back = profileFromDefinitionStrings(strings);
        EXPECT_EQ(back.name, p.name) << name;
        for (StringMember member : DefinitionItemMembers) {
            // The table may hold null for an item without a string member to compare, and using a
            // null member pointer would be undefined behaviour. The two numbers are checked after
            // the loop.
            if (member != nullptr) {
                EXPECT_EQ(back.*member, p.*member) << name;
            }
        }
        EXPECT_EQ(back.glyphLow, -3) << name;
        EXPECT_EQ(back.glyphHigh, p.glyphHigh) << name;
        EXPECT_EQ(back.returnCode, p.returnCode) << name;
        // The rebuilt profile starts with pitch 10 pending, just as after a load from a file.
        EXPECT_EQ(back.pendingPitch, p.pitch10) << name;
    }
    // PLAIN travels as no strings, and anything short of a whole
    // definition is PLAIN.
    EXPECT_TRUE(definitionStrings(plainPrinterProfile()).empty());
    EXPECT_TRUE(profileFromDefinitionStrings({}).isPlain());
    // Thirty strings are one short of a definition. Unlike the file load, which throws for 30
    // items, this falls back to PLAIN.
    EXPECT_TRUE(profileFromDefinitionStrings(DefinitionStrings(30, "x")).isPlain());
}

}  // namespace
}  // namespace kestra
