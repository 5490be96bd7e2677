// kestra-keys: shows what the program's keyboard layer makes of each key.
//
// Every key pressed is decoded exactly as the program decodes it and shown
// as one line "len=L code=C shift=S ctrl=C alt=A" and the key's name: the
// length of the key string (1 plain, 2 extended), its code, and the shift
// state reported with it, then e.g. "Ctrl+F5". Function keys arrive
// unassigned, as extended keys. Esc twice in a row ends it. The lines fill
// rows 3 to 25; when they are full the list starts again at row 3.
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/terminal_console.h"

namespace {

using kestra::ScreenCols;
using kestra::ScreenRows;

const kestra::cli::ProgramText Text{
    "kestra-keys", "kestra-keys [--help | --version]\n",
    "Shows what Kestra makes of each key you press in this terminal: one line\n"
    "per key, \"len=L code=C shift=S ctrl=C alt=A\" and the key's name. len is 1\n"
    "for a plain key (code: its character) and 2 for an extended key (code: its\n"
    "PC scan code); shift, ctrl and alt are the modifiers reported with it.\n"
    "A key that gives no line does not reach Kestra at all. Press Esc twice to\n"
    "end.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"};

constexpr int FirstLine = 3;
// The key's name stands in this column, after the codes.
constexpr int NameColumn = 40;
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

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (std::optional<int> code = kestra::cli::sharedOptions(Text, args)) return *code;
    if (!args.empty())
        return kestra::cli::refuse(Text, args[0].rfind("-", 0) == 0 && args.size() == 1
                                             ? "unknown option " + args[0]
                                             : "takes no arguments");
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
            const kestra::InputEvent event = console.readEvent();
            const kestra::HostKey* host = std::get_if<kestra::HostKey>(&event);
            if (!host) continue;  // only keys are shown
            auto key = kestra::toKeyCode(*host);
            if (!key) continue;  // a combination without a PC key code
            char codes[NameColumn];
            std::snprintf(codes, sizeof codes, "len=%zu code=%d shift=%d ctrl=%d alt=%d",
                          key->key.keyString.size(), key->key.code, key->shift.shiftHeld,
                          key->shift.ctrlHeld, key->shift.altHeld);
            std::string line = codes;
            line.resize(NameColumn - 1, ' ');
            line += kestra::keyName(*key);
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
