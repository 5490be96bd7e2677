// The headless terminal of the renderer tests.
#include "platform/terminal/tests/test_terminal.h"

#include <algorithm>

#include "platform/terminal/cp437.h"

namespace kestra::test {

namespace {

// Acts as a terminal held in memory, so that tests can check what a stream of escape sequences
// would show. feed takes the bytes through a small state machine: text goes to print, control
// characters to control, and finished sequences to escape or csi, which move the cursor, edit
// cells, set modes or change the pen through sgr. Input outside the expected set is handed to
// problem. The parser state lives in the object, so a sequence may be split between two feed
// calls. showsPage finally compares cells and cursor with a Page, and fails first if a problem was
// noted.
std::vector<int> parameters(std::string_view body) {
    std::vector<int> p;
    // -1 marks a parameter that was left out, so "5;;7" gives 5, -1, 7 and callers can tell a
    // missing value from a written 0.
    int value = -1;
    for (char c : body) {
        if (c >= '0' && c <= '9') {
            value = (value < 0 ? 0 : value * 10) + (c - '0');
        } else if (c == ';') {
            p.push_back(value);
            value = -1;
        }
    }
    // The last parameter has no semicolon after it. Pushing it here also means that an empty body
    // gives one -1, which lets callers read p[0] without checking the size.
    p.push_back(value);
    return p;
}

// Parameter i, or `fallback` when it is missing or 0 (the usual count rule).
int count(const std::vector<int>& p, size_t i, int fallback = 1) {
    // A missing parameter (-1) and a written 0 both fail the > 0 test, so "CSI H" and "CSI 0;0H"
    // both go to row 1, column 1.
    return i < p.size() && p[i] > 0 ? p[i] : fallback;
}

}  // namespace

// bottom_ is the index of the last row of the scroll region, itself included: with 25 rows it
// starts at 24.
TestTerminal::TestTerminal(int rows, int cols, bool backColorErase, bool eatNewline)
    : rows_(rows),
      cols_(cols),
      bce_(backColorErase),
      eatNewline_(eatNewline),
      cells_(static_cast<size_t>(rows * cols)),
      bottom_(rows - 1) {}

// Keeps the cells that fit both sizes, anchored at the top left. Lines are not wrapped anew, and
// added cells start as default ones.
void TestTerminal::resize(int rows, int cols) {
    std::vector<ShownCell> cells(static_cast<size_t>(rows * cols));
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(cols, cols_); ++c)
            cells[static_cast<size_t>(r * cols + c)] = at(r, c);
    // The copy above reads through at() with the old width, so the cells and the sizes may only be
    // replaced after it.
    cells_ = std::move(cells);
    rows_ = rows;
    cols_ = cols;
    // The scroll region goes back to the whole screen, since the old bottom row may no longer
    // exist.
    top_ = 0;
    bottom_ = rows - 1;
    row_ = std::min(row_, rows - 1);
    col_ = std::min(col_, cols - 1);
    // A waiting wrap belongs to the old last column, and the cursor may now stand in the middle of
    // a wider line.
    pendingWrap_ = false;
}

// The result is UTF-8, so a byte offset in it equals the column only as long as the glyphs before
// it are ASCII.
std::string TestTerminal::rowText(int row) const {
    std::string s;
    for (int c = 0; c < cols_; ++c) appendUtf8(s, at(row, c).glyph);
    return s;
}

ShownCell TestTerminal::erased() const {
    ShownCell e;
    // Only the background comes from the pen. Erased cells do not take its foreground, bold or
    // reverse, even on a terminal with back colour erase.
    if (bce_) e.bg = pen_.bg;
    return e;
}

