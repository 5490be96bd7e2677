// Drawing frames on a terminal with as few bytes as the terminal allows.
//
// Coordinates here are the terminal's: rows and columns counted from 0, row 0
// column 0 at the top left. A frame covers the area at the top left of the
// terminal, at most 25 rows by 80 columns (fewer when the terminal is
// smaller); everything outside the area is kept blank in the terminal's own
// default colours.
//
// The renderer remembers what the terminal shows (every cell of the area with
// its colours, the colours in force, the cursor) and sends only what differs
// from the next frame: rows that moved up or down go by the terminal's own
// line insertion and deletion or scroll region, a row whose cells moved left
// or right by character deletion or insertion, runs of blanks by erasing,
// and each colour change only for the half that changed. Runs of one
// character are written out: the repeat sequence of terminfo is not used,
// since terminals that claim it may repeat only ASCII characters (tmux) or
// not have it at all, and box lines would be lost. Cursor motion takes the
// cheapest of absolute, relative, carriage return or rewriting the cells in
// between. Everything comes from the terminfo capabilities; a capability the
// terminal lacks is simply not used (a moved row is then redrawn).
//
// Invariant: shown_ holds what the terminal shows in the area; outside the
// area the terminal is blank in its default colours.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/terminal/console.h"
#include "platform/terminal/term_caps.h"

namespace kestra {

inline constexpr int16_t DefaultColour = -1;  // the terminal's own colour

// The attributes in force on the terminal for the characters written.
struct Pen {
    int16_t fg = DefaultColour;  // a colour number of the terminal
    int16_t bg = DefaultColour;
    bool bold = false;
    bool reverse = false;
    bool operator==(const Pen&) const = default;
};

struct TermCell {
    char32_t glyph = U' ';
    Pen pen;
    bool operator==(const TermCell&) const = default;
};

// True when the two cells look the same: the same character in the same
// colours, except that the foreground of a blank does not show.
bool looksAlike(const TermCell& a, const TermCell& b);

// How the sixteen text colours reach the terminal: the 256-colour table's
// fixed entries close to the VGA palette, the sixteen colours of the
// terminal's theme, eight colours with bold for the bright half, or no
// colours at all (a monochrome display).
enum class ColourMode { None, Eight, Sixteen, Palette256 };
ColourMode colourModeFor(const TermCaps& caps);
// The pen that shows a cell attribute (blink aside, which is done in software).
Pen penFor(uint8_t attribute, ColourMode mode);

// What the area should show.
struct Frame {
    int rows = 0;
    int cols = 0;
    std::vector<TermCell> cells;  // row by row
    int cursorRow = 0;
    int cursorCol = 0;
    bool cursorVisible = false;
    bool blockCursor = false;
    TermCell& at(int row, int col) { return cells[static_cast<size_t>(row * cols + col)]; }
    const TermCell& at(int row, int col) const {
        return cells[static_cast<size_t>(row * cols + col)];
    }
};

// The frame of a screen view: 25 x 80 cells, blinking characters blanked
// while `blinkOff`.
Frame composeView(const ScreenView& view, ColourMode mode, bool blinkOff);
// The frame for a terminal too small for the screen: a request for a
// larger window, wrapped to the terminal's width.
Frame composeTooSmall(int terminalRows, int terminalCols);

class FrameRenderer {
  public:
    explicit FrameRenderer(TermCaps caps);

    // The terminal's size. What the terminal shows is forgotten: the next
    // frame starts with a cleared screen.
    void setTerminalSize(int rows, int cols);
    int terminalRows() const { return termRows_; }
    int terminalCols() const { return termCols_; }
    // Forgets what the terminal shows (the next frame clears it first).
    void forget() { fresh_ = true; }

    // Appends to `out` the bytes that make the terminal show `frame`.
    void render(const Frame& frame, std::string& out);

    // What each frame used, for tests and measurements.
    struct Counts {
        int rowScrolls = 0;    // moves of a block of rows by the terminal
        int columnShifts = 0;  // rows whose cells the terminal moved sideways
    };
    const Counts& counts() const { return counts_; }

  private:
    // One step of a cursor motion.
    enum class Step : uint8_t {
        None,
        Cr,
        Hpa,
        Left1,
        Left,
        Vpa,
        Up1,
        Up,
        Down1,
        Down,
        Right1,
        Right,
        Overwrite
    };
    // A cursor motion: absolute (cup or home), or up to three steps: one
    // that fixes the column (carriage return, absolute column, moving left),
    // one up or down, one forward along the target row.
    struct Move {
        size_t cost = 0;
        bool absolute = false;
        Step first = Step::None, vertical = Step::None, forward = Step::None;
        int firstCount = 0, verticalCount = 0, forwardCount = 0;
        int forwardFrom = 0;  // the column the forward step starts from
        bool home = false;    // absolute: home rather than cup
    };

    struct Run {
        int row, from, to;
    };

