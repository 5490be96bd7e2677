// The screen services over the four video pages.
#include "screen/screen.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/terminal/paste_text.h"

namespace kestra {

// Keeps four text pages in memory and carries input from the console to the coroutine screen that
// is up. Drawing methods work on the bytes and cursor of the active page, while present() hands
// the console the visible page, so the two may differ. Writes set changed_ through cellPtr, and
// present() clears it, which lets checkKey skip output when nothing moved. Input takes one path:
// an event becomes a key through keyOf, or a queue of keys for a paste, then translate applies the
// function key assignments, and deliverNextEvent stores the result in the waiter and resumes it.
Screen::Screen(Console& console) : console_(console) {}

void Screen::setPages(int active, int visible) {
    changed_ = true;
    if (active != Keep) active_ = std::clamp(active, 0, 3);
    if (visible != Keep) visible_ = std::clamp(visible, 0, 3);
}

// Moves the cursor of the active page only, so a caller that wants another page's cursor must call
// setPages first. Keep leaves a coordinate alone; other values are clamped, so row 30 becomes 25.
void Screen::moveCursor(int row, int col) {
    changed_ = true;
    if (row != Keep) cursorRows_[active_] = std::clamp(row, 1, ScreenRows);
    if (col != Keep) cursorCols_[active_] = std::clamp(col, 1, ScreenCols);
}

// Keep is honoured for stop alone, where it gives a shape one scan line high; a start of -1 is
// clamped to 0.
void Screen::setCursorShape(int start, int stop) {
    changed_ = true;
    shapeStart_ = std::clamp(start, 0, 7);
    shapeStop_ = stop == Keep ? shapeStart_ : std::clamp(stop, 0, 7);
}

void Screen::setColours(int fg, int bg) {
    if (fg != Keep) fg_ = std::clamp(fg, 0, 31);
    if (bg != Keep) bg_ = std::clamp(bg, 0, 7);
}

void Screen::writeText(std::string_view text) {
    const uint8_t attr = currentAttribute();
    for (char c : text) {
        uint8_t* p = cellPtr(active_, cursorRows_[active_], cursorCols_[active_]);
        p[0] = static_cast<uint8_t>(c);
        p[1] = attr;
        // Two characters written from column 80 of row 3 land at (3, 80) and (4, 1). At (25, 80)
        // each further character overwrites the same cell.
        if (cursorCols_[active_] < ScreenCols) {
            ++cursorCols_[active_];
        } else if (cursorRows_[active_] < ScreenRows) {
            cursorCols_[active_] = 1;
            ++cursorRows_[active_];
        }
        // In column 80 of row 25 the cursor stays put: the screen never scrolls.
    }
}

void Screen::writeAt(int row, int col, std::string_view text, int fg, int bg) {
    moveCursor(row, col);
    setColours(fg, bg);
    writeText(text);
}

void Screen::writeFormatted(std::string_view format, const std::vector<FormatValue>& values) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size();) {
        char c = format[i];
        if (c == '#') {
            size_t n = 0;
            while (i + n < format.size() && format[i + n] == '#') ++n;
            std::string digits;
            if (next < values.size()) {
                const FormatValue& v = values[next++];
                digits = v.isText ? v.text : std::to_string(v.number);
            }
            // For "###", 42 is padded to " 42", but 1234 becomes "%1234": five characters for a
            // field of three, so the text after it moves two columns right. With the values used
            // up, digits is empty and the field is blank.
            if (digits.size() > n) {
                // A number too wide for its field is shown with a "%" in
                // front rather than cut, so a wrong figure is never shown.
                out += "%" + digits;
            } else {
                out += std::string(n - digits.size(), ' ') + digits;
            }
            i += n;
        } else if (c == '\\') {
            size_t close = format.find('\\', i + 1);
            // A backslash with no partner is printed as it stands and takes no value.
            if (close == std::string_view::npos) {
                out += c;
                ++i;
                continue;
            }
            // Both backslashes count: with i = 0 and close = 3 the field is 4 wide, and "Screen"
            // is cut to "Scre".
            size_t width = close - i + 1;
            std::string text;
            if (next < values.size()) {
                const FormatValue& v = values[next++];
                text = v.isText ? v.text : std::to_string(v.number);
            }
            text.resize(width, ' ');
            out += text;
            i = close + 1;
        } else {
            out += c;
            ++i;
        }
    }
    writeText(out);
}