void TestTerminal::feed(std::string_view bytes) {
    for (char ch : bytes) {
        const unsigned char b = static_cast<unsigned char>(ch);
        switch (state_) {
            // The cases for an open sequence consume their byte and continue with the next one;
            // only Ground leaves the switch and reaches the text decoding below.
            case State::Escape:
                if (b == '[') {
                    state_ = State::Csi;
                    sequence_.clear();
                } else if (b == '(') {
                    // The character set sequence has one more byte to come, so it needs a state of
                    // its own.
                    state_ = State::EscapeCharset;
                } else {
                    state_ = State::Ground;
                    escape(static_cast<char>(b));
                }
                continue;
            case State::EscapeCharset:
                state_ = State::Ground;
                // Only ESC ( B, the ASCII set, is accepted. Line drawing through another set would
                // make print store the wrong glyphs.
                if (b != 'B') problem(std::string("ESC ( ") + static_cast<char>(b));
                continue;
            case State::Csi:
                // A byte from 0x40 to 0x7E ends the sequence and names its function; the bytes
                // before it are collected as its body.
                if (b >= 0x40 && b <= 0x7E) {
                    state_ = State::Ground;
                    csi(sequence_, static_cast<char>(b));
                } else if (b == 0x1B) {
                    problem("CSI " + sequence_ + " cut off");
                    // The Esc that cut the sequence off already begins the next one, so parsing
                    // goes on from there and not from Ground.
                    state_ = State::Escape;
                } else {
                    sequence_.push_back(static_cast<char>(b));
                }
                continue;
            case State::Ground:
                break;
        }
        if (utf8Left_ > 0) {
            if ((b & 0xC0) != 0x80) {
                problem("broken UTF-8");
                // The byte that broke the character is not lost: it falls through to the tests
                // below and is handled as a new start, for example as an Esc.
                utf8Left_ = 0;
            } else {
                // Each continuation byte adds six bits. For é, sent as C3 A9, 0x03 shifted by six
                // and joined with 0x29 gives 0xE9.
                utf8_ = (utf8_ << 6) | (b & 0x3F);
                if (--utf8Left_ == 0) print(utf8_);
                continue;
            }
        }
        if (b == 0x1B) {
            state_ = State::Escape;
        } else if (b < 0x20 || b == 0x7F) {
            control(b);
        } else if (b < 0x80) {
            print(b);
        } else if ((b & 0xE0) == 0xC0) {
            utf8_ = b & 0x1F;
            utf8Left_ = 1;
        } else if ((b & 0xF0) == 0xE0) {
            // The lead byte of three holds the top four bits. E2 94 80 starts with 2, grows to
            // 0x94 and ends as U+2500.
            utf8_ = b & 0x0F;
            utf8Left_ = 2;
        } else if ((b & 0xF8) == 0xF0) {
            utf8_ = b & 0x07;
            utf8Left_ = 3;
        } else {
            // Reached by a continuation byte without a lead byte, and by F8 to FF, which start
            // nothing in UTF-8.
            problem("broken UTF-8");
        }
    }
}

void TestTerminal::print(char32_t c) {
    // The wrap put off at the last column happens now, just before the next character. A cursor
    // motion in between clears the flag, and then no wrap takes place.
    if (pendingWrap_ && autoWrap_) {
        col_ = 0;
        lineFeed();
    }
    pendingWrap_ = false;
    ShownCell& cell = this->cell(row_, col_);
    // The pen is copied whole, including its own glyph, so the glyph has to be set after it.
    cell = pen_;
    cell.glyph = c;
    if (col_ < cols_ - 1) {
        ++col_;
    } else if (autoWrap_ && !eatNewline_) {
        // A terminal that does not put off the wrap moves on at once. Writing the bottom right
        // cell then scrolls the region if it ends at that row.
        col_ = 0;
        lineFeed();
    } else {
        // The cursor stays on the last column. With wrapping off the flag stays false too, and
        // further characters overwrite that same cell.
        pendingWrap_ = autoWrap_;
    }
}

void TestTerminal::control(unsigned char c) {
    switch (c) {
        case '\r':
            col_ = 0;
            pendingWrap_ = false;
            break;
        case '\n':
            pendingWrap_ = false;
            // A line feed keeps the column; going back to the left edge needs a carriage return as
            // well.
            lineFeed();
            break;
        case '\b':
            pendingWrap_ = false;
            if (col_ > 0) --col_;
            break;
        case '\a':
            ++bells_;
            break;
        case 0x0F:  // shift in: the G0 set, which is already in use
            break;
        default:
            problem("control " + std::to_string(c));
    }
}

