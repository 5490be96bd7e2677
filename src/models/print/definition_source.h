// The readable source of a printer definition (data/printers/*.src), from
// which the build makes the definition file (*.PRT).
//
// A source holds the 31 items of a definition, one a line, in file order:
//
//     NN  token token ...      # comment
//
// NN is the item number (1 to 31, in order). Tokens are byte names (ESC,
// SI, SO, DC2, DC4, NUL), decimal byte values (1 to 254) and 'text' for
// literal characters; "-" alone is an empty item. A NUL is written as byte
// 255, which a definition reader turns back into 0 (a definition file
// cannot hold byte 0).
//
// Items are written one a line with CR LF. An item that holds a comma, a CR
// or an LF, or begins or ends with a blank or a tab, or begins with a double
// quote, is written between double quotes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestra {

// A fault of a source, "NAME:LINE: what" (or "NAME: what").
struct DefinitionSourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The definition file `source` makes; `name` names the source in errors.
std::vector<uint8_t> makeDefinitionFile(std::string_view source, const std::string& name);

}  // namespace kestra
