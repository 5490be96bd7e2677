// The fifteen character sets of the function keys: F1..F10 type the ten
// codes of the current set.
#pragma once

#include <array>
#include <cstdint>

namespace kestra {

class Screen;

inline constexpr int CharacterSetCount = 15;
extern const std::array<std::array<uint8_t, 10>, CharacterSetCount> CharacterSetTable;

// Makes `set` (1..15) current: Fk delivers code k of the set as a plain key
// from now on, wherever the keyboard is read.
void assignCharacterSet(Screen& screen, int set);

}  // namespace kestra