    // Starting over: plain colours, a cleared screen, the model blank.
    void startFresh(const Frame& frame);
    // Rows that moved up or down, sent as scrolls of the terminal.
    void scrollRows(const Frame& frame);
    // Rows whose cells moved sideways, sent as character insertion or
    // deletion.
    void shiftColumns(const Frame& frame);
    // The sideways distances worth trying for a row whose cells from
    // column `from` on differ: where stretches of its new cells stand now.
    std::vector<int> shiftCandidates(const TermCell* shown, const TermCell* want, int from) const;
    // Cells pushed past the area's right edge erased there again.
    void eraseOutside(int row, int n);
    // The cells that still differ, drawn in runs.
    void drawDifferences(const Frame& frame);
    void drawRun(const Frame& frame, int row, int from, int to);
    // Draws the run pen by pen when that costs fewer bytes than left to
    // right; false (nothing drawn) otherwise.
    bool drawRunByPens(const Frame& frame, int row, int from, int to);
    // The bytes to go from pen `from` to pen `to`.
    size_t penCost(const Pen& from, const Pen& to);
    // A stretch of blanks by erasing; false when writing the cells is
    // cheaper. Advances `col`.
    bool eraseRun(const Frame& frame, int row, int& col);
    void putCell(const Frame& frame, int row, int col);
    void putLastCell(const Frame& frame, int row, int col);
    void advanceAfterWrite(int n);
    void placeCursor(const Frame& frame);

    // Cursor motion: the cheapest way from where the cursor is to (row, col).
    Move planMove(int row, int col) const;
    void moveTo(int row, int col);
    // To `row`, keeping the column where that is known.
    void moveToRow(int row);
    size_t forwardCost(int row, int from, int to, Step& step) const;
    // The capability of a step: counted (expanded with the count), once per
    // column or row, or once.
    struct StepCap {
        const std::string* cap;
        std::vector<std::string>* cache;
        bool perStep;
    };
    StepCap stepCap(Step s) const;
    size_t stepCost(Step s, int n) const;
    void emitStep(Step s, int n, int row, int fromCol);

    // Colours: the bytes to go from the pen in force to one that shows
    // `target` (for a blank only the background and reverse matter);
    // appended and made the pen in force when `emit`.
    size_t penChange(const Pen& target, bool blank, bool emit);
    void resetPen();
    // The pen that erasing leaves in cells.
    Pen erasePen() const;
    // Erasing that reaches outside the area must leave the default colours
    // there: true when it does with the pen in force.
    bool eraseIsPlainOutside() const;
    // Before erasing, inserting or deleting: a pen that erases plainly, and
    // where the operation reaches outside the area, one that leaves it in
    // the default colours. The cost of that (with setting the colours
    // again afterwards).
    void prepareErase(bool reachesOutside);
    size_t erasePreparationCost(bool reachesOutside) const;

    // Cost estimate of bringing the cells `shown` [from, to) to `want`.
    size_t estimateRow(const TermCell* shown, const TermCell* want, int from, int to) const;
    size_t colourLength(bool foreground, int colour) const;

    TermCell& shownAt(int row, int col) { return shown_[static_cast<size_t>(row * cols_ + col)]; }
    const TermCell& shownAt(int row, int col) const {
        return shown_[static_cast<size_t>(row * cols_ + col)];
    }
    void append(const std::string& s) { out_->append(s); }

    // Expanded parameterised capabilities, kept since the same few recur.
    // What they return is to be used at once: the next call may move it.
    static std::string& entry(std::vector<std::string>& cache, size_t i);
    const std::string& cached(std::vector<std::string>& cache, const std::string& cap, int n) const;
    const std::string& cupAt(int row, int col) const;
    const std::string& colourString(bool foreground, int colour) const;
    std::string repeated(const std::string& one, const std::string& many, int n) const;

    TermCaps caps_;
    mutable std::vector<std::vector<std::string>> cupCache_;  // a row each
    mutable std::vector<std::string> hpaCache_, vpaCache_, cufCache_, cubCache_, cudCache_,
        cuuCache_, echCache_;
    size_t countsCached_ = 0;  // the counts those keep: 0 .. countsCached_ - 1
    mutable std::vector<std::string> fgCache_, bgCache_;
    mutable std::string scratch_;

    int termRows_ = ScreenRows;
    int termCols_ = ScreenCols;
    int rows_ = 0;  // the area the model covers
    int cols_ = 0;
    bool fresh_ = true;
    std::vector<TermCell> shown_;
    Pen pen_;
    bool penKnown_ = false;
    int curRow_ = -1;  // -1: not known
    int curCol_ = -1;  // -1: not known (also right after the last column)
    int cursorVisible_ = -1;
    int cursorShape_ = -1;
    int lastShift_ = 0;  // the sideways move found last
    std::string* out_ = nullptr;
    Counts counts_;
    // Working space of one frame.
    std::vector<uint64_t> wantHash_, shownHash_;
    std::vector<size_t> rowCost_;
    std::vector<TermCell> rowScratch_;
    std::vector<Run> runs_;
    mutable std::vector<uint64_t> shiftKeys_, cellKeys_;
    std::vector<int> runPen_;  // drawRunByPens: the pass of each cell
};

}  // namespace kestra
