// kestra-keys: shows what the program's keyboard layer makes of each key.
//
// Every key pressed is decoded exactly as the program decodes it and shown
// as one line "len=L code=C shift=S ctrl=C alt=A": the length of the key
// string (1 plain, 2 extended), its code, and the shift state reported with
// it. Function keys arrive unassigned, as extended keys. Esc twice in a row
// ends it. The lines fill rows 3 to 25; when they are full the list starts
// again at row 3.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/terminal_console.h"

namespace {

using kestra::ScreenCols;
using kestra::ScreenRows;

constexpr int FirstLine = 3;
constexpr uint8_t TextAttr = 0x07;  // light grey on black

struct Page {
    std::vector<uint8_t> cells = std::vector<uint8_t>(kestra::PageBytes, 0);
    Page() { clearRows(1, ScreenRows); }
    void clearRows(int top, int bottom) {
        for (int r = top; r <= bottom; ++r)
            for (int c = 1; c <= ScreenCols; ++c) put(r, c, ' ');
    }
    void put(int row, int col, uint8_t ch) {
        size_t at = static_cast<size_t>(160 * (row - 1) + 2 * (col - 1));
        cells[at] = ch;
        cells[at + 1] = TextAttr;
    }
    void write(int row, const std::string& text) {
        for (size_t i = 0; i < text.size() && i < static_cast<size_t>(ScreenCols); ++i)
            put(row, static_cast<int>(i) + 1, static_cast<uint8_t>(text[i]));
    }
};

}  // namespace

int main() {
    Page page;
    kestra::ScreenView view;
    view.cells = page.cells.data();
    view.cursorVisible = false;
    try {
        kestra::TerminalConsole console;
        page.write(1, "kestra-keys: press keys to see their codes; Esc twice ends.");
        int nextLine = FirstLine;
        int escapes = 0;
        for (;;) {
            console.present(view);
            auto key = kestra::toKeyCode(console.readKey());
            if (!key) continue;  // a combination without a PC key code
            char line[80];
            std::snprintf(line, sizeof line, "len=%zu code=%d shift=%d ctrl=%d alt=%d",
                          key->key.keyString.size(), key->key.code, key->shift.shiftHeld,
                          key->shift.ctrlHeld, key->shift.altHeld);
            if (nextLine > ScreenRows) {
                page.clearRows(FirstLine, ScreenRows);
                nextLine = FirstLine;
            }
            page.write(nextLine++, line);
            escapes = key->key.isPlain(kestra::Ascii::Esc) ? escapes + 1 : 0;
            if (escapes == 2) break;
        }
        console.present(view);
        console.shutdown();
        return 0;
    } catch (const kestra::ProgramExit& e) {
        // The terminal is given back (the console is gone); a signal ends
        // the process as it would have without the console.
        if (e.signal != 0) kestra::endBySignal(e.signal);
        return e.code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestra-keys: %s\n", e.what());
        return 1;
    }
}