void TestTerminal::escape(char c) {
    switch (c) {
        case '7':
            // The waiting wrap is saved along with position and pen, so that restoring at the last
            // column continues just as before.
            saved_ = Saved{row_, col_, pen_, pendingWrap_};
            break;
        case '8':
            row_ = saved_.row;
            col_ = saved_.col;
            pen_ = saved_.pen;
            pendingWrap_ = saved_.pendingWrap;
            break;
        case 'M':
            pendingWrap_ = false;
            reverseLineFeed();
            break;
        case 'D':
            pendingWrap_ = false;
            lineFeed();
            break;
        case 'E':
            pendingWrap_ = false;
            col_ = 0;
            lineFeed();
            break;
        case '=':
        case '>':
            break;  // keypad modes
        default:
            problem(std::string("ESC ") + c);
    }
}

void TestTerminal::lineFeed() {
    // Scrolling happens only on the last row of the region. Below the region the cursor moves down
    // and then stays on the last screen row without scrolling.
    if (row_ == bottom_)
        scrollUp(top_, bottom_, 1);
    else if (row_ < rows_ - 1)
        ++row_;
}

void TestTerminal::reverseLineFeed() {
    if (row_ == top_)
        scrollDown(top_, bottom_, 1);
    else if (row_ > 0)
        --row_;
}

void TestTerminal::scrollUp(int top, int bottom, int n) {
    // A count above the height of the range is cut to it, which erases the whole range.
    n = std::min(n, bottom - top + 1);
    // Rows are read and written in the same buffer. Going from the top down, each source row r + n
    // is read before it is overwritten.
    for (int r = top; r <= bottom; ++r)
        for (int c = 0; c < cols_; ++c) cell(r, c) = r + n <= bottom ? at(r + n, c) : erased();
}

void TestTerminal::scrollDown(int top, int bottom, int n) {
    n = std::min(n, bottom - top + 1);
    // The mirror case goes from the bottom up, since its source row r - n lies above; the other
    // direction would repeat the first rows.
    for (int r = bottom; r >= top; --r)
        for (int c = 0; c < cols_; ++c) cell(r, c) = r - n >= top ? at(r - n, c) : erased();
}

