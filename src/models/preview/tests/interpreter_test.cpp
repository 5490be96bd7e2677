// The virtual printer's reading of each command language: where the head
// stands and what the next character is printed with after each command,
// what is skipped, and where the engine's rows and condensed passes land.
#include "models/preview/interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "models/preview/print_preview.h"
#include "models/preview/printer_language.h"
#include "models/preview/tests/support/engine_rows.h"
#include "models/print/tests/shipped_files.h"

namespace kestra {
// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the enum's
// own namespace; inside the anonymous namespace below it would not be found. A failed comparison
// of two languages then prints their names.
void PrintTo(PrinterLanguage language, std::ostream* os) {
    *os << languageName(language);
}
}  // namespace kestra

namespace {

using namespace kestra;
using kestra::test::bytesOf;
using kestra::test::textRow;

// Expected head positions start from this offset, not from 0, because the first column stands a
// little in from the paper's edge. Column n at 10 cpi is L + n * Pitch10.
constexpr int32_t L = LeftEdgeOffset;

// The result views the string's bytes without copying them, so the string must outlive it. The
// tests therefore keep the bytes in a named local before passing them on.
std::span<const uint8_t> span(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Feeds the bytes to an interpreter and reads its state straight after the last one, with no
// end-of-job step between. What comes back is how the next character would be printed, which is
// what the head table compares.
HeadState after(PrinterLanguage language, const std::string& tokens) {
    PrinterInterpreter printer(language);
    const std::string bytes = bytesOf(tokens);
    printer.run(span(bytes));
    return printer.state();
}

// Spells the attributes in a fixed order with one space between them, so expected strings must
// keep that order: "condensed wide bold" can match, "bold condensed wide" cannot. No attribute at
// all gives the empty string.
std::string flagsOf(const HeadState& s) {
    std::string out;
    auto add = [&](bool on, const char* name) {
        if (!on) return;
        if (!out.empty()) out += ' ';
        out += name;
    };
    add(s.condensed, "condensed");
    add(s.doubleWide, "wide");
    add(s.attrs.doubleHigh, "high");
    add(s.attrs.bold, "bold");
    add(s.attrs.doubleStrike, "strike");
    add(s.attrs.italic, "italic");
    add(s.attrs.underline, "underline");
    // The script shift is one value, so "super" and "sub" exclude each other in the result.
    add(s.attrs.script == ScriptShift::Super, "super");
    add(s.attrs.script == ScriptShift::Sub, "sub");
    return out;
}

// Every printed character of a job in print order.
std::string printed(const PrintedJob& job) {
    std::string out;
    for (const PrintedPage& page : job.pages) {
        // Pages follow each other without a separator, so this string cannot show where a page
        // broke. Plain blanks are missing from it too, since the interpreter keeps no record of
        // them.
        for (const PrintedChar& c : page.chars) out += static_cast<char>(c.code);
    }
    return out;
}

// A page as rows of 10 cpi columns: the character whose cell starts at each
// column of each line (lines counted from the first line of the form).
std::map<int, std::string> grid(const PrintedPage& page, int32_t firstLine) {
    std::map<int, std::string> rows;
    for (const PrintedChar& c : page.chars) {
        // Row numbers start at 1. With firstLine at 1/6 inch, a character whose top is at 3/6 inch
        // gives (3 - 1) + 1 = row 3.
        const int row = (c.top - firstLine) / SixLinesPerInch + 1;
        // Division rounds down, so characters narrower than 10 cpi can share a column; the one
        // printed later then replaces the earlier one in the text.
        const int col = (c.x - L) / Pitch10;
        std::string& text = rows[row];
        // The row grows only as far as the column needed, filled with spaces. Blanks inside a line
        // thus reappear although they have no record, while those after the last character do not.
        if (static_cast<int>(text.size()) <= col) text.resize(static_cast<size_t>(col) + 1, ' ');
        text[static_cast<size_t>(col)] = static_cast<char>(c.code);
    }
    return rows;
}

// One row of the head table: the input in token form and the state expected after it. The numeric
// fields can be left out with -1, but the flags cannot: an empty string demands that no attribute
// is set.
struct HeadCase {
    const char* name;
    PrinterLanguage language;
    const char* input;
    int32_t x;          // -1: not checked
    int32_t charWidth;  // -1: not checked
    int32_t lineTop;    // -1: not checked
    const char* flags;  // the attributes in force, exactly
};

// Short names keep the table rows below readable; the later tests use them as well.
constexpr auto EscP = PrinterLanguage::EscP;
constexpr auto EscP2 = PrinterLanguage::EscP2;
constexpr auto Ibm = PrinterLanguage::Proprinter;
constexpr auto Pcl = PrinterLanguage::Pcl;
constexpr auto Plain = PrinterLanguage::Plain;
// Line the head stands on before any line feed, for the languages other than PCL; a PCL job begins
// at its own top margin, the next constant.
constexpr int32_t Tof = TopOfForm;
constexpr int32_t PclTop = PclDefaultTopMargin;

const HeadCase HeadCases[] = {
    // Epson ESC/P and ESC/P2: pitches, condensed, double width.
    {"10 cpi text", EscP2, "'AB'", L + 2 * Pitch10, Pitch10, Tof, ""},
    {"ESC M 12 cpi", EscP2, "ESC 'M' 'AB'", L + 2 * Pitch12, Pitch12, -1, ""},
    {"ESC g 15 cpi", EscP2, "ESC 'g' 'AB'", L + 2 * Pitch15, Pitch15, -1, ""},
    {"ESC P back to 10", EscP2, "ESC 'M' ESC 'P'", -1, Pitch10, -1, ""},
    {"SI condensed 17.1", EscP2, "SI 'AB'", L + 2 * Condensed10, Condensed10, -1, "condensed"},
    {"SI at 12 cpi is 20", EscP, "ESC 'M' SI", -1, Condensed12, -1, "condensed"},
    {"DC2 ends condensed", EscP, "SI DC2", -1, Pitch10, -1, ""},
    {"ESC W 1 double width", EscP, "ESC 'W' 1 'A'", L + 2 * Pitch10, 2 * Pitch10, -1, "wide"},
    {"ESC W '0' off", EscP, "ESC 'W' '1' ESC 'W' '0'", -1, Pitch10, -1, ""},
    {"SO wide for one line", EscP, "SO 'A' CR LF 'B'", L + Pitch10, Pitch10, Tof + SixLinesPerInch,
     ""},
    {"condensed double width", EscP2, "SI ESC 'W' 1", -1, 2 * Condensed10, -1, "condensed wide"},
    // Attributes.
    {"bold, strike, italic, underline", EscP2, "ESC 'E' ESC 'G' ESC '4' ESC '-' 1", -1, Pitch10, -1,
     "bold strike italic underline"},
    {"attributes off", EscP2, "ESC 'E' ESC 'G' ESC '4' ESC '-' 1 ESC 'F' ESC 'H' ESC '5' ESC '-' 0",
     -1, -1, -1, ""},
    {"ESC S 0 superscript", EscP2, "ESC 'S' 0", -1, -1, -1, "super"},
    {"ESC S '1' subscript", EscP2, "ESC 'S' '1'", -1, -1, -1, "sub"},
    {"ESC T ends scripts", EscP2, "ESC 'S' 1 ESC 'T'", -1, -1, -1, ""},
    {"ESC w 1 double height", EscP2, "ESC 'w' 1", -1, Pitch10, -1, "high"},
    {"ESC ! master select", EscP, "ESC '!' 45", -1, 2 * Condensed12, -1, "condensed wide bold"},
    {"ESC @ resets", EscP2, "ESC 'E' ESC 'W' 1 SI ESC 'M' ESC '-' 1 ESC '@'", L, Pitch10, -1, ""},
    // Head movements.
    {"CR to the margin", EscP2, "'ABC' CR", L, -1, Tof, ""},
    {"LF returns too", EscP2, "'ABC' LF", L, -1, Tof + SixLinesPerInch, ""},
    {"BS one character back", EscP2, "'ABC' BS", L + 2 * Pitch10, -1, -1, ""},
    {"BS at double width", EscP2, "ESC 'W' 1 'AB' BS", L + 2 * Pitch10, -1, -1, "wide"},
    {"BS stops at the margin", EscP2, "BS BS", L, -1, -1, ""},
    {"HT every 8 columns", EscP2, "'A' HT", L + 8 * Pitch10, -1, -1, ""},
    {"ESC D sets tabs", EscP2, "ESC 'D' 3 20 NUL 'A' HT HT", L + 20 * Pitch10, -1, -1, ""},
    {"ESC $ absolute 1/60", EscP2, "'A' ESC '$' 60 0", L + inches(1), -1, -1, ""},
    {"ESC \\ relative 1/180", EscP2, "'A' ESC '\\' 180 0", L + Pitch10 + inches(1), -1, -1, ""},
    {"ESC l left margin", EscP2, "ESC 'l' 5 'A' CR", L + 5 * Pitch10, -1, -1, ""},
    {"ESC SP extra space", EscP2, "ESC ' ' 18 'A'", L + Pitch10 + 18 * inches(1, 180), -1, -1, ""},
    {"ESC 3 1/180 on 24 pins", EscP2, "ESC '3' 36 LF", -1, -1, Tof + 36 * inches(1, 180), ""},
    {"ESC 3 1/216 on 9 pins", EscP, "ESC '3' 36 LF", -1, -1, Tof + 36 * inches(1, 216), ""},
    {"ESC 0 eight lines an inch", EscP, "ESC '0' LF LF", -1, -1, Tof + 2 * inches(1, 8), ""},
    {"ESC J feeds without CR", EscP, "'AB' ESC 'J' 108", L + 2 * Pitch10, -1, Tof + inches(1, 2),
     ""},
    // IBM Proprinter.
    {"ESC : 12 cpi", Ibm, "ESC ':' 'AB'", L + 2 * Pitch12, Pitch12, -1, ""},
    {"DC2 selects 10 cpi", Ibm, "ESC ':' SI DC2", -1, Pitch10, -1, ""},
    {"SI condensed", Ibm, "SI", -1, Condensed10, -1, "condensed"},
    {"ESC [ @ double height", Ibm, "ESC '[' '@' 4 NUL NUL NUL 2 NUL", -1, Pitch10, -1, "high"},
    {"ESC [ @ single height", Ibm,
     "ESC '[' '@' 4 NUL NUL NUL 2 NUL ESC '[' '@' 4 NUL NUL NUL 1 NUL", -1, -1, -1, ""},
    {"ESC [ @ double width", Ibm, "ESC '[' '@' 4 NUL NUL NUL NUL 2", -1, 2 * Pitch10, -1, "wide"},
    {"ESC W 1 double width", Ibm, "ESC 'W' 1", -1, 2 * Pitch10, -1, "wide"},
    {"LF only feeds", Ibm, "'AB' LF", L + 2 * Pitch10, -1, Tof + SixLinesPerInch, ""},
    {"auto line feed on CR", Ibm, "ESC '5' 1 'A' CR", L, -1, Tof + SixLinesPerInch, ""},
    {"no auto line feed", Ibm, "ESC '5' NUL 'A' CR", L, -1, Tof, ""},
    {"Proprinter attributes", Ibm, "ESC 'E' ESC 'G' ESC '-' 1 ESC 'S' NUL", -1, -1, -1,
     "bold strike underline super"},
    // HP PCL 5.
    {"after a reset", Pcl, "ESC 'E'", L, Pitch10, PclTop, ""},
    {"top margin in lines", Pcl, "ESC 'E' ESC '&l1E'", -1, -1, SixLinesPerInch, ""},
    {"pitch 12", Pcl, "ESC '(s12H' 'AB'", L + 2 * Pitch12, Pitch12, -1, ""},
    {"pitch 16.67", Pcl, "ESC '(s16.67H'", -1, inches(3, 50), -1, ""},
    {"a combined font command", Pcl, "ESC '(s0p12h12v1s3b3T'", -1, Pitch12, -1, "bold italic"},
    {"bold off", Pcl, "ESC '(s3B' ESC '(s0B'", -1, -1, -1, ""},
    {"underline on", Pcl, "ESC '&d0D'", -1, -1, -1, "underline"},
    {"underline off", Pcl, "ESC '&d0D' ESC '&d@'", -1, -1, -1, ""},
    {"column position", Pcl, "ESC '&a10C'", L + 10 * Pitch10, -1, -1, ""},
    {"relative column", Pcl, "'AB' ESC '&a+3C'", L + 5 * Pitch10, -1, -1, ""},
    {"row position", Pcl, "ESC '&a2R'", -1, -1, PclTop + 2 * SixLinesPerInch, ""},
    {"lines per inch", Pcl, "ESC '&l8D' LF", -1, -1, PclTop + inches(1, 8), ""},
    {"LF keeps the column", Pcl, "'AB' LF", L + 2 * Pitch10, -1, PclTop + SixLinesPerInch, ""},
    {"line termination CR=CR+LF", Pcl, "ESC '&k1G' 'AB' CR", L, -1, PclTop + SixLinesPerInch, ""},
    {"secondary font by SO", Pcl, "ESC ')s3B' SO", -1, -1, -1, "bold"},
    {"primary font by SI", Pcl, "ESC ')s3B' SO SI", -1, -1, -1, ""},
    // Plain text.
    {"plain text at 10 cpi", Plain, "'ABC'", L + 3 * Pitch10, Pitch10, Tof, ""},
    {"plain LF ends a line", Plain, "'ABC' LF", L, -1, Tof + SixLinesPerInch, ""},
};

// Holds no state of its own; it exists so that each table row runs as a separate test with its own
// name.
class HeadTable : public testing::TestWithParam<HeadCase> {};

TEST_P(HeadTable, CommandSetsHeadAndType) {
    const HeadCase& c = GetParam();
    const HeadState s = after(c.language, c.input);
    // A row about type alone gives -1 here, so it does not depend on where the head happened to
    // stop.
    if (c.x >= 0) {
        EXPECT_EQ(s.x, c.x) << "x";
    }
    if (c.charWidth >= 0) {
        EXPECT_EQ(s.charWidth, c.charWidth) << "character width";
    }
    if (c.lineTop >= 0) {
        EXPECT_EQ(s.lineTop, c.lineTop) << "line top";
    }
    // Compared for every row, even one about movement only, so a command that sets an attribute by
    // accident fails here.
    EXPECT_EQ(flagsOf(s), c.flags);
}

// Adding a row to the table is enough to add a test; nothing has to be registered here.
INSTANTIATE_TEST_SUITE_P(Commands, HeadTable, testing::ValuesIn(HeadCases),
                         [](const testing::TestParamInfo<HeadCase>& info) {
                             // GoogleTest wants parameter names unique and made of letters, digits
                             // and underscores. The index gives the first, the loop the second:
                             // row 0, "10 cpi text", becomes "0_10_cpi_text".
                             std::string name = std::to_string(info.index) + "_" + info.param.name;
                             for (char& ch : name) {
                                 // The cast matters because std::isalnum is undefined for a
                                 // negative char value.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// Inputs end in a printable 'A' that proves the command's length was read right: taking too few
// bytes would print some of its data, taking too many would swallow the 'A'.
struct SkipCase {
    const char* name;
    PrinterLanguage language;
    const char* input;
    // A command that is understood but has no effect on the layout, such as the print direction,
    // counts as 0.
    int skipped;          // commands counted as not carried out
    const char* printed;  // every character printed, in order
};

// Each language gives the data length in its own way. ESC * 39 2 0 announces 2 columns of 3 bytes,
// so 6 bytes follow; the raster band has 1 row of 16 dots, so 2 bytes; ESC & for the single code
// 65 takes 12 bytes on 9 pins; PCL's *b3W names its 3 bytes outright. Where a command carries
// text, as in ESC ( ^ or &p2X, the bytes are printed as characters, so the 13 in the PCL row does
// not return the head. A whole HP-GL/2 passage counts as one skipped command.
const SkipCase SkipCases[] = {
    {"undefined escape", EscP2, "ESC 'z' 'A'", 1, "'A'"},
    {"no 15 cpi on 9 pins", EscP, "ESC 'g' 'A'", 1, "'A'"},
    {"24-pin bit image", EscP2, "ESC '*' 39 2 0 1 2 3 4 5 6 'A'", 1, "'A'"},
    {"8-dot bit image", EscP, "ESC 'K' 3 0 'xyz' 'A'", 1, "'A'"},
    {"extended command by its length", EscP2, "ESC '(' 'B' 2 0 'xy' 'A'", 1, "'A'"},
    {"raster band", EscP2, "ESC '.' 0 20 20 1 16 0 'xy' 'A'", 1, "'A'"},
    {"run-length raster band", EscP2, "ESC '.' 1 20 20 1 16 0 254 'q' 'A'", 1, "'A'"},
    {"user characters", EscP, "ESC '&' 0 65 65 0 1 2 3 4 5 6 7 8 9 10 11 'A'", 1, "'A'"},
    {"direction changes nothing", EscP2, "ESC 'U' 1 'A'", 0, "'A'"},
    {"vertical tabs", EscP2, "ESC 'B' 5 10 NUL 'A'", 0, "'A'"},
    {"print data as characters", EscP2, "ESC '(' '^' 2 0 7 8 'A'", 0, "7 8 'A'"},
    {"italic table", EscP, "ESC 't' 0 193", 0, "'A'"},
    {"Proprinter graphics", Ibm, "ESC '[' 'g' 2 0 'xy' 'A'", 1, "'A'"},
    {"Proprinter overline", Ibm, "ESC '_' 1 'A'", 1, "'A'"},
    {"Proprinter download", Ibm, "ESC '=' 2 0 'xy' 'A'", 1, "'A'"},
    {"all-characters chart", Ibm, "ESC '^' 3 ESC '\\' 2 0 4 5 'A'", 0, "3 4 5 'A'"},
    {"set 1 has no 128 to 159", Ibm, "ESC '7' 130 ESC '6' 130", 0, "130"},
    {"PCL raster data", Pcl, "ESC '*b3W' 'xyz' 'A'", 1, "'A'"},
    {"PCL rectangle fill", Pcl, "ESC '*c100a50b0P' 'A'", 1, "'A'"},
    {"PCL transparent data", Pcl, "ESC '&p2X' 1 13 'A'", 0, "1 13 'A'"},
    {"PCL undefined escape", Pcl, "ESC 'Q' 'A'", 1, "'A'"},
    {"PCL broken parameter", Pcl, "ESC '&l1' 13 'A'", 1, "'A'"},
    {"HP-GL/2 passed over", Pcl, "ESC '%1B' 'PA10,10;PD;' ESC '%0A' 'A'", 1, "'A'"},
    {"PJL after the universal exit", Pcl, "ESC '%-12345X' '@PJL ENTER LANGUAGE=PCL' LF 'A'", 0,
     "'A'"},
    {"plain skips an escape and one byte", Plain, "'A' ESC 'W' 'B'", 1, "'AB'"},
};

// Kept apart from the head table because these rows check a finished job, its count and its text,
// and not the head's state.
class SkipTable : public testing::TestWithParam<SkipCase> {};

TEST_P(SkipTable, SkippedByItsLength) {
    const SkipCase& c = GetParam();
    const std::string bytes = bytesOf(c.input);
    // Runs the whole job, including its end, which the state helper above leaves out; the skip
    // count and the pages belong to the job.
    const PrintedJob job = interpretStream(span(bytes), c.language);
    EXPECT_EQ(job.skippedCommands, c.skipped);
    EXPECT_EQ(printed(job), bytesOf(c.printed));
    // A length read too long at the end of the stream would show up here as a command still
    // waiting for bytes.
    EXPECT_FALSE(job.endedInCommand);
}

// The name is only the row's index from 0, so case0 is "undefined escape". Inserting a row
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Commands, SkipTable, testing::ValuesIn(SkipCases),
                         [](const testing::TestParamInfo<SkipCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

// Offsets count from 0 at the command's ESC: 'AB' fills bytes 0 and 1, ESC z bytes 2 and 3, so ESC
// * starts at 4. It asks for one column in mode 1, which the final 9 supplies.
TEST(Interpreter, SkippedCommandsAreNamedWithTheirOffset) {
    const std::string bytes = bytesOf("'AB' ESC 'z' ESC '*' 1 1 0 9");
    const PrintedJob job = interpretStream(span(bytes), EscP2);
    ASSERT_EQ(job.skippedSamples.size(), 2u);
    EXPECT_EQ(job.skippedSamples[0], "ESC z at byte 2");
    // A long command is shortened after its first two parameters, so graphics data does not flood
    // the message.
    EXPECT_EQ(job.skippedSamples[1], "ESC * 1 1 ... at byte 4");
}

TEST(Interpreter, AStreamEndingInsideACommandIsLaidOutUpToIt) {
    // The streams stop at four different points: before a parameter, inside counted data, inside a
    // PCL parameter and in a tab list without its closing NUL. In the second, 5 bytes are
    // announced and only 'B' arrives; it must not be printed, since the command was not complete.
    for (const char* input :
         {"'A' ESC 'W'", "'A' ESC '(' '^' 5 0 'B'", "'A' ESC '(s12'", "'A' ESC 'D' 3 4"}) {
        const std::string bytes = bytesOf(input);
        // The language is chosen from the token text: an input containing "(s" runs as PCL. The
        // ESC/P2 input with '(' '^' does not match, because its tokens are quoted separately.
        const auto language = std::string(input).find("(s") != std::string::npos ? Pcl : EscP2;
        const PrintedJob job = interpretStream(span(bytes), language);
        EXPECT_TRUE(job.endedInCommand) << input;
        EXPECT_EQ(printed(job), "A") << input;
    }
}

TEST(Interpreter, PlainSkipsTheSequencesOfAnUnknownDefinitionWhole) {
    InterpreterOptions options;
    // Without this list, plain mode drops ESC and one byte only, and "1;7m" would appear in the
    // text. A listed sequence is passed over whole and not counted.
    options.knownSequences = {bytesOf("ESC '[1;7m'"), bytesOf("ESC '[0m'")};
    const std::string bytes = bytesOf("ESC '[1;7m' 'Total' ESC '[0m' ESC 'x'");
    const PrintedJob job = interpretStream(span(bytes), Plain, options);
    EXPECT_EQ(printed(job), "Total");
    // Only ESC x counts, as it is not among the known sequences.
    EXPECT_EQ(job.skippedCommands, 1);
}

TEST(Interpreter, PrintedCharactersCarryTheirCellAndStyle) {
    // 'a' takes column 0, the double-wide 'b' columns 1 and 2, so 'c' starts at column 3. The
    // styles are switched off again before 'c' to show that each character keeps the attributes in
    // force when it was printed.
    const std::string bytes = bytesOf(
        "'a' ESC 'E' ESC 'w' 1 ESC 'W' 1 'b' ESC 'F' ESC 'w' 0 ESC 'W' 0 ESC 'S' 1 ESC '-' 1 'c'");
    const PrintedJob job = interpretStream(span(bytes), EscP2);
    ASSERT_EQ(job.pages.size(), 1u);
    const auto& chars = job.pages[0].chars;
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].x, L);
    EXPECT_EQ(chars[1].x, L + Pitch10);
    EXPECT_EQ(chars[1].width, 2 * Pitch10);
    EXPECT_TRUE(chars[1].attrs.bold && chars[1].attrs.doubleHigh);
    EXPECT_EQ(chars[2].x, L + 3 * Pitch10);
    EXPECT_EQ(chars[2].attrs.script, ScriptShift::Sub);
    EXPECT_TRUE(chars[2].attrs.underline && !chars[2].attrs.bold);
    // The cell height stays one line even for the double-high 'b' and the subscript 'c'. Code that
    // draws a character must take those styles from its attributes, not from its height.
    for (const PrintedChar& c : chars) EXPECT_EQ(c.height, SixLinesPerInch);
}

// The first two blanks only move the head, so the first record is the underlined blank at column
// 2. An underlined blank has to be kept because its line is visible.
TEST(Interpreter, UnderlinedBlanksLeaveMarksPlainBlanksDoNot) {
    const std::string bytes = bytesOf("'  ' ESC '-' 1 '  '");
    const PrintedJob job = interpretStream(span(bytes), EscP);
    ASSERT_EQ(job.pages.size(), 1u);
    ASSERT_EQ(job.pages[0].chars.size(), 2u);
    EXPECT_EQ(job.pages[0].chars[0].x, L + 2 * Pitch10);
    EXPECT_TRUE(job.pages[0].chars[0].attrs.underline);
}

// --- pages ---------------------------------------------------------------

TEST(Interpreter, PagesEndAtFormFeedsAndAtTheEndOfThePaper) {
    // A form feed ends a page but does not open the next one, so 'A' FF is 1 page, while a second
    // FF feeds a blank sheet and makes 2. A PCL reset ejects a page only if something is on it.
    struct Case {
        const char* name;
        PrinterLanguage language;
        std::string input;
        size_t pages;
    } cases[] = {
        {"nothing printed", EscP, "", 0},
        {"text without a form feed", EscP, "'A'", 1},
        {"text and a form feed", EscP, "'A' FF", 1},
        {"a blank sheet fed", EscP, "'A' FF FF", 2},
        {"PCL reset prints the page", Pcl, "'A' ESC 'E' 'B'", 2},
        {"PCL reset on an empty page", Pcl, "ESC 'E' ESC 'E' 'B'", 1},
    };
    for (const Case& c : cases) {
        const std::string bytes = bytesOf(c.input);
        EXPECT_EQ(interpretStream(span(bytes), c.language).pages.size(), c.pages) << c.name;
    }
    // 33-line pages: 40 lines run on into a second sheet as fanfold does;
    // the 33rd line, a page length below the top of the first sheet, starts
    // the second.
    std::string lines = bytesOf("ESC 'C' 33");
    // One character a line, so the count of characters on a page is also its count of lines.
    for (int i = 0; i < 40; ++i) lines += bytesOf("'x' CR LF");
    const PrintedJob job = interpretStream(span(lines), EscP);
    ASSERT_EQ(job.pages.size(), 2u);
    EXPECT_EQ(job.pages[0].paper.length, 33 * SixLinesPerInch);
    EXPECT_EQ(job.pages[0].chars.size(), 32u);
    EXPECT_EQ(job.pages[1].chars.front().top, 0);
}

TEST(Interpreter, PageLengthFromTheStreamOrThePaper) {
    const std::string letter = bytesOf("'A'");
    EXPECT_EQ(interpretStream(span(letter), EscP).pages[0].paper, LetterPaper);
    // The paper in the options applies where the stream sets no size itself; the cases below show
    // the stream taking precedence.
    InterpreterOptions a4;
    a4.paper = A4Paper;
    EXPECT_EQ(interpretStream(span(letter), EscP, a4).pages[0].paper, A4Paper);

    // A NUL after ESC C means the length is in inches, not lines.
    const std::string twelveInches = bytesOf("ESC 'C' NUL 12 'A'");
    EXPECT_EQ(interpretStream(span(twelveInches), EscP).pages[0].paper.length, inches(12));
    // ESC C counts lines at the spacing in force, so ESC 0 must come first: 96 lines of 1/8 inch
    // are 12 inches, but at 1/6 inch they would be 16.
    const std::string lines = bytesOf("ESC '0' ESC 'C' 96 'A'");  // 96 lines of 1/8 inch
    EXPECT_EQ(interpretStream(span(lines), EscP).pages[0].paper.length, inches(12));
    const std::string pclA4 = bytesOf("ESC 'E' ESC '&l26A' 'A'");
    EXPECT_EQ(interpretStream(span(pclA4), Pcl).pages[0].paper, A4Paper);
    // Landscape swaps the sheet's width and length, and the page reports the turned size.
    const std::string landscape = bytesOf("ESC 'E' ESC '&l1O' 'A'");
    EXPECT_EQ(interpretStream(span(landscape), Pcl).pages[0].paper,
              (PaperSize{LetterPaper.length, LetterPaper.width}));
}

TEST(Interpreter, ALineWiderThanThePaperGoesOnWideFanfold) {
    // Line widths decide the outcome: 80 columns at 10 cpi and 96 at 12 are both 8 inches and fit,
    // 110 at 12 cpi are about 9.2 inches and 132 at 15 cpi are 8.8, too wide for Letter and A4
    // respectively. Condensed, 136 columns need just under 8 inches and stay on Letter. In double
    // width they need 27.2 inches, so the sheet becomes that wide plus the offset on both sides.
    struct Case {
        int columns;
        const char* pitch;
        PaperSize paper;
        PaperSize expected;
    } cases[] = {
        {80, "ESC 'P'", LetterPaper, LetterPaper},
        {80, "ESC 'P'", A4Paper, A4Paper},
        {96, "ESC 'M'", LetterPaper, LetterPaper},
        {110, "ESC 'M'", LetterPaper, WideFanfold},
        {132, "ESC 'g'", A4Paper, WideFanfold},
        {136, "ESC 'P'", LetterPaper, WideFanfold},
        {136, "SI", LetterPaper, LetterPaper},
        // Wider than any carriage: the sheet grows, nothing is cut.
        {136, "ESC 'W' 1", LetterPaper, {L + 136 * 2 * Pitch10 + L, inches(11)}},
    };
    for (const Case& c : cases) {
        InterpreterOptions options;
        options.paper = c.paper;
        // Only the pitch is in token form; the x's are appended as raw bytes.
        const std::string bytes =
            bytesOf(c.pitch) + std::string(static_cast<size_t>(c.columns), 'x');
        const PrintedJob job = interpretStream(span(bytes), EscP2, options);
        ASSERT_EQ(job.pages.size(), 1u);
        EXPECT_EQ(job.pages[0].paper, c.expected) << c.columns << " columns, " << c.pitch;
        // The flag must be set exactly when the sheet differs from the paper asked for, so the
        // caller can tell the user.
        EXPECT_EQ(job.widerThanPaper, !(c.expected == c.paper)) << c.columns << " columns";
    }
    // Laid out again on 11-inch fanfold: 70 lines that fit one A4 sheet run
    // on into a second one.
    InterpreterOptions a4;
    a4.paper = A4Paper;
    std::string lines;
    // 70 lines at 1/6 inch take about 11.67 inches, just within A4's 11.69 but beyond the
    // fanfold's 11. The page breaks must therefore be worked out again after the sheet has
    // changed.
    for (int i = 0; i < 70; ++i) lines += std::string(136, 'x') + "\r\n";
    const PrintedJob job = interpretStream(span(lines), EscP2, a4);
    ASSERT_EQ(job.pages.size(), 2u);
    for (const PrintedPage& page : job.pages) {
        EXPECT_EQ(page.paper, WideFanfold);
        // Tops are measured from each character's own sheet, so one at or past the page length
        // would mean the old breaks were kept.
        for (const PrintedChar& c : page.chars) ASSERT_LT(c.top, page.paper.length);
    }
}

// --- the engine's streams on the shipped definitions -----------------------

TEST(Interpreter, ShippedDefinitionsAreRecognised) {
    const std::map<std::string, PrinterLanguage> expected = {
        {"EPSONFX.PRT", EscP}, {"EPSONLQ.PRT", EscP2}, {"HPPCL5.PRT", Pcl}, {"IBMPRO.PRT", Ibm}};
    // The language is worked out in two independent ways, from the definition's codes and from the
    // bytes of a printed stream, and both must agree.
    for (const auto& [file, language] : expected) {
        const PrinterProfile profile = kestra::test::shippedProfile(file);
        EXPECT_EQ(detectLanguage(profile), language) << file;
        const auto stream = kestra::test::engineStream(profile, {textRow("x")});
        EXPECT_EQ(
            detectStreamLanguage({reinterpret_cast<const char*>(stream.data()), stream.size()}),
            language)
            << file;
    }
    EXPECT_EQ(detectLanguage(PrinterProfile{}), Plain);
    // Starts from a real Epson definition and replaces its name and six of its codes with a
    // terminal sequence. The remaining fields keep their Epson values, and these must not be
    // enough to make it ESC/P.
    PrinterProfile ansi = kestra::test::shippedProfile("EPSONFX.PRT");
    ansi.name = "Terminal";
    for (std::string* s : {&ansi.initCodes, &ansi.pitch10, &ansi.pitch12, &ansi.italicOn,
                           &ansi.highOn, &ansi.highOff}) {
        *s = bytesOf("ESC '[0m'");
    }
    EXPECT_EQ(detectLanguage(ansi), Plain) << "no known language";
}

// A form of text, a field, bold and italic on every shipped definition and
// the PLAIN printer: each character at its row and 10 cpi column, with the
// field underlined and the styles set.
TEST(Interpreter, EngineRowsLandAtTheirRowsAndColumns) {
    // Row index r becomes line r + 1; rows 1 and 3 stay empty, so the test also shows that blank
    // lines keep their height.
    std::vector<kestra::test::StreamRow> rows(6);
    rows[0] = textRow("ORDER FORM");
    // The last argument selects the style: 3 is the underlined field, 18 bold and 4 italic, as the
    // checks below expect. "Name: " fills columns 0 to 5, the field 6 to 9, two blanks 10 and 11,
    // and "Urgent" starts at 12.
    kestra::test::appendText(rows[2], "Name: ", 2);
    kestra::test::appendText(rows[2], "____", 3);
    kestra::test::appendText(rows[2], "  ", 2);
    kestra::test::appendText(rows[2], "Urgent", 18);
    kestra::test::appendText(rows[4], "  Note", 4);
    rows[5] = textRow("\x07!", 2);
    for (const char* file : kestra::test::PreviewPrinters) {
        const PrinterProfile profile = kestra::test::definitionByName(file);
        const PrintedJob job = previewJob(kestra::test::engineStream(profile, rows), profile, {});
        ASSERT_EQ(job.pages.size(), 1u) << file;
        // Every command the engine sends for these definitions must be understood, so a single
        // skipped one is a failure.
        EXPECT_EQ(job.skippedCommands, 0) << file;
        const auto g = grid(job.pages[0], SixLinesPerInch);
        EXPECT_EQ(g.at(1), "ORDER FORM") << file;
        EXPECT_EQ(g.at(3).substr(0, 6), "Name: ") << file;
        EXPECT_EQ(g.at(3).substr(12), "Urgent") << file;
        EXPECT_EQ(g.at(5), "  Note") << file;
        // The bell code (7) is a blank on the printers that cannot print it
        // and a glyph behind the prefix on the others.
        const bool glyph = profile.glyphLow <= 7 && profile.glyphHigh >= 7 && !profile.isPlain();
        // The blank has no record of its own; the grid puts the space there because '!' stands in
        // column 1.
        EXPECT_EQ(g.at(6), glyph ? std::string("\x07!") : std::string(" !")) << file;

        for (const PrintedChar& c : job.pages[0].chars) {
            const int col = (c.x - L) / Pitch10;
            // The plain printer has no codes for styles, so only its positions are checked.
            if (c.top == 3 * SixLinesPerInch && !profile.isPlain()) {
                EXPECT_EQ(c.attrs.underline, col >= 6 && col < 10) << file << " column " << col;
                EXPECT_EQ(c.attrs.bold, col >= 12) << file << " column " << col;
            }
            if (c.top == 5 * SixLinesPerInch && c.code != ' ') {
                // Italic is expected only if the definition has a code to switch it on; otherwise
                // the text must come out upright.
                EXPECT_EQ(c.attrs.italic, !profile.italicOn.empty()) << file;
            }
        }
    }
}

// The engine prints condensed text as blanks, returns the head and prints
// it over them in a second pass: it lands in those columns, at 17.1 cpi
// (16.67 on PCL), and the text after it keeps its 10 cpi columns.
TEST(Interpreter, CondensedPassLandsOverItsBlanks) {
    // "Qty: " takes columns 0 to 4, the condensed "XYZ" is given columns 5 to 7, and " pcs" runs
    // from the blank in column 8 to column 11.
    kestra::test::StreamRow row;
    kestra::test::appendText(row, "Qty: ", 2);
    kestra::test::appendText(row, "XYZ", 8);
    kestra::test::appendText(row, " pcs", 2);
    struct Case {
        const char* file;
        uint8_t returnCode;  // 0: the definition's own
    } cases[] = {{"EPSONFX.PRT", 0}, {"EPSONLQ.PRT", 0}, {"HPPCL5.PRT", 0},
                 {"IBMPRO.PRT", 0},  {"EPSONLQ.PRT", 8}, {"IBMPRO.PRT", 16}};
    for (const Case& c : cases) {
        PrinterProfile profile = kestra::test::shippedProfile(c.file);
        if (c.returnCode != 0) {
            // The string and the numeric code describe the same return method, so both are changed
            // together.
            profile.returnMethod = std::string(1, static_cast<char>(c.returnCode));
            profile.returnCode = c.returnCode;
        }
        const auto stream = kestra::test::engineStream(profile, {row});
        const PrinterLanguage language = detectLanguage(profile);
        const PrintedJob job = interpretStream(stream, language);
        ASSERT_EQ(job.pages.size(), 1u);
        // PCL's pitch of 16.67 is 3/50 inch a character, slightly wider than the 17.1 cpi of the
        // other languages.
        const int32_t condensed = language == Pcl ? inches(3, 50) : Condensed10;
        std::string text;
        for (const PrintedChar& ch : job.pages[0].chars) {
            EXPECT_EQ(ch.top, SixLinesPerInch) << c.file;
            if (ch.code >= 'X' && ch.code <= 'Z') {
                const int i = ch.code - 'X';
                // The condensed pass starts where its blanks started, at column 5, and advances by
                // its own width: on PCL, Y stands 0.06 inch after X and Z 0.12 inch.
                EXPECT_EQ(ch.x, L + 5 * Pitch10 + i * condensed) << c.file << " " << ch.code;
                EXPECT_EQ(ch.width, condensed) << c.file;
                // Three condensed characters need less than 0.2 of the 0.3 inch kept for them, so
                // they cannot run into the text that follows.
                EXPECT_LE(ch.x + ch.width, L + 8 * Pitch10) << c.file;
            }
            text += static_cast<char>(ch.code);
        }
        // Characters come in print order, so "pcs" from the first pass precedes "XYZ" from the
        // second, and the blanks are absent.
        EXPECT_EQ(text, "Qty:pcsXYZ") << c.file << " return " << int(c.returnCode);
        // Only the part from column 9 is compared, since the condensed characters share columns in
        // this grid: X and Y both fall in column 5.
        EXPECT_EQ(grid(job.pages[0], SixLinesPerInch).at(1).substr(9), "pcs") << c.file;
    }
}

// A double-width character is sent once and its filler not at all: the
// character covers both columns and the next one keeps its column.
TEST(Interpreter, DoubleWidthCoversItsFillerColumn) {
    kestra::test::StreamRow row;
    kestra::test::appendText(row, "AB", 6);
    kestra::test::appendText(row, "c", 2);
    for (const char* file : {"EPSONFX.PRT", "IBMPRO.PRT"}) {
        const PrinterProfile profile = kestra::test::shippedProfile(file);
        const PrintedJob job =
            interpretStream(kestra::test::engineStream(profile, {row}), detectLanguage(profile));
        ASSERT_EQ(job.pages.size(), 1u);
        const auto& chars = job.pages[0].chars;
        // Three records, not five: the filler columns of A and B leave nothing behind. A covers
        // columns 0 and 1, B covers 2 and 3, so 'c' stands in column 4.
        ASSERT_EQ(chars.size(), 3u) << file;
        EXPECT_EQ(chars[1].x, L + 2 * Pitch10) << file;
        EXPECT_EQ(chars[1].width, 2 * Pitch10) << file;
        EXPECT_EQ(chars[2].x, L + 4 * Pitch10) << file;
        EXPECT_EQ(chars[2].width, Pitch10) << file;
    }
}

// A whole form fits one sheet of either paper on every definition.
TEST(Interpreter, SixtyThreeRowsMakeOnePage) {
    std::vector<kestra::test::StreamRow> rows;
    // Each row carries its own number, so a lost or doubled line shows up in the text of row 63.
    for (int r = 1; r <= 63; ++r) rows.push_back(textRow("row " + std::to_string(r)));
    for (const char* name : kestra::test::PreviewPrinters) {
        const PrinterProfile profile = kestra::test::definitionByName(name);
        for (PaperKind paper : {PaperKind::Letter, PaperKind::A4}) {
            PreviewOptions options;
            options.paper = paper;
            const PrintedJob job =
                previewJob(kestra::test::engineStream(profile, rows), profile, options);
            // Row 63 has its top at 63/6 = 10.5 inches, inside Letter's 11, so a second page would
            // mean an extra feed or a wrong line spacing.
            ASSERT_EQ(job.pages.size(), 1u) << name;
            EXPECT_EQ(job.pages[0].paper, paperSize(paper)) << name;
            EXPECT_EQ(grid(job.pages[0], SixLinesPerInch).at(63), "row 63") << name;
        }
    }
}

}  // namespace