void Screen::clearRows(int top, int bottom) {
    // When top is still greater than bottom after clamping, no row is cleared, yet the cursor goes
    // to column 1 of top.
    top = std::clamp(top, 1, ScreenRows);
    bottom = std::clamp(bottom, 1, ScreenRows);
    const uint8_t attr = currentAttribute();
    for (int r = top; r <= bottom; ++r)
        for (int c = 1; c <= ScreenCols; ++c) {
            uint8_t* p = cellPtr(active_, r, c);
            p[0] = ' ';
            p[1] = attr;
        }
    cursorRows_[active_] = top;
    cursorCols_[active_] = 1;
}

void Screen::putCell(int page, int row, int col, uint8_t ch, uint8_t attr) {
    // cellPtr does no range check, so the test must come before it; a cell outside the page is
    // ignored.
    if (page < 0 || page > 3 || row < 1 || row > ScreenRows || col < 1 || col > ScreenCols) return;
    uint8_t* p = cellPtr(page, row, col);
    p[0] = ch;
    p[1] = attr;
}

void Screen::putAttribute(int page, int row, int col, uint8_t attr) {
    if (page < 0 || page > 3 || row < 1 || row > ScreenRows || col < 1 || col > ScreenCols) return;
    cellPtr(page, row, col)[1] = attr;
}

Cell Screen::getCell(int page, int row, int col) const {
    if (page < 0 || page > 3 || row < 1 || row > ScreenRows || col < 1 || col > ScreenCols)
        return {};
    const uint8_t* p = cellPtr(page, row, col);
    return Cell{p[0], p[1]};
}

// Stops at column 80: from column 78 a count of 10 gives 3 characters.
std::string Screen::readText(int page, int row, int col, int count) const {
    std::string s;
    for (int i = 0; i < count && col + i <= ScreenCols; ++i)
        s += static_cast<char>(getCell(page, row, col + i).ch);
    return s;
}

void Screen::scrollPage(int page, bool up) {
    uint8_t* base = cellPtr(page, 1, 1);
    constexpr int rowBytes = 160;
    constexpr int rows = ScreenWorkRows;
    if (up) {
        // Source and target overlap by 21 rows, which memmove allows and memcpy does not. Only 22
        // rows move, so rows 24 and 25 keep their contents.
        std::memmove(base, base + rowBytes, rowBytes * (rows - 1));
    } else {
        std::memmove(base + rowBytes, base, rowBytes * (rows - 1));
    }
    uint8_t* freeRow = up ? base + rowBytes * (rows - 1) : base;
    for (int c = 0; c < ScreenCols; ++c) {
        freeRow[2 * c] = ' ';
        freeRow[2 * c + 1] = 3;
    }
}

void Screen::scrollWorkAreaUp() {
    // No present() runs between these steps, so the shadow page is not shown even though it is
    // briefly the visible one.
    setPages(ScreenPage::Shadow, ScreenPage::Shadow);
    scrollPage(ScreenPage::Shadow, true);
    setPages(ScreenPage::Editor, ScreenPage::Editor);
    scrollPage(ScreenPage::Editor, true);
}

void Screen::scrollWorkAreaDown() {
    setPages(ScreenPage::Shadow, ScreenPage::Shadow);
    scrollPage(ScreenPage::Shadow, false);
    setPages(ScreenPage::Editor, ScreenPage::Editor);
    scrollPage(ScreenPage::Editor, false);
}

void Screen::rubOut(int row) {
    // In column 1 the cursor stays there and that cell is blanked.
    moveCursor(row, cursorCols_[active_] > 1 ? cursorCols_[active_] - 1 : 1);
    int col = cursorCols_[active_];
    putCell(active_, row, col, ' ', currentAttribute());
    moveCursor(row, col);
}

void Screen::present() {
    ScreenView v;
    v.cells = pageBytes(visible_);
    // The display shows the cursor of the page it shows.
    v.cursorRow = cursorRows_[visible_];
    v.cursorCol = cursorCols_[visible_];
    v.cursorVisible = cursorVisible_;
    v.shapeStart = shapeStart_;
    v.shapeStop = shapeStop_;
    console_.present(v);
    changed_ = false;
}

