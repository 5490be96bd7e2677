// CSV text: records with quoted commas, quotes and line ends, the line
// each starts on, the errors that name their line, and writing back what
// reads the same.
#include "models/batch/csv.h"

#include <gtest/gtest.h>

#include <memory>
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

// A source that makes `total` bytes of `pattern` (after `head`) as they
// are read, so that a test reads hundreds of megabytes without holding them.
CsvSource generated(std::string head, std::string pattern, size_t total, std::string tail) {
    struct State {
        std::string head, pattern, tail;
        size_t total, at = 0, tailAt = 0;
    };
    auto st =
        std::make_shared<State>(State{std::move(head), std::move(pattern), std::move(tail), total});
    return [st](char* buffer, size_t size) {
        size_t n = 0;
        while (n < size && st->at < st->head.size()) buffer[n++] = st->head[st->at++];
        const size_t end = st->head.size() + st->total;
        while (n < size && st->at < end) {
            buffer[n++] = st->pattern[(st->at - st->head.size()) % st->pattern.size()];
            ++st->at;
        }
        while (n < size && st->at >= end && st->tailAt < st->tail.size())
            buffer[n++] = st->tail[st->tailAt++];
        return n;
    };
}

// Hostile records: whatever their size, a record keeps at most the limits
// (so memory stays within a small bound), and still counts what it left
// out, so that its message is true; the record after it reads as usual.
TEST(CsvStream, HostileRecordsStayWithinTheLimits) {
    constexpr size_t Huge = size_t{64} << 20;  // 64 MiB of one record
    const CsvLimits limits{4, 40};
    struct Case {
        const char* what;
        CsvSource source;
        size_t count;             // the values the first record has
        size_t longValue;         // the length in characters of its first value, or 0
        std::string firstStarts;  // how its first value starts
        int64_t nextLine;         // the line of the record after it (0: an error instead)
    } cases[] = {
        {"a value of 64 MiB", generated("", "x", Huge, "\r\nnext\r\n"), 1, Huge,
         std::string(40, 'x'), 2},
        {"a million delimiters", generated("a", ",", 1000000, "\nnext\n"), 1000001, 0, "a", 2},
        {"a quoted value of 64 MiB of line ends", generated("\"", "\n", Huge, "\"\nnext\n"), 1,
         Huge, std::string(40, '\n'), int64_t{Huge} + 2},
        {"invalid UTF-8: bytes that start characters and never end one",
         generated("", "\xE9\xC3", Huge, "\n"), 1, Huge, "\xE9\xC3\xE9", 0},
        {"multi-byte characters cut at a character's end", generated("", "€", Huge / 3 * 3, "\n"),
         1, Huge / 3, "€€€€€€€€€€€€€", 0},
        {"a quote left open at 64 MiB", generated("\"", "x", Huge, ""), 0, 0, "", 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        CsvStream stream(c.source, ',', limits);
        CsvRecord r;
        if (c.count == 0) {
            EXPECT_THROW(stream.next(r), CsvError);
            continue;
        }
        ASSERT_TRUE(stream.next(r));
        EXPECT_EQ(r.count, c.count);
        EXPECT_LE(r.values.size(), limits.maxValues);
        for (const std::string& v : r.values) EXPECT_LE(v.capacity(), 4 * limits.maxValueBytes);
        ASSERT_FALSE(r.values.empty());
        EXPECT_EQ(r.longValues[0], c.longValue);
        EXPECT_EQ(r.values[0].substr(0, c.firstStarts.size()), c.firstStarts);
        if (c.nextLine > 0) {
            ASSERT_TRUE(stream.next(r));
            EXPECT_EQ(r.line, c.nextLine);
            EXPECT_EQ(r.values, std::vector<std::string>{"next"});
        }
    }
}

// The delimiter is the one of comma, semicolon and tab with which the first
// record fits, when exactly one does; else the comma.
TEST(CsvStream, TheDelimiterIsRecognisedWhenOnlyOneFits) {
    const auto threeValues = [](const std::vector<std::string>& v) { return v.size() == 3; };
    struct Case {
        const char* text;
        char want;
    } cases[] = {
        {"a,b,c\r\n", ','},
        {"Müller;3,50;x\r\n", ';'},  // decimal commas: only the semicolon gives 3
        {"a\tb\tc\n", '\t'},
        {"\"a;b\";c;d\n", ';'},  // a quoted semicolon is no delimiter
        {"a;b,c;d\n", ';'},      // a;b|c;d is 2, a|b,c|d is 3
        {"a,b;c,d;e\n", ','},    // both give 3: the comma
        {"one\n", ','},          // none fits
        {"\"open;b;c\n", ','},   // unreadable with every delimiter
        {"\xEF\xBB\xBF"
         "a;b;c\r\n",
         ';'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(recogniseDelimiter(c.text, threeValues), c.want);
    }
    // Each delimiter reads and writes its own records, and a record counts
    // the other delimiters outside its quoted values.
    for (char d : CsvDelimiters) {
        const std::vector<std::string> values{"x,y", "a;b", "t\tu", "p|q", ""};
        const std::vector<CsvRecord> back = readCsv(csvRecordText(values, d), d);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].values, values);
    }
    const std::vector<CsvRecord> r = readCsv("a;b,\"c;d\"\n", ',');
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].count, 2u);
    EXPECT_EQ(r[0].delimiters[0], 1u);  // the comma that separates
    EXPECT_EQ(r[0].delimiters[1], 1u);  // the semicolon outside the quotes
}

// An export's value that a spreadsheet would run as a formula gets a
// leading "'"; plain numbers and other text stay as they are.
TEST(Csv, ExportedValuesStayData) {
    struct Case {
        const char* value;
        const char* written;
    } cases[] = {
        {"=cmd|'/c calc'!A1", "'=cmd|'/c calc'!A1"},
        {"+SUM(A1)", "'+SUM(A1)"},
        {"-3+4", "'-3+4"},
        {"@cmd", "'@cmd"},
        {"\tx", "'\tx"},
        {"\rx", "'\rx"},
        {"-3,50", "-3,50"},
        {"+42", "+42"},
        {"1.5", "1.5"},
        {"-", "'-"},
        {"-.5", "-.5"},
        {"1,5.0", "1,5.0"},  // begins with a digit: no formula
        {"", ""},
        {"Harbour = Ltd", "Harbour = Ltd"},
    };
    for (const Case& c : cases) EXPECT_EQ(spreadsheetSafe(c.value), c.written) << c.value;
}

}  // namespace
}  // namespace kestra
