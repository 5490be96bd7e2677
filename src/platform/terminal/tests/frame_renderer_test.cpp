// The frame renderer: what a terminal shows after it has been fed the
// renderer's bytes, and what those bytes cost.
#include "platform/terminal/frame_renderer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/terminal/cp437.h"
#include "platform/terminal/tests/test_terminal.h"

namespace kestra {
namespace {

using test::Page;
using test::ShownCell;
using test::showsPage;
using test::TestTerminal;

TermCaps capsOf(const char* term) {
    std::string error;
    std::optional<TermCaps> caps = TermCaps::load(term, &error);
    EXPECT_TRUE(caps.has_value()) << error;
    return caps.value_or(TermCaps{});
}

// A terminal type with only absolute motion, clearing and colours: every
// shortcut of the renderer is missing.
TermCaps bareCaps() {
    TermCaps full = capsOf("xterm-256color");
    TermCaps c;
    c.cup = full.cup;
    c.clear = full.clear;
    c.sgr0 = full.sgr0;
    c.setaf = full.setaf;
    c.setab = full.setab;
    c.civis = full.civis;
    c.cnorm = full.cnorm;
    c.autoMargins = true;
    c.eatNewlineGlitch = true;
    c.colours = full.colours;
    c.pairs = full.pairs;
    return c;
}

// ---- Random screen changes, as the program's screens make them ----

class Changes {
  public:
    explicit Changes(unsigned seed) : rng_(seed) {}

    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng_); }

    // Characters a form shows: letters, blanks, underscores, box lines.
    uint8_t glyph() {
        static const uint8_t common[] = {' ', ' ', ' ', '_', 0xCD, 0xC4, 0xBA, 0xDB, 0xDF, 0xFF, 0};
        return pick(0, 2) == 0
                   ? common[pick(0, sizeof common - 1)]
                   : static_cast<uint8_t>(pick(0, 3) == 0 ? pick(1, 254) : pick('a', 'z'));
    }
    // A few styles most of the time, any attribute (blinking ones too)
    // sometimes.
    uint8_t attr() {
        static const uint8_t common[] = {0x02, 0x03, 0x02, 0x0A, 0x1F, 0x60, 0x4A, 0x07, 0x00};
        return pick(0, 5) == 0 ? static_cast<uint8_t>(pick(0, 255))
                               : common[pick(0, sizeof common - 1)];
    }
    void fillRow(Page& p, int r, int from = 0, int to = ScreenCols) {
        const uint8_t a = attr();
        for (int c = from; c < to; ++c) {
            p.ch(r, c) = glyph();
            p.attr(r, c) = pick(0, 6) == 0 ? attr() : a;
        }
    }
    void newPage(Page& p) {
        for (int r = 0; r < ScreenRows; ++r) fillRow(p, r);
    }

    void change(Page& p) {
        switch (pick(0, 7)) {
            case 0:  // a few cells
                for (int i = pick(1, 10); i > 0; --i) {
                    int r = pick(0, ScreenRows - 1), c = pick(0, ScreenCols - 1);
                    p.ch(r, c) = glyph();
                    if (pick(0, 1)) p.attr(r, c) = attr();
                }
                break;
            case 1: {  // a block of rows moved up or down, new rows drawn
                int top = pick(0, ScreenRows - 3), bottom = pick(top + 1, ScreenRows - 1);
                int n = pick(1, std::min(3, bottom - top));
                bool up = pick(0, 1);
                std::vector<uint8_t> old = p.bytes;
                for (int r = top; r <= bottom; ++r) {
                    int from = up ? r + n : r - n;
                    if (from < top || from > bottom) {
                        fillRow(p, r);
                    } else {
                        std::copy_n(&old[static_cast<size_t>(160 * from)], 160,
                                    &p.bytes[static_cast<size_t>(160 * r)]);
                    }
                }
                break;
            }
            case 2: {  // rows moved sideways from a column (a view scrolled, a
                       // character inserted or deleted)
                int top = pick(0, ScreenRows - 1), bottom = pick(top, ScreenRows - 1);
                int from = pick(0, 1) ? 0 : pick(0, ScreenCols - 2);
                // Mostly a few columns; sometimes a wide pan (the jumps to a
                // form's edges move the view by up to 56 columns).
                int k = (pick(0, 5) == 0 ? pick(5, 70) : pick(1, 4)) * (pick(0, 1) ? 1 : -1);
                for (int r = top; r <= bottom; ++r) {
                    std::vector<uint8_t> row(&p.bytes[static_cast<size_t>(160 * r)],
                                             &p.bytes[static_cast<size_t>(160 * r + 160)]);
                    for (int c = from; c < ScreenCols; ++c) {
                        int src = c - k;
                        if (src >= from && src < ScreenCols) {
                            p.ch(r, c) = row[static_cast<size_t>(2 * src)];
                            p.attr(r, c) = row[static_cast<size_t>(2 * src + 1)];
                        } else {
                            p.ch(r, c) = glyph();
                            p.attr(r, c) = attr();
                        }
                    }
                }
                break;
            }
            case 3: {  // a stretch of one cell: a ruled line, a cleared area
                int r = pick(0, ScreenRows - 1), from = pick(0, ScreenCols - 1);
                int to = pick(from + 1, ScreenCols);
                uint8_t ch = pick(0, 1) ? ' ' : glyph(), a = attr();
                for (int c = from; c < to; ++c) {
                    p.ch(r, c) = ch;
                    p.attr(r, c) = a;
                }
                break;
            }
            case 4:
                newPage(p);
                break;
            case 5:
                fillRow(p, pick(0, ScreenRows - 1));
                break;
            default:  // the cursor
                p.cursorRow = pick(1, ScreenRows);
                p.cursorCol = pick(1, ScreenCols);
                if (pick(0, 3) == 0) p.cursorVisible = !p.cursorVisible;
                if (pick(0, 3) == 0) p.block = !p.block;
        }
    }

