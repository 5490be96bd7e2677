// The 8.3 names of the copies a batch fill saves: made from a value of the
// data, or numbered after the master.
#pragma once

#include <string>
#include <string_view>

namespace kestra {

// A base name (up to 8 characters, no extension) from the code page 437
// text `value`: letters upper case (accented ones as their plain letter,
// "ß" as "SS"), digits and the punctuation DOS names allow kept, and every
// run of other characters (blanks among them) between kept ones one "_".
// Empty when nothing of the value can be kept.
std::string baseNameFrom(std::string_view value);

// The base name of copy `number` (from 1) of `total`: the master's base
// name cut so that the number, zero-padded to at least four digits and to
// the digits of `total`, fits into 8 characters ("INVO0001").
std::string numberedBaseName(const std::string& masterBaseName, size_t number, size_t total);

// The code page 437 text of a UTF-8 value that names a copy: the
// characters code page 437 has, the others left out.
std::string nameText(std::string_view utf8);

// The base name of the copy of record `number` (from 1, after a header) of
// the `total` records of the whole data: made from `nameValue` (the UTF-8
// value of the name column) where there is one, else numbered after the
// master's base name `masterStem`. Empty when the value gives no name.
std::string copyBaseName(std::string_view masterStem, const std::string* nameValue, size_t number,
                         size_t total);

// The most records a numbered batch can name: eight digits.
inline constexpr size_t MaxNumberedCopies = 99999999;

}  // namespace kestra
