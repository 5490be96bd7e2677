// Reading and writing CSV text.
#include "models/batch/csv.h"

namespace kestra {

namespace {

constexpr char Quote = '"';
constexpr char Comma = ',';
constexpr char Cr = '\r';
constexpr char Lf = '\n';
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

class CsvReader {
  public:
    explicit CsvReader(std::string_view text) : text_(text) {
        if (text_.substr(0, ByteOrderMark.size()) == ByteOrderMark) pos_ = ByteOrderMark.size();
    }

    std::vector<CsvRecord> records() {
        std::vector<CsvRecord> out;
        while (pos_ < text_.size()) {
            if (atLineEnd()) {  // a line with nothing on it
                skipLineEnd();
                continue;
            }
            CsvRecord record;
            record.line = line_;
            for (;;) {
                record.valueLines.push_back(line_);
                record.values.push_back(value());
                if (pos_ < text_.size() && text_[pos_] == Comma) {
                    ++pos_;
                    continue;
                }
                if (pos_ < text_.size()) skipLineEnd();
                break;
            }
            out.push_back(std::move(record));
        }
        return out;
    }

  private:
    bool atLineEnd() const { return text_[pos_] == Cr || text_[pos_] == Lf; }
    // Consumes one line end (CR LF, LF or CR) at pos_.
    void skipLineEnd() {
        if (text_[pos_] == Cr && pos_ + 1 < text_.size() && text_[pos_ + 1] == Lf) ++pos_;
        ++pos_;
        ++line_;
    }

    // One value, up to the comma or line end after it (not consumed).
    std::string value() {
        std::string v;
        if (pos_ < text_.size() && text_[pos_] == Quote) {
            const int opened = line_;
            ++pos_;
            for (;;) {
                if (pos_ >= text_.size()) throw CsvError(opened, "a quoted value is not closed");
                const char c = text_[pos_];
                if (c == Quote) {
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == Quote) {
                        v += Quote;
                        pos_ += 2;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                if (c == Cr || c == Lf) {
                    const size_t from = pos_;
                    skipLineEnd();
                    v.append(text_.substr(from, pos_ - from));
                    continue;
                }
                v += c;
                ++pos_;
            }
            if (pos_ < text_.size() && text_[pos_] != Comma && !atLineEnd())
                throw CsvError(line_, "text after the closing quote of a value");
            return v;
        }
        while (pos_ < text_.size() && text_[pos_] != Comma && !atLineEnd()) v += text_[pos_++];
        return v;
    }

    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 1;
};

bool needsQuotes(const std::string& v) {
    return v.find_first_of("\",\r\n") != std::string::npos;
}

}  // namespace

std::vector<CsvRecord> readCsv(std::string_view text) {
    return CsvReader(text).records();
}

std::string csvRecordText(const std::vector<std::string>& values) {
    std::string out;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += Comma;
        const std::string& v = values[i];
        if (!needsQuotes(v) && !(v.empty() && values.size() == 1)) {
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

}  // namespace kestra