  private:
    std::mt19937 rng_;
};

struct RandomCase {
    const char* name;
    TermCaps caps;
    int rows, cols;
    bool erasesInColour;  // what the terminal does, whatever its terminfo entry says
    bool insertsLikeTmux = false;
};

std::vector<RandomCase> randomCases() {
    std::vector<RandomCase> cases;
    for (const char* term : {"xterm-256color", "tmux-256color", "screen", "linux", "xterm", "vt100",
                             "rxvt-unicode", "ansi", "cons25"}) {
        const TermCaps caps = capsOf(term);
        cases.push_back({term, caps, 25, 80, caps.backColorErase});
        cases.push_back({term, caps, 30, 100, caps.backColorErase});
    }
    // tmux erases in the current background although its entry says not.
    cases.push_back({"tmux-256color as tmux erases", capsOf("tmux-256color"), 30, 100, true, true});
    // The entry many users set inside tmux: it claims erasing in colour, and
    // tmux inserts characters as it does.
    for (const char* term : {"xterm-256color", "screen-256color", "tmux-256color"}) {
        cases.push_back({term, capsOf(term), 25, 80, true, true});
        cases.push_back({term, capsOf(term), 30, 100, true, true});
    }
    cases.push_back({"bare", bareCaps(), 25, 80, false});
    cases.push_back({"bare", bareCaps(), 26, 81, false});
    return cases;
}

// After random sequences of screen changes, some drawn one by one, some in
// bursts of several before the frame goes out, with resizes and a window
// that is too small in between, the terminal shows exactly the page.
TEST(RendererAgainstTerminalTest, ShowsEveryCellAndColourAfterRandomChanges) {
    for (const RandomCase& rc : randomCases()) {
        const ColourMode mode = colourModeFor(rc.caps);
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::string(rc.name) + " " + std::to_string(rc.cols) + "x" +
                         std::to_string(rc.rows) + " seed " + std::to_string(seed));
            Changes changes(seed);
            FrameRenderer renderer(rc.caps);
            renderer.setTerminalSize(rc.rows, rc.cols);
            TestTerminal term(rc.rows, rc.cols, rc.erasesInColour, rc.caps.eatNewlineGlitch);
            if (rc.insertsLikeTmux) term.insertLikeTmux();
            Page page;
            changes.newPage(page);
            std::string out;
            for (int step = 0; step < 150; ++step) {
                const int roll = changes.pick(0, 39);
                if (roll == 0) {
                    // The window shrinks below 80 x 25, then comes back.
                    const int rows = changes.pick(5, 30), cols = changes.pick(20, 79);
                    renderer.setTerminalSize(rows, cols);
                    term.resize(rows, cols);
                    out.clear();
                    const Frame small = composeTooSmall(rows, cols);
                    renderer.render(small, out);
                    term.feed(out);
                    for (int r = 0; r < small.rows; ++r)
                        for (int c = 0; c < small.cols; ++c)
                            ASSERT_EQ(term.at(r, c).glyph, small.at(r, c).glyph)
                                << "too small, step " << step << " cell " << r << "," << c;
                    renderer.setTerminalSize(rc.rows, rc.cols);
                    term.resize(rc.rows, rc.cols);
                } else if (roll == 1) {
                    // A resize to the same size repaints from a cleared screen.
                    renderer.setTerminalSize(rc.rows, rc.cols);
                }
                for (int burst = changes.pick(0, 3) == 0 ? changes.pick(2, 6) : 1; burst > 0;
                     --burst)
                    changes.change(page);
                const bool blinkOff = changes.pick(0, 4) == 0;
                out.clear();
                renderer.render(composeView(page.view(), mode, blinkOff), out);
                term.feed(out);
                ASSERT_TRUE(showsPage(term, page, mode, blinkOff, !rc.caps.civis.empty()))
                    << "step " << step;
            }
        }
    }
}

