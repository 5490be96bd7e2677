// Terminal input bytes to keys.
//
// A pure decoder: the caller feeds the bytes read from the terminal with the
// time they arrived and takes complete keys out; no I/O happens here. It
// understands the encodings of xterm-like terminals, tmux, kitty's keyboard
// protocol, xterm's modifyOtherKeys and the Linux console:
//   - CSI sequences ending in "~" or a letter, with an optional ";modifier"
//     parameter (modifier - 1: bit 0 Shift, bit 1 Alt, bit 2 Ctrl),
//   - SS3 sequences (ESC O x),
//   - kitty's "CSI codepoint;modifier u" and modifyOtherKeys'
//     "CSI 27;modifier;codepoint ~",
//   - the Linux console's function keys "ESC [ [ A" .. "ESC [ [ E",
//   - ESC followed by a key as Alt + that key,
//   - UTF-8 characters, turned into their code page 437 code (characters the
//     code page lacks are dropped).
// A lone ESC becomes the Esc key once no further byte has followed it for
// EscapeTimeoutMs. Unknown sequences and terminal replies (mode reports,
// device attributes, cursor position reports) are swallowed.
//
// Control bytes: 0x0D Enter, 0x09 Tab, 0x7F and 0x08 Backspace, 0x00 Ctrl+@,
// any other 0x01..0x1A Ctrl + the letter (lower case), 0x1C..0x1F Ctrl + \ ] ^ _.
// Letters typed with Ctrl or Alt are delivered in lower case; an upper-case
// letter after ESC is Alt+Shift+letter.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal/keys.h"

namespace kestra {

class KeyDecoder {
  public:
    static constexpr int64_t EscapeTimeoutMs = 40;

    // Adds bytes that arrived at time nowMs (any monotonic millisecond clock).
    void feed(std::string_view bytes, int64_t nowMs);
    // The next complete key, if any. A sequence that has stalled for
    // EscapeTimeoutMs by nowMs is settled (a lone ESC becomes Esc).
    std::optional<HostKey> poll(int64_t nowMs);
    // Milliseconds from nowMs until poll() may settle a stalled sequence, or
    // -1 when no bytes are pending.
    int64_t msUntilTimeout(int64_t nowMs) const;
    // True while bytes of an unfinished sequence are held.
    bool pending() const { return !buffer_.empty(); }

  private:
    enum class Step { Done, NeedMore };
    // Decodes from the start of buffer_; on Done removes the bytes used and
    // queues the key (if the bytes were one).
    Step decodeOne(bool timedOut);
    void decodeAll(bool timedOut);

    std::string buffer_;
    int64_t lastByteMs_ = 0;
    std::deque<HostKey> keys_;
};

}  // namespace kestra