void TestTerminal::csi(std::string_view body, char final) {
    const char prefix =
        !body.empty() && (body[0] == '?' || body[0] == '>' || body[0] == '<' || body[0] == '=')
            ? body[0]
            : 0;
    // The prefix is taken off before the numbers are read, but the error text below keeps the full
    // body.
    std::string_view rest = prefix ? body.substr(1) : body;
    // A space before the final byte belongs to the function, not to the parameters: "CSI 2 q" with
    // it sets the cursor shape.
    const bool space = !rest.empty() && rest.back() == ' ';
    if (space) rest.remove_suffix(1);
    const std::vector<int> p = parameters(rest);
    const std::string text = "CSI " + std::string(body) + " " + final;
    // The cursor sizes of the Linux and FreeBSD consoles (in their cnorm).
    if ((prefix == '?' && final == 'c') || (prefix == '=' && final == 'C')) return;
    if (prefix == '?') {
        if (final != 'h' && final != 'l' && final != 's' && final != 'r') return problem(text);
        const bool on = final == 'h';
        // One sequence may list several modes, as in "CSI ? 12 ; 25 h", and each is switched on
        // its own.
        for (int mode : p) {
            if (final == 's' || final == 'r') {
                // Saving and restoring is accepted for mode 1036 alone, and changes nothing here.
                if (mode != 1036) problem(text);
                continue;
            }
            switch (mode) {
                case 25:
                    cursorVisible_ = on;
                    break;
                case 7:
                    autoWrap_ = on;
                    break;
                case 1049:
                    alternate_ = on;
                    // Both entering and leaving blank the cells. The contents of the main screen
                    // are not kept, so a test sees an empty screen after leaving.
                    std::fill(cells_.begin(), cells_.end(), ShownCell{});
                    break;
                case 1:
                case 12:
                case 1036:
                    break;  // cursor keys, cursor blink, Alt sends Esc
                case 1002:
                    mouseButtons_ = on;
                    break;
                case 1006:
                    mouseSgr_ = on;
                    break;
                case 2004:
                    bracketedPaste_ = on;
                    break;
                default:
                    problem(text);
            }
        }
        return;
    }
    if (prefix == '>' || prefix == '<') {
        // modifyOtherKeys (CSI > 4 ; 1 m, CSI > 4 m) and kitty's key flags
        // (CSI > 1 u, CSI < u).
        if (!((prefix == '>' && final == 'm' && p[0] == 4) || final == 'u')) problem(text);
        return;
    }
    if (prefix != 0) return problem(text);
    if (space) {
        if (final != 'q') return problem(text);
        // Without a number the shape is 0, the terminal's default.
        cursorShape_ = std::max(p[0], 0);
        return;
    }
    // Used as a distance by most cases and as a 1-based position by some; at least 1 either way.
    const int n = count(p, 0);
    switch (final) {
        case 'H':
        case 'f':
            // Positions arrive counted from 1 and are kept from 0: "CSI 4;5H" goes to row 3,
            // column 4. Values beyond the screen stop at its edge.
            row_ = std::clamp(count(p, 0) - 1, 0, rows_ - 1);
            col_ = std::clamp(count(p, 1) - 1, 0, cols_ - 1);
            pendingWrap_ = false;
            return;
        case 'A':
            // A cursor at or below the top of the scroll region stops at that top; one above it
            // may go up to the first screen row.
            row_ = std::max(row_ - n, row_ >= top_ ? top_ : 0);
            pendingWrap_ = false;
            return;
        case 'B':
            // Likewise downward: the region's bottom stops a cursor that starts at or above it,
            // otherwise the last screen row does.
            row_ = std::min(row_ + n, row_ <= bottom_ ? bottom_ : rows_ - 1);
            pendingWrap_ = false;
            return;
        case 'C':
            col_ = std::min(col_ + n, cols_ - 1);
            pendingWrap_ = false;
            return;
        case 'D':
            col_ = std::max(col_ - n, 0);
            pendingWrap_ = false;
            return;
        case 'G':
        case '`':
            col_ = std::clamp(n - 1, 0, cols_ - 1);
            pendingWrap_ = false;
            return;
        case 'd':
            row_ = std::clamp(n - 1, 0, rows_ - 1);
            pendingWrap_ = false;
            return;
        case 'J': {
            const int mode = std::max(p[0], 0);
            if (mode > 3) return problem(text);
            if (mode == 3) return;  // the scroll-back
            // The cells are counted row by row. With 80 columns and the cursor at row 2, column 5,
            // its cell is 165: mode 0 erases from there to the end, mode 1 erases up to and
            // including it, mode 2 erases all.
            const int from = mode == 0 ? row_ * cols_ + col_ : 0;
            const int to = mode == 1 ? row_ * cols_ + col_ + 1 : rows_ * cols_;
            std::fill(cells_.begin() + from, cells_.begin() + to, erased());
            return;
        }
        case 'K': {
            const int mode = std::max(p[0], 0);
            if (mode > 2) return problem(text);
            const int from = mode == 0 ? col_ : 0;
            // The end is exclusive, so the + 1 makes mode 1 include the cell under the cursor.
            const int to = mode == 1 ? col_ + 1 : cols_;
            for (int c = from; c < to; ++c) cell(row_, c) = erased();
            return;
        }
        case 'X':
            // The cells to the right keep their place, unlike with 'P', and the cursor does not
            // move.
            for (int c = col_; c < std::min(cols_, col_ + n); ++c) cell(row_, c) = erased();
            pendingWrap_ = false;
            return;
        case '@': {
            // tmux 3.3a clears only the width left minus the count when the
            // count is over half of it; the cells beyond keep what they had.
            const int left = cols_ - col_;
            // With 80 columns left and a count of 50, twice the count exceeds 80, so only 30 cells
            // are cleared and the next 20 keep their old contents.
            const int cleared = tmuxInsert_ && n < left && 2 * n > left ? left - n : n;
            // From right to left, since each cell takes its value from n columns to its left and
            // that one must still be unchanged.
            for (int c = cols_ - 1; c >= col_; --c)
                if (c - n >= col_)
                    cell(row_, c) = at(row_, c - n);
                else if (c - col_ < cleared)
                    cell(row_, c) = erased();
            pendingWrap_ = false;
            return;
        }
        case 'P':
            // Deleting pulls cells from the right, so here the order is left to right; the gap at
            // the end of the line is erased.
            for (int c = col_; c < cols_; ++c)
                cell(row_, c) = c + n < cols_ ? at(row_, c + n) : erased();
            pendingWrap_ = false;
            return;
        case 'L':
        case 'M':
            // Lines inserted or deleted inside the scroll region only; the
            // cursor goes to the start of its line.
            if (row_ >= top_ && row_ <= bottom_) {
                // The cursor row serves as the top of the scrolled range, so the rows above it
                // stay as they are.
                if (final == 'L')
                    scrollDown(row_, bottom_, n);
                else
                    scrollUp(row_, bottom_, n);
            }
            col_ = 0;
            pendingWrap_ = false;
            return;
        case 'S':
            scrollUp(top_, bottom_, n);
            return;
        case 'T':
            scrollDown(top_, bottom_, n);
            return;
        case 'r': {
            const int top = count(p, 0) - 1;
            const int bottom = count(p, 1, rows_) - 1;
            // A region needs at least two rows and must end on the screen. Otherwise the old one
            // stays, but the cursor still goes to the top left.
            if (top < bottom && bottom < rows_) {
                top_ = top;
                bottom_ = bottom;
            }
            row_ = col_ = 0;
            pendingWrap_ = false;
            return;
        }
        case 'm':
            sgr(p);
            return;
        case 'h':
        case 'l':
            // screen's and tmux's "very visible cursor" (part of cnorm there)
            if (p[0] != 34) problem(text);
            return;
        case 't':
            // Saving and restoring the window title (around the alternate
            // screen).
            if (p[0] != 22 && p[0] != 23) problem(text);
            return;
        default:
            problem(text);
    }
}