void Screen::errorTone() {
    // Shown first, so that what was drawn before the tone is on the display when it sounds.
    present();
    console_.tone(Tone::Error);
}

void Screen::pickupTone() {
    present();
    console_.tone(Tone::Pickup);
}

void Screen::alertBeep() {
    present();
    console_.tone(Tone::Alert);
}

void Screen::assignFunctionKey(int k, std::string_view text) {
    if (k < 1 || k > 10) return;
    if (text.empty())
        functionKeys_[k - 1].reset();
    else
        functionKeys_[k - 1] = static_cast<uint8_t>(text[0]);
}

// An assignment applies only to a function key pressed without modifiers; with one held, the key
// takes its usual translation.
std::optional<DosKey> Screen::translate(const HostKey& key) const {
    if (int n = functionKeyNumber(key.key);
        n && key.mods == Mods{} && functionKeys_[n - 1].has_value())
        return DosKey{KeyCode::plainKey(*functionKeys_[n - 1]), ShiftState{}};
    return toKeyCode(key);
}

std::optional<Screen::SourcedKey> Screen::keyOf(const InputEvent& e) {
    if (const HostKey* h = std::get_if<HostKey>(&e)) return SourcedKey{*h, 0};
    if (const PasteEvent* p = std::get_if<PasteEvent>(&e)) {
        // Typed as the keyboard would type it; a character the code page
        // lacks gets one tone for the whole paste.
        PastedKeys typed = pasteKeys(p->text);
        pasted_.insert(pasted_.end(), typed.keys.begin(), typed.keys.end());
        ++pastes_;
        if (typed.refused > 0) errorTone();
    }
    // Callers come here only with pasted_ empty, so a mouse report or a resize yields nothing.
    return nextPastedKey();
}

std::optional<Screen::SourcedKey> Screen::nextPastedKey() {
    if (pasted_.empty()) return std::nullopt;
    HostKey k = pasted_.front();
    pasted_.pop_front();
    // The latest paste number fits every queued key, because no new event is read until the queue
    // is empty.
    return SourcedKey{k, pastes_};
}

void Screen::deliverNextEvent() {
    present();
    // The keys of a paste first, then the next event; a resize is shown by
    // the next present, a mouse report goes only to a screen that takes the
    // mouse.
    std::optional<SourcedKey> h = nextPastedKey();
    if (!h) {
        const InputEvent e = console_.readEvent();
        if (const MouseEvent* m = std::get_if<MouseEvent>(&e)) {
            // Returning leaves waiter_ in place, so the screen goes on waiting and the input loop
            // calls again.
            if (!waiter_.input || m->row < 1 || m->row > ScreenRows || m->col < 1 ||
                m->col > ScreenCols)
                return;
            Waiter w = std::exchange(waiter_, {});
            w.input->isMouse = true;
            w.input->mouse = *m;
            w.handle.resume();
            return;
        }
        h = keyOf(e);
    }
    if (!h) return;
    std::optional<DosKey> k = translate(h->key);
    if (!k) return;
    // The waiter is taken out before resume() because the resumed screen may wait again and store
    // a new one, which clearing afterwards would erase. The pointers lead into the awaiter held by
    // the suspended coroutine, so they must be written before it runs on.
    Waiter w = std::exchange(waiter_, {});
    *w.press = *k;
    if (w.input) {
        w.input->isMouse = false;
        w.input->paste = h->paste;
    }
    w.handle.resume();
}

std::optional<KeyCode> Screen::checkKey() {
    if (changed_) present();
    // The check is for keys (a paste's among them); any other event waiting
    // is passed over.
    for (;;) {
        // Called between every two cells of a print job: the paste's keys
        // are asked for only when there are some.
        std::optional<SourcedKey> h = pasted_.empty() ? std::nullopt : nextPastedKey();
        if (!h) {
            std::optional<InputEvent> e = console_.pollEvent();
            if (!e) return std::nullopt;
            h = keyOf(*e);
        }
        // A key that translates to nothing is dropped and the loop looks further; it ends with a
        // usable key or when the console has no event left.
        if (h)
            if (std::optional<DosKey> k = translate(h->key)) return k->key;
    }
}

}  // namespace kestra
