// CSV text as RFC 4180 has it: records of values separated by a delimiter
// (a comma, or a semicolon, tab or bar as spreadsheets write them in other
// locales), a value in double quotes holding delimiters, line ends and
// doubled quotes.
//
// Reading is lenient where no meaning is lost: line ends may be CR LF, LF or
// CR, a quote inside a value that does not start with one is an ordinary
// character, a UTF-8 byte-order mark at the start is skipped, and a line
// with nothing on it is no record. What cannot be read one way only (text
// after a closing quote, a quote left open) is an error naming its line.
// Values are the bytes between the delimiters; nothing is decoded here.
//
// The reader is a stream: it takes its bytes in blocks from a source and
// gives one record at a time, keeping at most CsvLimits of it, so that no
// input (a value of a gigabyte, a line of a million delimiters) makes its
// memory grow past a small bound; what it leaves out it still counts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestra {

// The delimiters a record can be read with, and which of them a reader
// counts in every record (see CsvRecord::delimiters).
inline constexpr std::array<char, 4> CsvDelimiters{',', ';', '\t', '|'};

// How a delimiter is named in a message: "," or "tab".
std::string delimiterName(char delimiter);

struct CsvRecord {
    int64_t line = 1;                 // the line the record starts on (from 1)
    std::vector<std::string> values;  // at least one; at most CsvLimits::maxValues
    std::vector<int64_t> valueLines;  // the line each kept value starts on
    // The values the record has: more than values.size() when the record
    // has more than CsvLimits::maxValues (the rest are counted, not kept).
    size_t count = 0;
    // For each kept value: 0, or its length in characters (UTF-8 lead
    // bytes) when it is longer than CsvLimits::maxValueBytes; only its
    // first bytes, up to a character's end, are then kept.
    std::vector<size_t> longValues;
    // How many times each of CsvDelimiters stands in the record outside
    // quoted values, for a message that suggests another delimiter.
    std::array<size_t, CsvDelimiters.size()> delimiters{};
};

struct CsvError : std::runtime_error {
    int64_t line;
    CsvError(int64_t l, const std::string& what) : std::runtime_error(what), line(l) {}
};

struct CsvLimits {
    size_t maxValues = std::numeric_limits<size_t>::max();
    size_t maxValueBytes = std::numeric_limits<size_t>::max();
};

// Where a reader takes its bytes: fills up to `size` bytes of `buffer` and
// returns how many, 0 at the end. May throw (a read error), which the
// reader lets through.
using CsvSource = std::function<size_t(char* buffer, size_t size)>;

class CsvStream {
  public:
    explicit CsvStream(CsvSource source, char delimiter = ',', CsvLimits limits = {});
    // The limits of the records after this call (a header may be read
    // with others than the data).
    void setLimits(CsvLimits limits) { limits_ = limits; }
    // Reads the next record into `record`; false at the end of the text.
    // Throws CsvError.
    bool next(CsvRecord& record);
    // The bytes read so far.
    uint64_t bytesRead() const { return consumed_; }

  private:
    bool fill();  // more bytes into the buffer; false at the end
    int peek();   // the next byte, or -1 at the end
    void take() {
        ++pos_;
        ++consumed_;
    }
    bool atLineEnd(int c) const { return c == '\r' || c == '\n'; }
    void skipLineEnd();
    // One value into `value` (kept up to the limit) up to the delimiter
    // or line end after it, which is not consumed; returns its length in
    // characters.
    size_t value(std::string& value, bool keep, std::array<size_t, 4>& delimiters);

    CsvSource source_;
    char delimiter_;
    CsvLimits limits_;
    std::vector<char> buffer_;
    size_t pos_ = 0, end_ = 0;
    bool finished_ = false, started_ = false;
    int64_t line_ = 1;
    uint64_t consumed_ = 0;
};

// Every record of `text`. Throws CsvError.
std::vector<CsvRecord> readCsv(std::string_view text, char delimiter = ',');

// The delimiter of a text that starts with `start` (its first bytes; the
// first record should be whole in it): the one of ",", ";" and tab with
// which the first record fits, when exactly one does, else ",". `fits`
// says whether a first record of these values fits.
char recogniseDelimiter(std::string_view start,
                        const std::function<bool(const std::vector<std::string>&)>& fits);

// One record as CSV, ended by CR LF: a value is quoted when it holds the
// delimiter, a quote or a line end, or when it is the only value and
// empty (an empty line would be no record).
std::string csvRecordText(const std::vector<std::string>& values, char delimiter = ',');

// A value of an export as a spreadsheet reads it as data, never as a
// formula: a value that begins with "=", "+", "-", "@", a tab or a carriage
// return gets a leading "'", unless the whole value is a plain number
// ("-3,50", "+42", "1.5"), which stays as it is.
std::string spreadsheetSafe(const std::string& value);

}  // namespace kestra
