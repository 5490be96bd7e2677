// Terminal input bytes to keys, mouse reports and pasted text.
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
//   - xterm's SGR mouse reports "CSI < b ; col ; row M/m" (and the old
//     "CSI M b x y" of a terminal without them): the left button pressed,
//     moved while held and released, and the wheel; other buttons, motion
//     without a button and malformed reports are swallowed,
//   - bracketed paste: the bytes between "CSI 200 ~" and "CSI 201 ~" become
//     one PasteEvent with the text as sent (UTF-8, line ends as sent), never
//     keys; a paste may span any number of reads and waits for its end
//     (PasteTimeoutMs after its last byte at most).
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

#include "platform/terminal/input_event.h"
#include "platform/terminal/keys.h"

namespace kestra {

class KeyDecoder {
  public:
    static constexpr int64_t EscapeTimeoutMs = 40;
    // A paste whose end marker has not come this long after its last byte
    // is over (a terminal that lost the marker must not swallow every key).
    static constexpr int64_t PasteTimeoutMs = 1000;
    // A paste longer than this reaches the program in pieces of this size.
    static constexpr size_t MaxPasteBytes = size_t{1} << 20;

    // Adds bytes that arrived at time nowMs (any monotonic millisecond clock).
    void feed(std::string_view bytes, int64_t nowMs);
    // The next complete event, if any. A sequence that has stalled for
    // EscapeTimeoutMs by nowMs is settled (a lone ESC becomes Esc).
    std::optional<InputEvent> pollEvent(int64_t nowMs);
    // The next key, passing over the mouse reports and pastes before it.
    std::optional<HostKey> poll(int64_t nowMs);
    // Milliseconds from nowMs until poll() may settle a stalled sequence or
    // paste, or -1 when nothing is pending.
    int64_t msUntilTimeout(int64_t nowMs) const;
    // True while bytes of an unfinished sequence or paste are held.
    bool pending() const { return !buffer_.empty() || inPaste_; }
    // True when an event is decoded and waiting to be taken.
    bool hasEvent() const { return !events_.empty(); }

  private:
    enum class Step { Done, NeedMore };
    // Decodes from the start of buffer_; on Done removes the bytes used and
    // queues the key (if the bytes were one).
    Step decodeOne(bool timedOut);
    void decodeAll(bool timedOut);
    // Inside a paste: moves the bytes up to the end marker into paste_.
    void takePaste();

    std::string buffer_;
    int64_t lastByteMs_ = 0;
    std::deque<InputEvent> events_;
    bool inPaste_ = false;
    std::string paste_;  // the paste so far
};

}  // namespace kestra
