// The key decoder with clock values at the ends of their range: the escape
// timeout is measured without overflow, so a held ESC settles once the
// clock has moved on 40 ms, and the wait it asks for stays within range.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/terminal/key_decoder.h"

namespace kestra {
namespace {

constexpr int64_t Min = std::numeric_limits<int64_t>::min();
constexpr int64_t Max = std::numeric_limits<int64_t>::max();

struct TimeCase {
    int64_t fedAt;
    int64_t polledAt;
    bool settled;        // the ESC has become the Esc key
    int64_t waitAtPoll;  // msUntilTimeout(polledAt) before the poll
};

TEST(KeyDecoderDamage, EscapeTimeoutAtTheEndsOfTheClock) {
    const TimeCase cases[] = {
        // Two clock values whose difference does not fit in an int64.
        {-2315063651702153249, 7161567832436310100, true, 0},
        {Min, Max, true, 0},
        {Max - 10, Max, false, 30},
        {Max - 40, Max, true, 0},
        {Min, Min + 39, false, 1},
        // A clock that went back: nothing settles, the wait runs from the
        // last byte's time on.
        {1000, 999, false, 41},
        {Max, Min, false, Max},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "fed at " << c.fedAt << ", polled at " << c.polledAt);
        KeyDecoder d;
        d.feed("\x1b", c.fedAt);
        EXPECT_EQ(d.msUntilTimeout(c.polledAt), c.waitAtPoll);
        const auto key = d.poll(c.polledAt);
        if (c.settled) {
            ASSERT_TRUE(key.has_value());
            EXPECT_EQ(key->key, Key::Escape);
            EXPECT_FALSE(d.pending());
        } else {
            EXPECT_FALSE(key.has_value());
            EXPECT_TRUE(d.pending());
        }
    }
}

}  // namespace
}  // namespace kestra