void TestTerminal::sgr(const std::vector<int>& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        // A missing parameter counts as 0, so a bare "CSI m" resets the pen.
        const int v = std::max(p[i], 0);
        if (v == 0) {
            pen_ = ShownCell{};
        } else if (v == 1) {
            pen_.bold = true;
        } else if (v == 7) {
            pen_.reverse = true;
        } else if (v == 10) {
            // the primary font (part of some sgr0 strings)
        } else if (v == 22) {
            pen_.bold = false;
        } else if (v == 27) {
            pen_.reverse = false;
        } else if (v >= 30 && v <= 37) {
            pen_.fg = v - 30;
        } else if (v == 39) {
            pen_.fg = -1;
        } else if (v >= 40 && v <= 47) {
            pen_.bg = v - 40;
        } else if (v == 49) {
            pen_.bg = -1;
        } else if (v >= 90 && v <= 97) {
            // The bright colours follow the eight normal ones: 90 becomes 8 and 97 becomes 15.
            pen_.fg = v - 90 + 8;
        } else if (v >= 100 && v <= 107) {
            pen_.bg = v - 100 + 8;
        } else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            (v == 38 ? pen_.fg : pen_.bg) = p[i + 2];
            // Skips the 5 and the colour index. Otherwise the 1 in "38;5;1" would be read again as
            // bold.
            i += 2;
        } else {
            problem("SGR " + std::to_string(v));
        }
    }
}

// Gives the pen a correct renderer should have used for a PC attribute byte in the given colour
// mode. The glyph is left for the caller to fill in.
ShownCell expectedPen(uint8_t attr, ColourMode mode) {
    static const int vga[16] = {16,  19, 34, 37, 124, 127, 130, 145,
                                240, 63, 83, 87, 203, 207, 227, 231};
    // PC and ANSI colour numbers have bits 0 and 2 swapped: 1 becomes 4, 6 becomes 3, and 2 stays.
    static const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // Attribute 0x1E gives foreground 14 and background 1. Bit 7 is masked out of the background,
    // since showsPage treats it as blinking.
    const int fg = attr & 15, bg = (attr >> 4) & 7;
    ShownCell c;
    switch (mode) {
        case ColourMode::Palette256:
            c.fg = vga[fg];
            c.bg = vga[bg];
            break;
        case ColourMode::Sixteen:
            // Bit 3 marks a bright colour and is added back after the swap: 14 becomes ansi[6] +
            // 8, which is 11.
            c.fg = ansi[fg & 7] + (fg & 8);
            c.bg = ansi[bg];
            break;
        case ColourMode::Eight:
            c.fg = ansi[fg & 7];
            c.bg = ansi[bg];
            // With eight colours the bright half cannot be told by number, so bold has to carry
            // it.
            c.bold = fg & 8;
            break;
        case ColourMode::None:
            // Without colours a background other than 0 can only be shown as reverse.
            c.reverse = bg != 0;
            c.bold = fg & 8;
            break;
    }
    return c;
}

