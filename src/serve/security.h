// The secrets of a server: random tokens from the kernel, compared in
// time that does not depend on where they differ.
#pragma once

#include <string>
#include <string_view>

namespace kestra {

// `bytes` random bytes from the kernel as hexadecimal digits. Throws
// std::runtime_error when the kernel has none to give.
std::string randomToken(size_t bytes = 32);

// Equal text, compared without stopping at the first difference.
bool sameSecret(std::string_view a, std::string_view b);

}  // namespace kestra
