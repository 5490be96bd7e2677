// Printer definition files: the item reader and the parse into a
// PrinterProfile.
#include "models/print/printer_definition.h"

#include <array>
#include <charconv>
#include <utility>

#include "models/print/control_codes.h"
#include "platform/dos/dos.h"

namespace kestra {

namespace {

using ControlCode::Cr;
using ControlCode::Lf;

bool isBlank(int b) {
    return b == ' ' || b == '\t';
}

// The decimal value of a number item; anything else reads as 0.
int16_t decimalValue(const std::string& text) {
    std::string_view s = text;
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return 0;
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return 0;
    if (value < -32768 || value > 32767) return 0;
    return static_cast<int16_t>(value);
}

// A file cannot hold a NUL the printer needs (NULs are dropped on reading),
// so it writes 255 where the printer is to receive 0.
void nulForFF(std::string& s) {
    for (char& c : s)
        if (static_cast<uint8_t>(c) == 255) c = 0;
}

}  // namespace

DefinitionReader::DefinitionReader(const std::vector<uint8_t>& bytes)
    : bytes_(bytes), end_(bytes.size()) {
    // Editors of the time closed text files with a 0x1A mark.
    if (end_ > 0 && bytes_[end_ - 1] == DosEndOfFile) --end_;
}

void DefinitionReader::consumeLineEnd() {
    if (peek() == ',') {
        ++pos_;
    } else if (peek() == Cr) {
        ++pos_;
        if (peek() == Lf) ++pos_;
    }
}

std::optional<std::string> DefinitionReader::nextString() {
    return nextItem(false);
}

std::optional<int16_t> DefinitionReader::nextNumber() {
    auto text = nextItem(true);
    if (!text) return std::nullopt;
    return decimalValue(*text);
}

std::optional<std::string> DefinitionReader::nextItem(bool number) {
    // Blanks and tabs before the item; NUL and LF are dropped here as they are
    // inside an item (an LF with a CR right after it as a pair).
    for (;;) {
        int b = peek();
        if (isBlank(b) || b == 0) {
            ++pos_;
        } else if (b == Lf) {
            ++pos_;
            if (peek() == Cr) ++pos_;
        } else {
            break;
        }
    }
    if (atEnd()) return std::nullopt;

    std::string item;
    if (peek() == '"') {
        ++pos_;
        while (!atEnd() && peek() != '"') {
            if (peek() != 0) item += static_cast<char>(bytes_[pos_]);
            ++pos_;
        }
        if (!atEnd()) ++pos_;  // the closing quote
        while (!atEnd() && peek() != ',' && peek() != Cr) ++pos_;
        consumeLineEnd();
        return item;
    }

    while (!atEnd()) {
        int b = peek();
        if (b == ',' || b == Cr || (number && isBlank(b))) break;
        ++pos_;
        if (b == Lf) {
            if (peek() == Cr) ++pos_;
        } else if (b != 0) {
            item += static_cast<char>(b);
        }
    }
    if (number && isBlank(peek())) {
        // A blank ended the number: it takes the rest of its field with it.
        while (isBlank(peek()) || peek() == 0) ++pos_;
    }
    consumeLineEnd();
    while (!item.empty() && item.back() == ' ') item.pop_back();
    return item;
}

PrinterProfile plainPrinterProfile() {
    return PrinterProfile{};
}

PrinterProfile parsePrinterDefinition(const std::vector<uint8_t>& bytes) {
    DefinitionReader reader(bytes);
    PrinterProfile profile;

    auto missing = [](int item) {
        return DamagedDefinition(item, "the definition ends before item " + std::to_string(item));
    };
    auto name = reader.nextString();
    if (!name) throw missing(1);
    profile.name = *name;

    for (int item = 2; item <= DefinitionItems; ++item) {
        StringMember member = DefinitionItemMembers[item - 2];
        if (member == nullptr) {
            auto value = reader.nextNumber();
            if (!value) throw missing(item);
            (item == 7 ? profile.glyphLow : profile.glyphHigh) = *value;
            continue;
        }
        auto value = reader.nextString();
        if (!value) throw missing(item);
        nulForFF(*value);
        profile.*member = std::move(*value);
    }
    if (profile.returnMethod.empty())
        throw DamagedDefinition(3, "item 3, the return method, is empty");
    profile.returnCode = static_cast<uint8_t>(profile.returnMethod[0]);

    // 10 CPI is pending after a load; the pitch label and step keep their
    // defaults (" Off").
    profile.pendingPitch = profile.pitch10;
    return profile;
}

DefinitionStrings definitionStrings(const PrinterProfile& profile) {
    if (profile.isPlain()) return {};
    DefinitionStrings out;
    out.reserve(DefinitionItems);
    out.push_back(profile.name);
    for (int item = 2; item <= DefinitionItems; ++item) {
        StringMember member = DefinitionItemMembers[item - 2];
        if (member == nullptr) {
            out.push_back(std::to_string(item == 7 ? profile.glyphLow : profile.glyphHigh));
        } else {
            out.push_back(profile.*member);
        }
    }
    return out;
}

PrinterProfile profileFromDefinitionStrings(const DefinitionStrings& strings) {
    if (strings.size() < DefinitionItems) return plainPrinterProfile();
    PrinterProfile profile;
    profile.name = strings[0];
    for (int item = 2; item <= DefinitionItems; ++item) {
        const std::string& text = strings[item - 1];
        StringMember member = DefinitionItemMembers[item - 2];
        if (member != nullptr) {
            profile.*member = text;
            continue;
        }
        int16_t value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        (item == 7 ? profile.glyphLow : profile.glyphHigh) = value;
    }
    if (!profile.returnMethod.empty())
        profile.returnCode = static_cast<uint8_t>(profile.returnMethod[0]);
    profile.pendingPitch = profile.pitch10;
    return profile;
}

std::string definitionFileName(const std::string& paddedFileName) {
    std::string name;
    for (char c : paddedFileName)
        if (c != ' ') name += c;
    return name;
}

}  // namespace kestra
