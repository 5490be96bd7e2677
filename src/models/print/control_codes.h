// The control codes printers share.
#pragma once

#include <cstdint>

namespace kestra::ControlCode {

// ASCII codes typed as single bytes, so they can go straight to a function that sends a uint8_t,
// as the print engine's sendByte does.
inline constexpr uint8_t Nul = 0;
inline constexpr uint8_t Bs = 8;
inline constexpr uint8_t Ht = 9;
inline constexpr uint8_t Lf = 10;
inline constexpr uint8_t Vt = 11;
inline constexpr uint8_t Ff = 12;
inline constexpr uint8_t Cr = 13;
inline constexpr uint8_t So = 14;
inline constexpr uint8_t Si = 15;
inline constexpr uint8_t Dc2 = 18;
inline constexpr uint8_t Dc4 = 20;
inline constexpr uint8_t Esc = 27;
inline constexpr uint8_t Del = 127;

}  // namespace kestra::ControlCode
