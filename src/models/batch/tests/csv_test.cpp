// CSV text: records with quoted commas, quotes and line ends, the line
// each starts on, the errors that name their line, and writing back what
// reads the same.
#include "models/batch/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestra {
namespace {

using Values = std::vector<std::string>;

std::vector<Values> valuesOf(const std::vector<CsvRecord>& records) {
    std::vector<Values> out;
    for (const CsvRecord& r : records) out.push_back(r.values);
    return out;
}

TEST(Csv, RecordsAndValues) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<Values> want;
    } cases[] = {
        {"plain, CR LF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"LF and CR line ends, no final one",
         "a,b\nc,d\re,f",
         {{"a", "b"}, {"c", "d"}, {"e", "f"}}},
        {"quoted commas, quotes and line ends",
         "\"x, y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\n",
         {{"x, y", "say \"hi\"", "two\r\nlines"}}},
        {"empty values", ",\r\n\"\"\r\n", {{"", ""}, {""}}},
        {"blank lines are no records", "\r\n\na\r\n\r\n", {{"a"}}},
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "a,b\n",
         {{"a", "b"}}},
        {"a quote inside a value is a character", "5\" disk,b\n", {{"5\" disk", "b"}}},
        {"blanks are part of values", " a , b \n", {{" a ", " b "}}},
        {"nothing at all", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(valuesOf(readCsv(c.text)), c.want);
    }
}

TEST(Csv, TheLineOfEveryRecordAndValue) {
    const std::vector<CsvRecord> r = readCsv("a\r\n\"b\nc\",d\n\ne,\"f\r\ng\r\nh\"\n");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].line, 1);
    EXPECT_EQ(r[1].line, 2);
    EXPECT_EQ(r[1].valueLines, (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(r[2].line, 5);
    EXPECT_EQ(r[2].valueLines, (std::vector<int64_t>{5, 5}));
}

TEST(Csv, ErrorsNameTheirLine) {
    struct Case {
        std::string text;
        int line;
    } cases[] = {
        {"a\nb\n\"open\nstill open", 3},  // the line the quote was opened on
        {"a\n\"closed\"x,b\n", 2},        // text after the closing quote
    };
    for (const Case& c : cases) {
        try {
            readCsv(c.text);
            ADD_FAILURE() << c.text;
        } catch (const CsvError& e) {
            EXPECT_EQ(e.line, c.line) << c.text;
        }
    }
}

// Whatever is written reads back as the same values, and a value is quoted
// only where it must be.
TEST(Csv, WritingReadsBackTheSame) {
    const std::vector<Values> records{
        {"plain", "with, comma", "a \"quote\"", "two\r\nlines", "", " blanks "},
        {""},  // one empty value: not an empty line
        {"Müller", "ß"},
    };
    std::string text;
    for (const Values& v : records) text += csvRecordText(v);
    EXPECT_EQ(csvRecordText(records[0]),
              "plain,\"with, comma\",\"a \"\"quote\"\"\",\"two\r\nlines\",, blanks \r\n");
    EXPECT_EQ(valuesOf(readCsv(text)), records);
}

}  // namespace
}  // namespace kestra
