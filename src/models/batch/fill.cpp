// Filling in a master from data.
#include "models/batch/fill.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unordered_set>

#include "models/form/editing.h"
#include "models/form/form_file.h"
#include "platform/terminal/cp437.h"

namespace kestra {

namespace {

// Compared with an extension that dosname::upper has already raised and that keeps its dot, so
// this has to be written in capitals with the dot.
constexpr const char* MasterExtension = ".FM_";
constexpr char32_t LineFeed = U'\n', CarriageReturn = U'\r', Delete = U'\x7F';
constexpr char32_t FirstPrintable = U' ';

std::string lowerAscii(std::string s) {
    // The cast matters for bytes above 127: std::tolower is undefined for negative values, which
    // these bytes have where char is signed.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A name as namesMatch compares it.
std::string comparable(std::string_view name) {
    std::string s(name);
    const auto trim = [&s] {
        const size_t first = s.find_first_not_of(' ');
        // A string of nothing but blanks has no first character and becomes empty; otherwise "
        // Qty " has first 2 and last 4, so 3 characters are kept.
        s = first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
    };
    trim();
    while (!s.empty() && (s.back() == ':' || s.back() == '.')) s.pop_back();
    // Dropping the end signs can bare another blank: "Name :" becomes "Name " and needs this
    // second trim to equal "Name".
    trim();
    return lowerAscii(s);
}

// The shades, box-drawing characters and blocks of code page 437: the
// rulings of a form, never words of a heading.
constexpr uint16_t FirstDrawingChar = 176;
constexpr uint16_t LastDrawingChar = 223;
// Words further apart than this many blanks are separate headings.
constexpr size_t HeadingGap = 2;

// A cell counts as a word only if it is master text, so the positions of a field never join a
// heading even when they hold letters.
bool wordCell(const FormDocument& d, int row, int col) {
    const uint16_t ch = d.ch(row, col);
    return d.kind(row, col) == FieldKind::MasterText && ch != BlankChar && ch != BoldBlank &&
           ch != WideFiller && (ch < FirstDrawingChar || ch > LastDrawingChar);
}

// The group of words on `row` that reaches into columns [from, to), code
// page 437; empty when none does.
std::string headingGroup(const FormDocument& d, int row, int from, int to) {
    std::string text;
    bool reaches = false;
    size_t blanks = 0;
    // Runs HeadingGap columns past the form so that a group ending at the right edge is closed by
    // the same test as any other: with a width of 80, columns 81 and 82 count as its two blanks.
    for (int col = 1; col <= d.width + static_cast<int>(HeadingGap); ++col) {
        const bool inForm = col <= d.width;
        // The right half of a double-width character is neither word nor blank. Counted as a
        // blank, it would put gaps inside a heading or split it.
        if (inForm && d.ch(row, col) == WideFiller && d.kind(row, col) == FieldKind::MasterText)
            continue;
        if (inForm && wordCell(d, row, col)) {
            if (!text.empty() && blanks > 0) text += ' ';
            blanks = 0;
            text += static_cast<char>(d.ch(row, col));
            // Only a word cell can set this, so a single blank of the group lying over the field
            // is not enough. The leftmost group that reaches the columns is returned.
            reaches |= col >= from && col < to;
        } else if (!text.empty() && ++blanks >= HeadingGap) {
            if (reaches) return text;
            text.clear();
            blanks = 0;
        }
    }
    return {};
}

// The heading above `field` with the field's line number, or "" (see
// fieldNames).
std::string headingOf(const FormDocument& d, const std::vector<FormField>& fields,
                      const FormField& field) {
    // `to` is one past the field: column 5 with length 3 covers 5 to 7 and gives 8.
    const int from = field.col, to = field.col + field.length;
    const auto sameColumns = [&](int row) {
        // Both the start column and the length must agree, and a label on the matching field makes
        // the answer false, which ends the search in the caller.
        for (const FormField& f : fields)
            if (f.row == row && f.col == from && f.length == field.length) return f.label.empty();
        return false;
    };
    int line = 1;
    // A field in row 1 has nothing above it, so the loop does not run and the heading is empty.
    for (int row = field.row - 1; row >= 1; --row) {
        bool fieldCells = false;
        for (int col = from; col < to; ++col) fieldCells |= isFieldPosition(d.kind(row, col));
        if (fieldCells) {
            if (!sameColumns(row)) return {};
            ++line;
            continue;
        }
        const std::string heading = headingGroup(d, row, from, to);
        if (!heading.empty()) return cp437ToUtf8(heading) + " " + std::to_string(line);
    }
    return {};
}

// Names a character for an error message: the euro sign gives "€ (U+20AC)", while a tab, which
// would upset the message, gives its code "(U+0009)" alone.
std::string describe(char32_t ch) {
    std::string text;
    if (ch >= FirstPrintable && ch != Delete) {
        appendUtf8(text, ch);
        text += " ";
    }
    char code[16];
    std::snprintf(code, sizeof code, "(U+%04X)", static_cast<unsigned>(ch));
    return text + code;
}

}  // namespace

std::string formDamageReason(FormDamage damage) {
    return lowerAscii(formDamageText(damage));
}

BatchMaster masterFromFile(std::span<const uint8_t> bytes, const std::string& fileName) {
    BatchMaster m;
    // Decoding comes before the look at the extension, so a damaged file is reported as damaged
    // whatever it is called.
    const FormDamage damage = decodeForm(m.doc, bytes);
    if (damage != FormDamage::None) throw MasterError(formDamageReason(damage));
    const size_t dot = fileName.rfind('.');
    const std::string extension =
        dot == std::string::npos ? "" : dosname::upper(fileName.substr(dot));
    if (extension != MasterExtension)
        throw MasterError(extension == ".FMS" ? "a filled form, not a master (.FM_)"
                                              : "not a master form (.FM_)");
    m.fields = formFields(m.doc);
    if (m.fields.empty()) throw MasterError("the master has no fields to fill in");
    // Runs parallel to `fields`: index i means the same field in both, and planColumns and
    // fillRecord rely on it.
    m.names = fieldNames(m.doc, m.fields);
    return m;
}

std::vector<std::string> fieldNames(const FormDocument& doc, const std::vector<FormField>& fields) {
    std::vector<std::string> names;
    std::unordered_set<std::string> taken;
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string base = cp437ToUtf8(fields[i].label);
        if (base.empty()) base = headingOf(doc, fields, fields[i]);
        if (base.empty()) base = "Field " + std::to_string(i + 1);
        std::string name = base;
        // Tests the compared form, not the spelling: after "Qty", a label "QTY:" becomes "QTY:
        // (2)". Each new candidate is tested too, so a label that already reads "Qty (2)" causes
        // no clash.
        for (int k = 2; taken.count(comparable(name)) > 0; ++k)
            name = base + " (" + std::to_string(k) + ")";
        taken.insert(comparable(name));
        names.push_back(name);
    }
    return names;
}

// Names made only of blanks, colons and full stops all reduce to nothing and so match each other.
bool namesMatch(std::string_view a, std::string_view b) {
    return comparable(a) == comparable(b);
}

namespace {

// False for an empty string, so a true result always leaves std::stoul a digit to read.
bool allDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

std::string quotedName(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// The column of `header` named `name`, or -1.
int columnNamed(const std::vector<std::string>& header, std::string_view name) {
    // With two columns of the same name the leftmost is taken.
    for (size_t c = 0; c < header.size(); ++c)
        if (namesMatch(header[c], name)) return static_cast<int>(c);
    return -1;
}

}  // namespace

ColumnPlan planColumns(const BatchMaster& m, const std::vector<std::string>* header,
                       std::string_view nameColumn) {
    ColumnPlan plan;
    const size_t fields = m.fields.size();
    plan.columns = header ? header->size() : fields;
    plan.fieldColumn.assign(fields, -1);
    if (!nameColumn.empty()) {
        const std::string col(nameColumn);
        // Digits are read as a position even when there is a header, so a column headed "2024" can
        // be chosen only by its number.
        if (allDigits(col)) {
            // Nine digits fit even a 32-bit unsigned long, so a long run of digits reaches the
            // range check below instead of making std::stoul throw.
            const unsigned long n = std::stoul(col.substr(0, 9));
            if (n < 1 || n > plan.columns)
                throw PlanError("the name column " + col + ": the records have " +
                                std::to_string(plan.columns) + " columns");
            plan.nameColumn = static_cast<int>(n - 1);
        } else if (header) {
            plan.nameColumn = columnNamed(*header, col);
            if (plan.nameColumn < 0)
                throw PlanError("no column " + quotedName(col) + " to name the copies");
        } else {
            throw PlanError("the name column " + col +
                            ": without a header a column is named by its number");
        }
    }
    if (header) {
        // One match is enough to read the whole header by name; from then on every other column
        // has to name a field or be the name column.
        for (const std::string& name : m.names) plan.byName |= columnNamed(*header, name) >= 0;
    }
    if (!plan.byName) {
        if (header && header->size() != fields)
            throw PlanError("the header has " + std::to_string(header->size()) +
                            " columns and names no field; the master has " +
                            std::to_string(fields) + " fields");
        // The column count equals the field count here, with or without a header, so each index is
        // a valid column.
        for (size_t f = 0; f < fields; ++f) plan.fieldColumn[f] = static_cast<int>(f);
        return plan;
    }
    std::vector<std::string> unknown;
    // The header can be dereferenced because byName is set only when there is one.
    for (size_t c = 0; c < header->size(); ++c) {
        int f = -1;
        for (size_t i = 0; i < m.names.size() && f < 0; ++i)
            if (namesMatch(m.names[i], (*header)[c])) f = static_cast<int>(i);
        if (f < 0) {
            // Unknown columns are gathered so that one message lists them all. A name column that
            // also names a field does not come here: it fills that field as well.
            if (static_cast<int>(c) != plan.nameColumn) unknown.push_back(quotedName((*header)[c]));
            continue;
        }
        if (plan.fieldColumn[f] >= 0)
            throw PlanError("the header names the field " + quotedName(m.names[f]) + " twice");
        plan.fieldColumn[f] = static_cast<int>(c);
    }
    if (!unknown.empty()) {
        std::string list, fieldList;
        for (const std::string& u : unknown) list += (list.empty() ? "" : ", ") + u;
        for (const std::string& n : m.names)
            fieldList += (fieldList.empty() ? "" : ", ") + quotedName(n);
        throw PlanError("the header names no field " + list + " (the fields: " + fieldList + ")");
    }
    return plan;
}

RecordFill fillRecord(const BatchMaster& master, const ColumnPlan& plan,
                      std::span<const std::string> values, bool cut, FormDocument& copy,
                      std::span<const size_t> longValues) {
    RecordFill result;
    // Starting from the master each time keeps the values of an earlier record out of this one,
    // even when `copy` is reused.
    copy = master.doc;
    if (values.size() != plan.columns) {
        result.wrongCount = true;
        return result;
    }
    for (size_t f = 0; f < master.fields.size(); ++f) {
        const int c = plan.fieldColumn[f];
        if (c < 0) continue;
        const FormField& field = master.fields[f];
        const size_t column = static_cast<size_t>(c);
        const size_t longChars = column < longValues.size() ? longValues[column] : 0;
        std::string problem;
        // Tested before fieldValue, which sees only the kept start of such a value and would
        // report too small a length or none.
        if (longChars > 0 && !cut) {
            problem = "the value has " + std::to_string(longChars) + " characters, the field " +
                      std::to_string(field.length) + " positions";
        } else {
            const FieldValue v = fieldValue(values[column], field, cut);
            problem = v.problem;
            if (problem.empty()) problem = typeIntoField(copy, field, v.text);
            // The condition is the whole `or`, so a value that is both incomplete and cut by
            // fieldValue counts once.
            result.cutValues += v.cut || longChars > 0 ? 1 : 0;
        }
        // The loop goes on after a refusal, so one pass reports every refused field of the record.
        if (!problem.empty()) result.refused.push_back({f, column, std::move(problem)});
    }
    return result;
}

FieldValue fieldValue(std::string_view utf8, const FormField& field, bool cut) {
    FieldValue v;
    std::vector<std::string> missing, controls;
    bool lineEnd = false, underscore = false, filler = false;
    for (size_t pos = 0; pos < utf8.size();) {
        const std::optional<char32_t> ch = nextUtf8(utf8, pos);
        if (!ch) {
            v.problem = "the value is not UTF-8 text";
            return v;
        }
        // Must precede the control test, since both line end characters lie below FirstPrintable
        // and would be reported as control characters.
        if (*ch == LineFeed || *ch == CarriageReturn) {
            lineEnd = true;
            continue;
        }
        if (*ch < FirstPrintable || *ch == Delete) {
            const std::string d = describe(*ch);
            if (std::find(controls.begin(), controls.end(), d) == controls.end())
                controls.push_back(d);
            continue;
        }
        const std::optional<uint8_t> code = unicodeToCp437(*ch);
        if (!code) {
            const std::string d = describe(*ch);
            if (std::find(missing.begin(), missing.end(), d) == missing.end()) missing.push_back(d);
            continue;
        }
        underscore |= *code == UnderscoreChar;
        filler |= *code == WideFiller;
        // One byte for each character, so the size of the text is also the number of positions it
        // needs: "é" takes two bytes in UTF-8 and one here.
        v.text += static_cast<char>(*code);
    }
    const auto list = [](const std::vector<std::string>& items) {
        std::string out;
        for (const std::string& i : items) out += (out.empty() ? "" : ", ") + i;
        return out;
    };
    // Only the first problem in this order is reported. Length comes last, so a bad character
    // refuses the value even if cutting would have removed it.
    if (!missing.empty()) {
        v.problem = "code page 437 has no " + list(missing);
    } else if (lineEnd) {
        v.problem = "a line end in the value (a field is one line)";
    } else if (!controls.empty()) {
        v.problem = "the control character " + list(controls) + " in the value";
    } else if (underscore) {
        v.problem = "an underscore in the value (a field shows its empty positions so)";
    } else if (filler) {
        v.problem =
            "the character \u2219 in the value (a form keeps the right half of a "
            "double-width character so)";
    } else if (static_cast<int>(v.text.size()) > field.length) {
        if (cut) {
            v.text.resize(static_cast<size_t>(field.length));
            v.cut = true;
        } else {
            v.problem = "the value has " + std::to_string(v.text.size()) +
                        " characters, the field " + std::to_string(field.length) + " positions";
        }
    }
    return v;
}

std::string typeIntoField(FormDocument& doc, const FormField& field, std::string_view text) {
    int col = field.col;
    const int end = field.col + field.length;
    for (char c : text) {
        // A blank over a double-width character blanks its filler too and
        // moves on by two.
        if (col >= end) return "the value runs past the end of its field";
        const uint8_t code = static_cast<uint8_t>(c);
        const FillInTyping typed = typeFillInKey(doc, {field.row, col}, code);
        if (typed.verdict != TypingVerdict::Type) {
            const std::string shown = cp437ToUtf8(std::string(1, c));
            return typed.verdict == TypingVerdict::Refuse
                       ? "the form refuses " + shown + " in column " + std::to_string(col)
                       : "the fill-in takes " + shown + " for a key, not a character";
        }
        // The editor's rules decide the step, not a plain increment, as a key may move by more
        // than one column. Keys typed before a refusal stay in `doc`.
        col = typed.nextCol;
    }
    return "";
}

}  // namespace kestra