// ---- What the bytes cost ----

// A page that looks like a form: words in style Normal (2 on 0), a field
// (3 on 0) on every row, a status line.
Page busyPage() {
    Page p;
    for (int r = 0; r < ScreenRows; ++r)
        for (int c = 0; c < ScreenCols; ++c) {
            const unsigned v = (static_cast<unsigned>(r) * 2654435761u + c * 40503u) >> 7;
            const bool field = c % 40 >= 28 && c % 40 < 30 + r % 10;
            p.ch(r, c) = field ? '_' : v % 6 == 0 ? ' ' : static_cast<uint8_t>('a' + v % 26);
            p.attr(r, c) = field ? 0x03 : 0x02;
        }
    return p;
}

// A renderer on an 80 x 25 xterm-256color whose screen already shows `page`.
struct Drawn {
    FrameRenderer renderer{capsOf("xterm-256color")};
    TestTerminal term{ScreenRows, ScreenCols, true};
    std::string out;
    explicit Drawn(Page& page) { draw(page); }
    // The bytes of the next frame.
    const std::string& draw(Page& page) {
        out.clear();
        renderer.render(composeView(page.view(), ColourMode::Palette256, false), out);
        term.feed(out);
        EXPECT_TRUE(showsPage(term, page, ColourMode::Palette256));
        return out;
    }
};

TEST(RendererBytes, ATypedCharacterWhereTheCursorStandsIsOneByte) {
    Page page = busyPage();
    page.cursorRow = 12;
    page.cursorCol = 10;
    page.attr(11, 9) = 0x02;
    Drawn d(page);
    page.ch(11, 9) = '7';
    page.cursorCol = 11;
    EXPECT_EQ(d.draw(page), "7");
}

TEST(RendererBytes, OnlyTheColourHalfThatChangedIsSent) {
    Page page = busyPage();
    page.cursorVisible = false;
    Drawn d(page);
    page.attr(5, 5) = 0x03;  // foreground 2 -> 3, background stays 0
    page.ch(5, 5) = 'q';
    page.attr(5, 6) = 0x13;  // then only the background
    page.ch(5, 6) = 'q';
    const std::string& out = d.draw(page);
    EXPECT_NE(out.find("\x1b[38;5;37m"), std::string::npos) << out;
    EXPECT_NE(out.find("\x1b[48;5;19m"), std::string::npos) << out;
    EXPECT_EQ(out.find("\x1b[48;5;16m"), std::string::npos) << "background resent: " << out;
    EXPECT_EQ(out.find("\x1b[38;5;37m", out.find("\x1b[48;5;19m")), std::string::npos)
        << "foreground resent: " << out;
    // The attributes stay in force between frames: no reset at the end.
    EXPECT_EQ(out.find("\x1b[m"), std::string::npos) << out;
}

// A page of new rows in two colours (text, and two fields a row): drawn
// colour by colour, each row costs about one colour change instead of one
// at every field's start and end.
TEST(RendererBytes, ANewPageOfTwoColoursChangesColourAboutOnceARow) {
    Page page = busyPage();
    page.cursorVisible = false;
    Drawn d(page);
    // Other characters in every cell, the fields where they were.
    Page next = page;
    for (int r = 0; r < ScreenRows; ++r)
        for (int c = 0; c < ScreenCols; ++c)
            next.ch(r, c) =
                next.ch(r, c) == '_' ? '=' : static_cast<uint8_t>('A' + (r * 7 + c) % 26);
    const std::string& out = d.draw(next);
    size_t changes = 0;
    for (size_t at = out.find("\x1b[38;5;"); at != std::string::npos;
         at = out.find("\x1b[38;5;", at + 1))
        ++changes;
    // In reading order it would take four a row.
    EXPECT_LE(changes, static_cast<size_t>(2 * ScreenRows)) << out;
}

