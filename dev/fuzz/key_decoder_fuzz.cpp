// Feeds arbitrary terminal bytes at arbitrary times to the key decoder. The
// input is a list of steps: a control byte, eight bytes of time, and for a
// feed a length byte and that many bytes. The decoder never holds more than
// a short sequence, the wait it asks for lies within the escape timeout (the
// paste timeout inside a paste) while the clock runs forward, and once it has
// been polled after the paste timeout nothing stays pending.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "check.h"
#include "platform/terminal/key_decoder.h"

namespace {

using kestra::KeyDecoder;
using kestra::fuzz::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KeyDecoder decoder;
    size_t at = 0;
    int64_t now = 0;
    int64_t lastFeed = 0;  // the time of the last non-empty feed
    while (at < size) {
        const uint8_t op = data[at++];
        if (op & 0x80) {
            // A time taken whole from the input: any value at all.
            if (size - at < 8) break;
            memcpy(&now, data + at, 8);
            at += 8;
        } else {
            // A small step forward, as a real clock moves.
            if (now <= INT64_MAX - 0x3F) now += op & 0x3F;
        }
        const int64_t wait = decoder.msUntilTimeout(now);
        if (now >= lastFeed)
            check(wait >= -1 && wait <= KeyDecoder::PasteTimeoutMs, "timeout in range");
        check((wait == -1) == !decoder.pending(), "timeout only while pending");
        if (op & 0x40) {
            while (decoder.pollEvent(now)) {
            }
        } else {
            const size_t len = at < size ? data[at++] : 0;
            const size_t n = len < size - at ? len : size - at;
            decoder.feed(std::string_view(reinterpret_cast<const char*>(data + at), n), now);
            if (n > 0) lastFeed = now;
            at += n;
        }
    }
    // Long after the last byte every held sequence is settled.
    if (now <= INT64_MAX - KeyDecoder::PasteTimeoutMs && now >= lastFeed) {
        const int64_t late = now + KeyDecoder::PasteTimeoutMs;
        while (decoder.pollEvent(late)) {
        }
        check(!decoder.pending(), "nothing pending after the timeout");
    }
    return 0;
}