ScreenView Page::view() const {
    ScreenView v;
    // The view points into this page's bytes, so the page must live as long as the view is used.
    v.cells = bytes.data();
    v.cursorRow = cursorRow;
    v.cursorCol = cursorCol;
    v.cursorVisible = cursorVisible;
    v.shapeStart = block ? 0 : 7;
    v.shapeStop = block ? 6 : 7;
    return v;
}

namespace {

bool sameLook(const ShownCell& got, char32_t glyph, const ShownCell& pen) {
    if (got.glyph != glyph) return false;
    // A blank that is not reversed shows only its background, so a renderer may leave any
    // foreground or bold on it.
    if (glyph == U' ' && !pen.reverse && !got.reverse) return got.bg == pen.bg;
    return got.fg == pen.fg && got.bg == pen.bg && got.bold == pen.bold &&
           got.reverse == pen.reverse;
}

std::string describe(const ShownCell& c) {
    std::string s = "'";
    appendUtf8(s, c.glyph);
    return s + "' fg " + std::to_string(c.fg) + " bg " + std::to_string(c.bg) +
           (c.bold ? " bold" : "") + (c.reverse ? " reverse" : "");
}

}  // namespace

::testing::AssertionResult showsPage(const TestTerminal& t, Page& page, ColourMode mode,
                                     bool blinkOff, bool canHideCursor) {
    // Checked first, because after a sequence that was not understood the cells say little about
    // the real fault.
    if (!t.problems().empty())
        return ::testing::AssertionFailure() << "not understood: " << t.problems()[0];
    // The loop covers the terminal, not the page, so a window larger than the page is also checked
    // for stray output around it.
    for (int r = 0; r < t.rows(); ++r)
        for (int c = 0; c < t.cols(); ++c) {
            const ShownCell& got = t.at(r, c);
            if (r >= ScreenRows || c >= ScreenCols) {
                // Outside the page only blanks with the default background pass.
                if (!sameLook(got, U' ', ShownCell{}))
                    return ::testing::AssertionFailure()
                           << "outside cell " << r << "," << c << " shows " << describe(got);
                continue;
            }
            const uint8_t attr = page.attr(r, c);
            // In the dark phase of blinking, cells with bit 7 set must show a blank, still on
            // their own background.
            const char32_t glyph = (attr & 0x80) && blinkOff ? U' ' : cp437ToUnicode(page.ch(r, c));
            const ShownCell want = expectedPen(attr, mode);
            if (!sameLook(got, glyph, want)) {
                ShownCell w = want;
                w.glyph = glyph;
                return ::testing::AssertionFailure() << "cell " << r << "," << c << " shows "
                                                     << describe(got) << ", not " << describe(w);
            }
        }
    // A terminal that cannot hide its cursor shows it anywhere.
    if (!canHideCursor && !page.cursorVisible) return ::testing::AssertionSuccess();
    if (t.cursorVisible() != page.cursorVisible)
        return ::testing::AssertionFailure() << "cursor visibility " << t.cursorVisible();
    // The page counts its cursor from 1 and the terminal from 0: page row 5 has to match terminal
    // row 4.
    if (page.cursorVisible &&
        (t.cursorRow() != page.cursorRow - 1 || t.cursorCol() != page.cursorCol - 1))
        return ::testing::AssertionFailure()
               << "cursor at " << t.cursorRow() << "," << t.cursorCol() << ", not "
               << page.cursorRow - 1 << "," << page.cursorCol - 1;
    // Reached for a hidden cursor too, if the terminal can hide it, so the shape has to be right
    // even then.
    if (t.cursorShape() != (page.block ? 2 : 4))
        return ::testing::AssertionFailure() << "cursor shape " << t.cursorShape();
    return ::testing::AssertionSuccess();
}

}  // namespace kestra::test
