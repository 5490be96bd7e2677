// Each printer language's reader from the marks it leaves: a table per
// language, bytes in, the printed characters out (where each cell starts
// from column 1 of the first line, its width where it is not 10 cpi, and
// its style).
#include <gtest/gtest.h>

#include <string>

#include "models/preview/interpreter.h"
#include "models/preview/tests/support/engine_rows.h"

namespace {

using namespace kestra;

// The input is token text, not raw bytes: bytesOf turns quoted text, control names and decimal
// byte values into the stream.
struct MarksCase {
    const char* name;
    const char* input;
    const char* marks;  // "C@x,y[:width][/style]" a mark, or "#code@..." for a control code
};

// Names are joined with '+' in the fixed order of the calls below, so an expected string has to
// list them in that order. Without any style the result is empty and marksOf leaves out the slash.
std::string styleOf(const PrintAttributes& a) {
    std::string out;
    auto add = [&](bool on, const char* name) {
        if (!on) return;
        if (!out.empty()) out += '+';
        out += name;
    };
    add(a.bold, "bold");
    add(a.doubleStrike, "strike");
    add(a.italic, "italic");
    add(a.underline, "underline");
    add(a.doubleHigh, "high");
    // The script holds a single value, so a mark shows super or sub and not both.
    add(a.script == ScriptShift::Super, "super");
    add(a.script == ScriptShift::Sub, "sub");
    return out;
}

// Pages run on into one string with no sign between them, and y counts from the first line of each
// page, so a case that went past one page would show its y values starting over.
std::string marksOf(PrinterLanguage language, const std::string& tokens) {
    const std::string bytes = kestra::test::bytesOf(tokens);
    const PrintedJob job = interpretStream(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), language);
    // Pcl starts its first line at a different height from the others. Taking the right one off
    // each top makes y 0 on the first line in every table.
    const int32_t firstLine = language == PrinterLanguage::Pcl ? PclDefaultTopMargin : TopOfForm;
    std::string out;
    for (const PrintedPage& page : job.pages) {
        for (const PrintedChar& c : page.chars) {
            if (!out.empty()) out += ' ';
            // Codes 33 to 126 show as themselves. A printed blank shows as "_", the same as a
            // printed underscore, and every other code shows as its number, as #13 for a carriage
            // return printed as data.
            out += c.code > ' ' && c.code < 127 ? std::string(1, static_cast<char>(c.code))
                   : c.code == ' '              ? std::string("_")
                                                : "#" + std::to_string(c.code);
            out += "@" + std::to_string(c.x - LeftEdgeOffset) + "," +
                   std::to_string(c.top - firstLine);
            if (c.width != Pitch10) out += ":" + std::to_string(c.width);
            if (const std::string style = styleOf(c.attrs); !style.empty()) out += "/" + style;
        }
    }
    return out;
}

class Marks : public testing::TestWithParam<std::pair<PrinterLanguage, MarksCase>> {};

TEST_P(Marks, BytesLeaveTheirMarks) {
    const auto& [language, c] = GetParam();
    EXPECT_EQ(marksOf(language, c.input), c.marks) << c.input;
}

// 10 cpi: 2160 units a character; 6 lines an inch: 3600 units a line.
const MarksCase PlainMarks[] = {
    {"text", "'ab'", "a@0,0 b@2160,0"},
    {"backspace overstrikes", "'a' BS '_'", "a@0,0 _@0,0"},
    {"tab every eight columns", "'a' HT 'b'", "a@0,0 b@17280,0"},
    {"line feed also returns", "'a' LF 'b'", "a@0,0 b@0,3600"},
    {"escape skipped with one byte", "ESC 'Ex'", "x@0,0"},
    {"plain blank leaves no mark", "' a'", "a@2160,0"},
};

// Worked in units of 1/21600 inch: 12 cpi is 21600 / 12 = 1800, an eighth of an inch is 2700, and
// double width is 2 * 2160 = 4320. Byte 193 is 'A' (65) plus 128, reported as a plain 'A' with
// italic on. Master select 9 is 8 for bold plus 1 for 12 cpi.
const MarksCase EscPMarks[] = {
    {"bold on and off", "ESC 'E' 'b' ESC 'F' 'c'", "b@0,0/bold c@2160,0"},
    {"italic table", "ESC 't' 0 193", "A@0,0/italic"},
    {"underlined blank", "ESC '-' 1 ' '", "_@0,0/underline"},
    {"double width", "ESC 'W' 1 'w' ESC 'W' 0 'x'", "w@0,0:4320 x@4320,0"},
    {"superscript", "ESC 'S' 0 '2'", "2@0,0/super"},
    {"eighth-inch lines", "ESC '0' 'a' LF 'b'", "a@0,0 b@0,2700"},
    {"master select", "ESC '!' 9 'm'", "m@0,0:1800/bold"},
};

