// Reading and writing CSV text.
#include "models/batch/csv.h"

#include <algorithm>
#include <cstring>

namespace kestra {

namespace {

// Reads CSV as a stream and writes it back. CsvStream pulls blocks from its source into one
// buffer, and next() builds a record by calling value() and consuming the delimiter or line end
// each value stops at; all of it moves through peek() and take(), which keep the position and byte
// count in step. recogniseDelimiter runs a fresh stream over the same bytes for each candidate.
// For export, spreadsheetSafe has to see a value before csvRecordText does, since quoting changes
// its first character.
constexpr char Quote = '"';
constexpr int Cr = '\r';
constexpr int Lf = '\n';
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
// Must stay larger than the byte-order mark, which next() gathers whole at the front of the
// buffer.
constexpr size_t BlockBytes = 64 * 1024;
// The delimiters recogniseDelimiter chooses among (a bar is only ever
// named with --delimiter: it stands in ordinary text too often).
constexpr std::array<char, 3> RecognisedDelimiters{',', ';', '\t'};
// A UTF-8 continuation byte has the top bits 10: in C3 A9, C3 masks to C0 and starts a character,
// A9 masks to 80 and continues it.
constexpr uint8_t ContinuationMask = 0xC0, ContinuationBits = 0x80;

bool continuation(char c) {
    return (static_cast<uint8_t>(c) & ContinuationMask) == ContinuationBits;
}

// The bytes a UTF-8 sequence that starts with `lead` has (1 for a byte
// that starts none).
size_t sequenceLength(uint8_t lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Drops a character cut in two at the end of `v`.
void dropCutCharacter(std::string& v) {
    // Walks back over the continuation bytes to the lead and compares lengths. E2 82 has one
    // continuation byte, and 1 + 1 is less than the 3 that E2 announces, so both bytes go; E2 82
    // AC is whole and stays.
    size_t i = v.size(), tail = 0;
    while (i > 0 && tail < 4 && continuation(v[i - 1])) {
        --i;
        ++tail;
    }
    if (i == 0) return;
    if (tail + 1 < sequenceLength(static_cast<uint8_t>(v[i - 1]))) v.erase(i - 1);
}

bool needsQuotes(const std::string& v, char delimiter) {
    return v.find_first_of(std::string("\"\r\n") + delimiter) != std::string::npos;
}

// A number as a spreadsheet shows one: a sign, digits, and a decimal
// point or comma with digits after it.
bool plainNumber(const std::string& v) {
    // The whole text must be used up: "-3,50" passes with three digits, while "1." has no digit
    // after the point and "1,234,567" stops at its second comma.
    size_t i = v.empty() || (v[0] != '+' && v[0] != '-') ? 0 : 1;
    size_t digits = 0;
    const auto run = [&] {
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
            ++i;
            ++digits;
        }
    };
    run();
    if (i < v.size() && (v[i] == '.' || v[i] == ',')) {
        ++i;
        const size_t before = digits;
        run();
        if (digits == before) return false;
    }
    return digits > 0 && i == v.size();
}

}  // namespace

std::string delimiterName(char delimiter) {
    if (delimiter == '\t') return "tab";
    return std::string("\"") + delimiter + "\"";
}

CsvStream::CsvStream(CsvSource source, char delimiter, CsvLimits limits)
    : source_(std::move(source)), delimiter_(delimiter), limits_(limits), buffer_(BlockBytes) {}

// Overwrites the buffer from the front, so it asks the source only once every buffered byte is
// taken. After a 0 from the source, finished_ keeps it from being asked again.
bool CsvStream::fill() {
    if (pos_ < end_) return true;
    if (finished_) return false;
    pos_ = 0;
    end_ = source_(buffer_.data(), buffer_.size());
    finished_ = end_ == 0;
    return !finished_;
}

int CsvStream::peek() {
    if (pos_ >= end_ && !fill()) return -1;
    // Without the unsigned cast a byte FF could read as -1 and pass for the end of the text.
    return static_cast<unsigned char>(buffer_[pos_]);
}

void CsvStream::skipLineEnd() {
    if (peek() == Cr) {
        take();
        // CR LF counts as one line. peek() refills when needed, so a pair split between two blocks
        // is still seen as one.
        if (peek() == Lf) take();
    } else {
        take();
    }
    ++line_;
}

// Returns 0 unless bytes were left out. With a limit of 4 bytes, "ab€d" keeps "ab" and the first
// two bytes of the euro sign, which dropCutCharacter removes, and the result is 4 characters.
size_t CsvStream::value(std::string& out, bool keep, std::array<size_t, 4>& delimiters) {
    size_t chars = 0;
    bool over = false;
    const auto add = [&](char ch) {
        chars += continuation(ch) ? 0 : 1;
        if (!keep) return;
        if (out.size() < limits_.maxValueBytes) {
            out += ch;
        } else {
            over = true;
        }
    };
    int c = peek();
    if (c == Quote) {
        // line_ moves on inside a quoted value, so the error for an unclosed quote needs the line
        // it opened on.
        const int64_t opened = line_;
        take();
        for (;;) {
            c = peek();
            if (c < 0) throw CsvError(opened, "a quoted value is not closed");
            if (c == Quote) {
                take();
                // A second quote right after the first stands for one quote character; anything
                // else means the value has closed.
                if (peek() != Quote) break;
                add(Quote);
                take();
            } else if (atLineEnd(c)) {
                add(static_cast<char>(c));
                take();
                if (c == Cr && peek() == Lf) {
                    add('\n');
                    take();
                }
                ++line_;
            } else {
                add(static_cast<char>(c));
                take();
            }
        }
        c = peek();
        if (c >= 0 && c != static_cast<unsigned char>(delimiter_) && !atLineEnd(c))
            throw CsvError(line_, "text after the closing quote of a value");
    } else {
        while ((c = peek()) >= 0 && c != static_cast<unsigned char>(delimiter_) && !atLineEnd(c)) {
            // The stream's own delimiter ends this loop and is never counted here; next() adds it
            // when consuming it.
            for (size_t d = 0; d < CsvDelimiters.size(); ++d)
                delimiters[d] += c == static_cast<unsigned char>(CsvDelimiters[d]) ? 1 : 0;
            add(static_cast<char>(c));
            take();
        }
    }
    if (!over) return 0;
    dropCutCharacter(out);
    return chars;
}

bool CsvStream::next(CsvRecord& record) {
    if (!started_) {
        started_ = true;
        // The byte-order mark may reach over the first block's end.
        while (end_ < ByteOrderMark.size()) {
            // Appends at end_, because a source may hand over fewer than three bytes at a time.
            const size_t n = source_(buffer_.data() + end_, buffer_.size() - end_);
            if (n == 0) break;
            end_ += n;
        }
        // A text shorter than the mark is not finished yet, so fill() asks the source once more; a
        // source must be able to return 0 repeatedly.
        finished_ = end_ == 0;
        if (std::string_view(buffer_.data(), std::min(end_, ByteOrderMark.size())) ==
            ByteOrderMark) {
            pos_ = ByteOrderMark.size();
            consumed_ = pos_;
        }
    }
    for (;;) {
        const int c = peek();
        if (c < 0) return false;
        if (!atLineEnd(c)) break;
        skipLineEnd();  // a line with nothing on it
    }
    record.line = line_;
    record.values.clear();
    record.valueLines.clear();
    record.longValues.clear();
    record.count = 0;
    record.delimiters.fill(0);
    // Equals the array's size for a delimiter outside CsvDelimiters, which the check before
    // counting relies on.
    const size_t own = static_cast<size_t>(
        std::find(CsvDelimiters.begin(), CsvDelimiters.end(), delimiter_) - CsvDelimiters.begin());
    std::string dropped;
    for (;;) {
        const bool keep = record.values.size() < limits_.maxValues;
        ++record.count;
        if (keep) {
            record.valueLines.push_back(line_);
            record.values.emplace_back();
            record.longValues.push_back(value(record.values.back(), true, record.delimiters));
        } else {
            // Values past the limit are still parsed, so quotes, line numbers and errors work as
            // for kept ones, but dropped stays empty.
            value(dropped, false, record.delimiters);
        }
        const int c = peek();
        if (c == static_cast<unsigned char>(delimiter_)) {
            if (own < CsvDelimiters.size()) ++record.delimiters[own];
            take();
            // A delimiter always promises another value: "a," gives "a" and an empty one.
            continue;
        }
        // The last record needs no line end.
        if (c >= 0) skipLineEnd();
        return true;
    }
}

std::vector<CsvRecord> readCsv(std::string_view text, char delimiter) {
    size_t at = 0;
    CsvStream stream(
        [&](char* buffer, size_t size) {
            // At the end this gives 0 on every further call, as the stream requires.
            const size_t n = std::min(size, text.size() - at);
            std::memcpy(buffer, text.data() + at, n);
            at += n;
            return n;
        },
        delimiter);
    std::vector<CsvRecord> out;
    CsvRecord record;
    while (stream.next(record)) out.push_back(record);
    return out;
}

char recogniseDelimiter(std::string_view start,
                        const std::function<bool(const std::vector<std::string>&)>& fits) {
    char chosen = ',';
    int fitting = 0;
    for (char d : RecognisedDelimiters) {
        size_t at = 0;
        CsvStream stream(
            [&](char* buffer, size_t size) {
                const size_t n = std::min(size, start.size() - at);
                std::memcpy(buffer, start.data() + at, n);
                at += n;
                return n;
            },
            d);
        CsvRecord first;
        try {
            // A wrong delimiter often fails by throwing: "a";"b" read with a comma has text after
            // a closing quote, which rules the comma out.
            if (!stream.next(first) || !fits(first.values)) continue;
        } catch (const CsvError&) {
            continue;
        }
        chosen = d;
        ++fitting;
    }
    // None or several fitting falls back to the comma. If two values fit, "a,b;c" fits both comma
    // and semicolon, so the comma is taken.
    return fitting == 1 ? chosen : ',';
}

std::string csvRecordText(const std::vector<std::string>& values, char delimiter) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += delimiter;
        const std::string& v = values[i];
        // An empty value among others is written bare, as in a,,b.
        if (!needsQuotes(v, delimiter) && !(v.empty() && values.size() == 1)) {
            out += v;
            continue;
        }
        out += Quote;
        for (char c : v) {
            if (c == Quote) out += Quote;
            out += c;
        }
        out += Quote;
    }
    out += "\r\n";
    return out;
}

std::string spreadsheetSafe(const std::string& value) {
    // "-3,50" stays as it is, while "-A1" becomes "'-A1".
    if (value.empty() || std::string_view("=+-@\t\r").find(value[0]) == std::string_view::npos ||
        plainNumber(value))
        return value;
    return "'" + value;
}

}  // namespace kestra
