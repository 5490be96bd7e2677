// Filling in a master from data.
#include "models/batch/fill.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "models/form/editing.h"
#include "models/form/form_file.h"
#include "platform/terminal/cp437.h"

namespace kestra {

namespace {

constexpr const char* MasterExtension = ".FM_";
constexpr char32_t LineFeed = U'\n', CarriageReturn = U'\r', Delete = U'\x7F';
constexpr char32_t FirstPrintable = U' ';

std::string lowerAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A name as namesMatch compares it.
std::string comparable(std::string_view name) {
    std::string s(name);
    const auto trim = [&s] {
        const size_t first = s.find_first_not_of(' ');
        s = first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
    };
    trim();
    while (!s.empty() && (s.back() == ':' || s.back() == '.')) s.pop_back();
    trim();
    return lowerAscii(s);
}

std::vector<std::string> uniqueNames(const std::vector<FormField>& fields) {
    std::vector<std::string> names, taken;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string base = fields[i].label.empty() ? "Field " + std::to_string(i + 1)
                                                         : cp437ToUtf8(fields[i].label);
        std::string name = base;
        const auto isTaken = [&taken](const std::string& n) {
            return std::find(taken.begin(), taken.end(), comparable(n)) != taken.end();
        };
        for (int k = 2; isTaken(name); ++k) name = base + " (" + std::to_string(k) + ")";
        taken.push_back(comparable(name));
        names.push_back(name);
    }
    return names;
}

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
    m.names = uniqueNames(m.fields);
    return m;
}

bool namesMatch(std::string_view a, std::string_view b) {
    return comparable(a) == comparable(b);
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
        v.text += static_cast<char>(*code);
    }
    const auto list = [](const std::vector<std::string>& items) {
        std::string out;
        for (const std::string& i : items) out += (out.empty() ? "" : ", ") + i;
        return out;
    };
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
        col = typed.nextCol;
    }
    return "";
}

}  // namespace kestra