// The count after '(^' has its low byte first, so 2 0 means two data bytes, and codes 1 and 2 are
// printed instead of obeyed. Fifteen cpi is 21600 / 15 = 1440. Both 180/180 and 60/60 inch come to
// 21600.
const MarksCase EscP2Marks[] = {
    {"data printed as characters", "ESC '(^' 2 0 1 2", "#1@0,0 #2@2160,0"},
    {"fifteen cpi", "ESC 'g' 'a' 'b'", "a@0,0:1440 b@1440,0:1440"},
    {"feed of n/180 inch keeps the column", "'a' ESC 'J' 180 'b'", "a@0,0 b@2160,21600"},
    {"double height", "ESC 'w' 1 'h'", "h@0,0/high"},
    {"absolute move in 1/60 inch", "ESC '$' 60 0 'x'", "x@21600,0"},
};

// Here a line feed keeps the column, so 'b' lands at 2160 where Plain puts it at 0. With ESC '5' 1
// the carriage return feeds a line too.
const MarksCase ProprinterMarks[] = {
    {"character set 2 glyph", "ESC '6' 3", "#3@0,0"},
    {"set 1 control code prints nothing", "3 'a'", "a@0,0"},
    {"line feed only moves the paper", "'a' LF 'b'", "a@0,0 b@2160,3600"},
    {"automatic line feed", "ESC '5' 1 'a' CR 'b'", "a@0,0 b@0,3600"},
    {"twelve cpi", "ESC ':' 'a' 'b'", "a@0,0:1800 b@1800,0:1800"},
    {"DC2 back to ten cpi", "ESC ':' SI DC2 'a'", "a@0,0"},
};

// Five columns at 10 cpi are 5 * 2160 = 10800. In the transparent data case the 2 covers both CR
// and LF, so they leave marks and move no paper.
const MarksCase PclMarks[] = {
    {"text at the top margin", "'a'", "a@0,0"},
    {"bold primary font", "ESC '(s3B' 'a'", "a@0,0/bold"},
    {"secondary font by SO", "ESC ')s3B' 'a' SO 'b' SI 'c'", "a@0,0 b@2160,0/bold c@4320,0"},
    {"transparent data", "ESC '&p2X' CR LF", "#13@0,0 #10@2160,0"},
    {"underline on and off", "ESC '&dD' 'a' ESC '&d@' 'b'", "a@0,0/underline b@2160,0"},
    {"column move", "ESC '&a5C' 'x'", "x@10800,0"},
    {"line feed keeps the column", "'a' LF 'b'", "a@0,0 b@2160,3600"},
};

std::vector<std::pair<PrinterLanguage, MarksCase>> table(PrinterLanguage language,
                                                         std::span<const MarksCase> cases) {
    std::vector<std::pair<PrinterLanguage, MarksCase>> out;
    for (const MarksCase& c : cases) out.emplace_back(language, c);
    return out;
}

// GoogleTest wants names that are unique and made of letters, digits and underscores. The index
// makes them unique, and the rest is replaced: the second Plain case becomes
// 1_backspace_overstrikes.
std::string caseName(const testing::TestParamInfo<std::pair<PrinterLanguage, MarksCase>>& info) {
    std::string name = std::to_string(info.index) + "_" + info.param.second.name;
    for (char& ch : name) {
        // isalnum is undefined for negative values, which a plain char can hold, hence the cast.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Plain, Marks, testing::ValuesIn(table(PrinterLanguage::Plain, PlainMarks)),
                         caseName);
INSTANTIATE_TEST_SUITE_P(EscP, Marks, testing::ValuesIn(table(PrinterLanguage::EscP, EscPMarks)),
                         caseName);
INSTANTIATE_TEST_SUITE_P(EscP2, Marks, testing::ValuesIn(table(PrinterLanguage::EscP2, EscP2Marks)),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Proprinter, Marks,
                         testing::ValuesIn(table(PrinterLanguage::Proprinter, ProprinterMarks)),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Pcl, Marks, testing::ValuesIn(table(PrinterLanguage::Pcl, PclMarks)),
                         caseName);

}  // namespace
