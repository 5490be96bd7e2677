/*
 * Turns the state of a Screen and a list of tones into one comparable text. Each page goes out as
 * characters converted from CP437 to UTF-8, followed, if asked for, by its attribute bytes in hex.
 * One cursor line and one tones line, written even when there are no tones, close the text.
 */
#include "screen/screen_dump.h"

#include <cstdio>

#include "platform/terminal/cp437.h"
#include "platform/terminal/headless_console.h"

namespace kestra {

std::string dumpScreen(const Screen& screen, const std::vector<Tone>& tones,
                       const DumpOptions& options) {
    std::vector<int> pages = options.pages;
    if (pages.empty()) pages.push_back(screen.visiblePage());
    std::string out;
    for (int page : pages) {
        out += "== page " + std::to_string(page);
        if (page == screen.visiblePage()) out += " visible";
        if (page == screen.activePage()) out += " active";
        out += '\n';
        const uint8_t* bytes = screen.pageBytes(page);
        for (int r = 0; r < ScreenRows; ++r) {
            // A cell takes two bytes, the character first, and a row takes 160. Counting from 0,
            // row 1, column 2 has its character at 164 and its attribute at 165.
            for (int c = 0; c < ScreenCols; ++c)
                appendUtf8(out, cp437ToUnicode(bytes[160 * r + 2 * c]));
            out += '\n';
        }
        if (options.attrs) {
            out += "== attrs " + std::to_string(page) + '\n';
            // Two hex digits and the terminating zero.
            char hex[3];
            for (int r = 0; r < ScreenRows; ++r) {
                for (int c = 0; c < ScreenCols; ++c) {
                    std::snprintf(hex, sizeof hex, "%02X", bytes[160 * r + 2 * c + 1]);
                    out += hex;
                }
                out += '\n';
            }
        }
    }
    out +=
        "== cursor " + std::to_string(screen.cursorRow()) + ' ' +
        std::to_string(screen.cursorColumn()) + (screen.cursorVisible() ? " visible" : " hidden") +
        (screen.shapeStart() == UnderlineStart && screen.shapeStop() == UnderlineStop ? " underline"
                                                                                      : " block") +
        '\n';
    out += "== tones";
    for (Tone t : tones) {
        out += ' ';
        out += toneName(t);
    }
    out += '\n';
    return out;
}

}  // namespace kestra
