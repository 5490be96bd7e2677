/*
 * Turns the text of a printer definition into the bytes of its file, one line at a time. tokensOf
 * splits a line, itemBytes turns the tokens after the item number into raw bytes, and encodeItem
 * puts quotes round the result where the file format needs them. makeDefinitionFile drives these
 * steps and checks that the items are numbered without gaps. A fault throws DefinitionSourceError
 * with its place, so the caller gets a complete file or none.
 */
#include "models/print/definition_source.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "models/print/control_codes.h"

namespace kestra {

namespace {

constexpr int ItemCount = 31;
// Because 255 stands for NUL, a decimal token may not use it.
constexpr uint8_t NulInFile = 255;

std::optional<uint8_t> namedByte(std::string_view token) {
    static constexpr std::pair<std::string_view, uint8_t> Names[] = {
        {"NUL", ControlCode::Nul}, {"SI", ControlCode::Si},   {"SO", ControlCode::So},
        {"DC2", ControlCode::Dc2}, {"DC4", ControlCode::Dc4}, {"ESC", ControlCode::Esc},
    };
    for (const auto& [name, value] : Names) {
        if (token == name) return value;
    }
    return std::nullopt;
}

// The tokens of a line: runs of non-blanks, a 'quoted text' kept whole
// with its quotes (blanks and # inside it included), # outside quotes
// starting a comment.
std::vector<std::string> tokensOf(std::string_view line, const std::string& where) {
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        std::string token;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t' &&
                                              line[i] != '\r' && line[i] != '#'))) {
            // A quote switches the state but does not end the token, so 'a b # c' stays one token
            // with its blanks and its #.
            if (line[i] == '\'') quoted = !quoted;
            token += line[i++];
        }
        if (quoted) throw DefinitionSourceError(where + ": a quote is not closed");
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::string itemBytes(const std::vector<std::string>& tokens, const std::string& where) {
    std::string out;
    // The dash counts only when it is alone after the number; beside other tokens it is an unknown
    // token. A line with just its number also gives an empty item.
    if (tokens.size() == 2 && tokens[1] == "-") return out;
    for (size_t t = 1; t < tokens.size(); ++t) {
        const std::string& token = tokens[t];
        if (const auto named = namedByte(token)) {
            // ESC 'E' NUL gives the bytes 27, 69 and 255.
            out += static_cast<char>(*named == ControlCode::Nul ? NulInFile : *named);
        } else if (token.size() >= 2 && token.front() == '\'' && token.back() == '\'') {
            // The quotes decide between text and value: '12' gives the two characters 1 and 2, a
            // bare 12 gives the single byte 12.
            out += token.substr(1, token.size() - 2);
        } else if (!token.empty() && std::all_of(token.begin(), token.end(), [](char c) {
                       return std::isdigit(static_cast<unsigned char>(c)) != 0;
                   })) {
            // More than three digits become 1000 without a call to std::stoi, which would throw
            // its own exception on a number too long for an int. The range check then refuses it.
            const int value = token.size() > 3 ? 1000 : std::stoi(token);
            if (value <= 0 || value >= NulInFile) {
                throw DefinitionSourceError(where + ": byte " + token +
                                            " cannot stand in a definition (use NUL for 0)");
            }
            out += static_cast<char>(value);
        } else {
            throw DefinitionSourceError(where + ": unknown token " + token);
        }
    }
    return out;
}

std::string encodeItem(const std::string& item, const std::string& where) {
    const bool needsQuotes =
        item.find_first_of(",\r\n") != std::string::npos ||
        (!item.empty() && (item.front() == ' ' || item.front() == '\t' || item.front() == '"' ||
                           item.back() == ' ' || item.back() == '\t'));
    if (!needsQuotes) return item;
    // There is no escape for a double quote inside a quoted item, so an item with both a comma and
    // a double quote is refused.
    if (item.find('"') != std::string::npos) {
        throw DefinitionSourceError(where +
                                    ": an item that needs quotes cannot hold a double quote");
    }
    return '"' + item + '"';
}

}  // namespace

std::vector<uint8_t> makeDefinitionFile(std::string_view source, const std::string& name) {
    std::string out;
    int items = 0;
    int lineNumber = 0;
    while (!source.empty()) {
        // A last line without LF gives npos, cut here to the size. The prefix below is limited
        // too, since it may not be longer than the view.
        const size_t end = std::min(source.find('\n'), source.size());
        const std::string_view line = source.substr(0, end);
        source.remove_prefix(std::min(end + 1, source.size()));
        // Blank and comment lines are counted as well, so the number matches the one an editor
        // shows.
        const std::string where = name + ":" + std::to_string(++lineNumber);
        const std::vector<std::string> tokens = tokensOf(line, where);
        if (tokens.empty()) continue;
        const std::string expected = std::to_string(items + 1);
        // Compared as text, so 01 is not accepted for 1.
        if (tokens[0] != expected) {
            throw DefinitionSourceError(where + ": item " + expected + " expected, found " +
                                        tokens[0]);
        }
        // A line numbered 32 passes the check above and is stopped here.
        if (++items > ItemCount) {
            throw DefinitionSourceError(where + ": a definition has " + std::to_string(ItemCount) +
                                        " items");
        }
        out += encodeItem(itemBytes(tokens, where), where) + "\r\n";
    }
    if (items != ItemCount) {
        throw DefinitionSourceError(name + ": " + std::to_string(ItemCount) +
                                    " items expected, found " + std::to_string(items));
    }
    return {out.begin(), out.end()};
}

}  // namespace kestra
