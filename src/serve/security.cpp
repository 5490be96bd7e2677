// The secrets of a server.
#include "serve/security.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

namespace kestra {

// Makes tokens from kernel random bytes and compares secrets. getrandom may give fewer bytes than
// asked or be interrupted, so the loop goes on until the buffer is full; each byte then becomes
// two digits, 0x3f giving "3f".
std::string randomToken(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    size_t got = 0;
    while (got < bytes) {
        const ssize_t n = ::getrandom(raw.data() + got, bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("the kernel gives no random bytes");
        got += static_cast<size_t>(n);
    }
    static constexpr char Hex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char c : raw) {
        token += Hex[c >> 4];
        token += Hex[c & 15];
    }
    return token;
}

bool sameSecret(std::string_view a, std::string_view b) {
    // Unequal lengths set a bit that later ORs cannot clear.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace kestra
