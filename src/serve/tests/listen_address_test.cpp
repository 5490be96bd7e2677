// The address a server listens on: what --listen takes, and which
// addresses count as loopback (the others need a token).
#include <gtest/gtest.h>

#include "serve/http_server.h"

namespace kestra {
namespace {

// Checks ListenAddress through two tables: texts that must parse, with the host, port, loopback
// answer and URL each must give, and texts that must throw HttpError. The input text is added to
// each failure message, since the checks share one loop.
TEST(ListenAddress, ParsesNumericAddressesAndKnowsLoopback) {
    struct Case {
        const char* text;
        const char* host;
        int port;
        bool loopback;
        const char* url;
    };
    const Case cases[] = {
        {"127.0.0.1:8631", "127.0.0.1", 8631, true, "http://127.0.0.1:8631"},
        {"127.42.0.9:0", "127.42.0.9", 0, true, "http://127.42.0.9:0"},
        {"[::1]:8631", "::1", 8631, true, "http://[::1]:8631"},
        {"0.0.0.0:80", "0.0.0.0", 80, false, "http://0.0.0.0:80"},
        {"192.168.1.20:8631", "192.168.1.20", 8631, false, "http://192.168.1.20:8631"},
        {"[::]:8631", "::", 8631, false, "http://[::]:8631"},
        {"[::ffff:127.0.0.1]:1", "::ffff:127.0.0.1", 1, false, "http://[::ffff:127.0.0.1]:1"},
        {"128.0.0.1:65535", "128.0.0.1", 65535, false, "http://128.0.0.1:65535"},
    };
    for (const Case& c : cases) {
        const ListenAddress a = ListenAddress::parse(c.text);
        EXPECT_EQ(a.host, c.host) << c.text;
        EXPECT_EQ(a.port, c.port) << c.text;
        EXPECT_EQ(a.isLoopback(), c.loopback) << c.text;
        EXPECT_EQ(a.url(), c.url) << c.text;
    }
    // Host names are refused even when they would resolve, as are a missing port, 65536, trailing
    // letters and an unclosed bracket.
    for (const char* bad :
         {"localhost:8631", "127.0.0.1", "127.0.0.1:", "127.0.0.1:65536", "127.0.0.1:-1",
          "127.0.0.1:80x", ":8631", "[::1:8631", "example.org:80"})
        EXPECT_THROW(ListenAddress::parse(bad), HttpError) << bad;
}

}  // namespace
}  // namespace kestra