TEST(RendererBytes, AOneRowScrollCostsLessThanTwoRowsOfOutput) {
    Page page = busyPage();
    page.cursorVisible = false;
    Drawn d(page);
    // What drawing one new row of the form costs.
    Page next = page;
    Changes c(7);
    for (int col = 0; col < ScreenCols; ++col) next.ch(22, col) = c.glyph();
    const size_t oneRow = d.draw(next).size();
    // Rows 1 to 23 up by one, a new row 23 (as the editor scrolls).
    std::copy_n(&next.bytes[160], 160 * 22, &next.bytes[0]);
    for (int col = 0; col < ScreenCols; ++col) next.ch(22, col) = c.glyph();
    const int before = d.renderer.counts().rowScrolls;
    const size_t scroll = d.draw(next).size();
    EXPECT_EQ(d.renderer.counts().rowScrolls, before + 1);
    EXPECT_LE(scroll, 2 * oneRow) << "one row costs " << oneRow;
    // And back down.
    std::copy_backward(&next.bytes[0], &next.bytes[160 * 22], &next.bytes[160 * 23]);
    for (int col = 0; col < ScreenCols; ++col) next.ch(0, col) = c.glyph();
    EXPECT_LE(d.draw(next).size(), 2 * oneRow);
    EXPECT_EQ(d.renderer.counts().rowScrolls, before + 2);
}

TEST(RendererBytes, AColumnScrollCostsAboutACharacterPerRow) {
    Page page = busyPage();
    page.cursorRow = 10;
    page.cursorCol = 80;
    Drawn d(page);
    // Single columns, and the pan of a 136-column form to its right edge
    // and back (56 columns, most of the row new).
    for (int shift : {-1, 1, -3, -56, 56}) {
        // Rows 1 to 23 move sideways; the cells that come in are new.
        for (int r = 0; r < 23; ++r) {
            std::vector<uint8_t> row(&page.bytes[static_cast<size_t>(160 * r)],
                                     &page.bytes[static_cast<size_t>(160 * r + 160)]);
            for (int col = 0; col < ScreenCols; ++col) {
                const int from = col - shift;
                const bool kept = from >= 0 && from < ScreenCols;
                page.ch(r, col) = kept ? row[static_cast<size_t>(2 * from)]
                                       : static_cast<uint8_t>('A' + (r + col) % 26);
                page.attr(r, col) = kept ? row[static_cast<size_t>(2 * from + 1)] : 0x02;
            }
        }
        const int before = d.renderer.counts().columnShifts;
        const size_t bytes = d.draw(page).size();
        EXPECT_EQ(d.renderer.counts().columnShifts, before + 23) << "shift " << shift;
        // Per row: a motion, the deletion or insertion, the new cells.
        EXPECT_LE(bytes, static_cast<size_t>(23 * (12 + 2 * std::abs(shift)) + 60))
            << "shift " << shift;
        // The kept cells are not sent again: a row costs its new cells and
        // a few bytes more.
        EXPECT_LE(bytes, static_cast<size_t>(23 * (std::abs(shift) + 16) + 60))
            << "shift " << shift;
    }
}

// The pan from a wide form's right edge back to its left edge: every row
// moves right by 56 columns. tmux 3.3a, shown that as a character insert of
// 56, blanks only 24 of the inserted cells; what the terminal shows must not
// depend on the rest.
TEST(RendererBytes, AWideInsertIsRightOnATerminalThatBlanksTooLittle) {
    for (const char* term : {"xterm-256color", "screen-256color", "tmux-256color"}) {
        SCOPED_TRACE(term);
        Page page = busyPage();
        page.cursorVisible = false;
        FrameRenderer renderer{capsOf(term)};
        TestTerminal shown{ScreenRows, ScreenCols, true};
        shown.insertLikeTmux();
        std::string out;
        renderer.render(composeView(page.view(), ColourMode::Palette256, false), out);
        shown.feed(out);
        for (int shift : {56, 41, 30}) {
            for (int r = 0; r < 23; ++r) {
                std::vector<uint8_t> row(&page.bytes[static_cast<size_t>(160 * r)],
                                         &page.bytes[static_cast<size_t>(160 * r + 160)]);
                for (int col = ScreenCols - 1; col >= 0; --col) {
                    const bool kept = col >= shift;
                    page.ch(r, col) = kept ? row[static_cast<size_t>(2 * (col - shift))]
                                           : static_cast<uint8_t>(col % 3 ? ' ' : '_');
                    page.attr(r, col) =
                        kept ? row[static_cast<size_t>(2 * (col - shift) + 1)] : 0x03;
                }
            }
            out.clear();
            renderer.render(composeView(page.view(), ColourMode::Palette256, false), out);
            shown.feed(out);
            EXPECT_TRUE(showsPage(shown, page, ColourMode::Palette256)) << "shift " << shift;
        }
    }
}

