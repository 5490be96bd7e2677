// CSV text as RFC 4180 has it: records of values separated by commas, a
// value in double quotes holding commas, line ends and doubled quotes.
//
// Reading is lenient where no meaning is lost: line ends may be CR LF, LF or
// CR, a quote inside a value that does not start with one is an ordinary
// character, a UTF-8 byte-order mark at the start is skipped, and a line
// with nothing on it is no record. What cannot be read one way only (text
// after a closing quote, a quote left open) is an error naming its line.
// Values are the bytes between the separators; nothing is decoded here.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestra {

struct CsvRecord {
    int line = 1;                     // the line the record starts on (from 1)
    std::vector<std::string> values;  // at least one
    std::vector<int> valueLines;      // the line each value starts on
};

struct CsvError : std::runtime_error {
    int line;
    CsvError(int l, const std::string& what) : std::runtime_error(what), line(l) {}
};

// Every record of `text`. Throws CsvError.
std::vector<CsvRecord> readCsv(std::string_view text);

// One record as CSV, ended by CR LF: a value is quoted when it holds a
// comma, a quote or a line end, or when it is the only value and empty (an
// empty line would be no record).
std::string csvRecordText(const std::vector<std::string>& values);

}  // namespace kestra