// A ruled line is written out, character by character: terminals that
// take the repeat sequence may repeat only ASCII characters (tmux does), and
// others that claim it do not have it at all.
TEST(RendererBytes, ARuledLineIsWrittenOutWithoutRepeating) {
    Page page = busyPage();
    page.cursorVisible = false;
    Drawn d(page);
    for (int col = 0; col < ScreenCols; ++col) {
        page.ch(3, col) = 0xCD;  // ═, three bytes in UTF-8
        page.attr(3, col) = 0x02;
    }
    const std::string out = d.draw(page);
    size_t lines = 0;
    for (size_t at = out.find("\u2550"); at != std::string::npos; at = out.find("\u2550", at + 1))
        ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(ScreenCols));
    EXPECT_LT(out.size(), 3u * ScreenCols + 30u);
}

TEST(RendererBytes, WithoutLineOrCharacterMovesTheRowsAreRedrawn) {
    Page page = busyPage();
    page.cursorVisible = false;
    FrameRenderer renderer(bareCaps());
    TestTerminal term(ScreenRows, ScreenCols, false);
    std::string out;
    renderer.render(composeView(page.view(), ColourMode::Palette256, false), out);
    std::copy_n(&page.bytes[160], 160 * 22, &page.bytes[0]);
    for (int r = 0; r < 23; ++r)
        std::rotate(&page.bytes[160 * r], &page.bytes[160 * r + 2], &page.bytes[160 * r + 160]);
    renderer.render(composeView(page.view(), ColourMode::Palette256, false), out);
    term.feed(out);
    EXPECT_TRUE(showsPage(term, page, ColourMode::Palette256));
    EXPECT_EQ(renderer.counts().rowScrolls, 0);
    EXPECT_EQ(renderer.counts().columnShifts, 0);
}

// ---- Colours and the too-small window ----

TEST(ColourModes, FollowTheTerminalType) {
    struct Case {
        const char* term;
        ColourMode mode;
    } cases[] = {{"xterm-256color", ColourMode::Palette256},
                 {"tmux-256color", ColourMode::Palette256},
                 {"rxvt-unicode", ColourMode::Sixteen},
                 {"xterm", ColourMode::Eight},
                 {"linux", ColourMode::Eight},
                 {"vt100", ColourMode::None}};
    for (const Case& c : cases) EXPECT_EQ(colourModeFor(capsOf(c.term)), c.mode) << c.term;
}

TEST(TooSmallWindow, TheRequestFitsAnyWidth) {
    const std::string whole =
        "This program needs a window of at least 80 columns and 25 rows. "
        "Please make the window larger (it has 60 x 20).";
    for (int cols : {79, 60, 33, 12}) {
        SCOPED_TRACE(cols);
        const Frame f = composeTooSmall(20, cols);
        ASSERT_EQ(f.cols, cols);
        std::string text;
        for (int r = 0; r < f.rows; ++r) {
            std::string line;
            for (int c = 0; c < f.cols; ++c) appendUtf8(line, f.at(r, c).glyph);
            line.erase(line.find_last_not_of(' ') + 1);
            if (line.empty()) continue;
            text += (text.empty() ? "" : " ") + line;
        }
        std::string want = whole;
        want.replace(want.find("60 x 20"), 7, std::to_string(cols) + " x 20");
        EXPECT_EQ(text, want);
        EXPECT_FALSE(f.cursorVisible);
    }
    // One row: as much as fits.
    const Frame one = composeTooSmall(1, 40);
    ASSERT_EQ(one.rows, 1);
    EXPECT_EQ(one.at(0, 0).glyph, U'T');
}

}  // namespace
}  // namespace kestra
