// The frame renderer: what the terminal shows, compared with the next frame,
// turned into the fewest bytes.
#include "platform/terminal/frame_renderer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "platform/terminal/cp437.h"

namespace kestra {

namespace {

// DOS colour c as the terminal's colour number in the ANSI order of the
// eight- and sixteen-colour terminals (red 1, blue 4).
constexpr int16_t ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// DOS colour c in the fixed part of the 256-colour table, close to the VGA
// palette whatever the user's theme.
constexpr int16_t paletteColour[16] = {16,  19, 34, 37, 124, 127, 130, 145,
                                       240, 63, 83, 87, 203, 207, 227, 231};
// The old setf/setb capabilities number the colours with blue and red (and
// cyan and brown) the other way round.
constexpr int16_t legacyColour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Cells rewritten to move the cursor forward, at most; beyond this a motion
// sequence is always shorter.
constexpr int MaxOverwrite = 8;
// Up to this many runs of changed cells, each next run is the one that
// costs least to reach; more runs (a large redraw) go in reading order.
constexpr size_t GreedyRuns = 48;
// The bytes a cursor motion costs in the estimates.
constexpr size_t EstimatedMove = 4;
// A row whose change is estimated below this is not worth a sideways move.
constexpr size_t MinShiftSaving = 12;
// ... and how many more cells a sideways move must keep than stay in place.
constexpr int MinShiftKept = 8;
// Changed rows searched in vain for a sideways move before a frame's other
// rows are no longer searched.
constexpr int MaxVainShiftSearches = 3;
// More row moves than this in one frame are drawn instead.
constexpr int MaxScrollsPerFrame = 4;
// The cost of what cannot be done.
constexpr size_t Impossible = size_t{1} << 20;
// A cell whose content is not known (nothing could erase the screen).
constexpr char32_t UnknownGlyph = U'\uFFFF';
// Caches of expanded capabilities cover the area plus one (the column and
// row just outside it).
constexpr int CacheRows = ScreenRows + 1;
constexpr int CacheCols = ScreenCols + 1;

size_t utf8Length(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

bool isBlank(const TermCell& c) {
    return c.glyph == U' ';
}

// A hash of what a row looks like (the foreground of blanks left out).
uint64_t rowHash(const TermCell* cells, int n) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (int i = 0; i < n; ++i) {
        const TermCell& c = cells[i];
        mix(c.glyph);
        mix(static_cast<uint16_t>(c.pen.bg));
        if (!isBlank(c) || c.pen.reverse)
            mix(static_cast<uint64_t>(static_cast<uint16_t>(c.pen.fg)) << 16 |
                (c.pen.bold ? 2u : 0u) | (c.pen.reverse ? 1u : 0u));
    }
    return h;
}

// Words of `text` in lines of at most `width` characters; a word longer
// than a line is cut.
std::vector<std::string> wrapWords(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    const size_t w = static_cast<size_t>(width);
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        at = end + 1;
        while (word.size() > w) {
            if (!line.empty()) lines.push_back(std::exchange(line, {}));
            lines.push_back(word.substr(0, w));
            word.erase(0, w);
        }
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > w)
            lines.push_back(std::exchange(line, {}));
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

bool looksAlike(const TermCell& a, const TermCell& b) {
    if (a.glyph != b.glyph) return false;
    if (isBlank(a) && !a.pen.reverse && !b.pen.reverse) return a.pen.bg == b.pen.bg;
    return a.pen == b.pen;
}

ColourMode colourModeFor(const TermCaps& caps) {
    const bool settable =
        (!caps.setaf.empty() && !caps.setab.empty()) || (!caps.setf.empty() && !caps.setb.empty());
    if (!settable || caps.colours < 8 || caps.pairs < 0) return ColourMode::None;
    if (caps.pairs > 128 && caps.colours >= 256) return ColourMode::Palette256;
    if (caps.pairs > 128 && caps.colours >= 16) return ColourMode::Sixteen;
    return ColourMode::Eight;
}

Pen penFor(uint8_t attribute, ColourMode mode) {
    const int fg = attribute & 15;
    const int bg = (attribute >> 4) & 7;
    Pen p;
    switch (mode) {
        case ColourMode::Palette256:
            p.fg = paletteColour[fg];
            p.bg = paletteColour[bg];
            break;
        case ColourMode::Sixteen:
            p.fg = static_cast<int16_t>(ansiColour[fg & 7] + (fg & 8));
            p.bg = ansiColour[bg];
            break;
        case ColourMode::Eight:
            p.fg = ansiColour[fg & 7];
            p.bg = ansiColour[bg];
            p.bold = (fg & 8) != 0;
            break;
        case ColourMode::None:
            p.reverse = bg != 0;
            p.bold = (fg & 8) != 0;
            break;
    }
    return p;
}

Frame composeView(const ScreenView& view, ColourMode mode, bool blinkOff) {
    Frame f;
    f.rows = ScreenRows;
    f.cols = ScreenCols;
    f.cells.resize(static_cast<size_t>(ScreenRows * ScreenCols));
    std::array<Pen, 256> pens;
    for (int a = 0; a < 256; ++a)
        pens[static_cast<size_t>(a)] = penFor(static_cast<uint8_t>(a), mode);
    for (size_t i = 0; i < f.cells.size(); ++i) {
        const uint8_t ch = view.cells[2 * i];
        const uint8_t attr = view.cells[2 * i + 1];
        f.cells[i].glyph = (attr & 0x80) && blinkOff ? U' ' : cp437ToUnicode(ch);
        f.cells[i].pen = pens[attr];
    }
    f.cursorRow = std::clamp(view.cursorRow, 1, ScreenRows) - 1;
    f.cursorCol = std::clamp(view.cursorCol, 1, ScreenCols) - 1;
    f.cursorVisible = view.cursorVisible;
    // A shape that starts in the upper part of the cell shows as a block.
    f.blockCursor = view.shapeStart < 5;
    return f;
}

Frame composeTooSmall(int terminalRows, int terminalCols) {
    Frame f;
    f.rows = std::clamp(terminalRows, 0, ScreenRows);
    f.cols = std::clamp(terminalCols, 0, ScreenCols);
    f.cells.resize(static_cast<size_t>(f.rows * f.cols));
    if (f.rows == 0 || f.cols == 0) return f;
    std::vector<std::string> lines =
        wrapWords("This program needs a window of at least 80 columns and 25 rows.", f.cols);
    for (const std::string& l :
         wrapWords("Please make the window larger (it has " + std::to_string(terminalCols) + " x " +
                       std::to_string(terminalRows) + ").",
                   f.cols))
        lines.push_back(l);
    for (int r = 0; r < f.rows && r < static_cast<int>(lines.size()); ++r)
        for (size_t c = 0; c < lines[static_cast<size_t>(r)].size(); ++c)
            f.at(r, static_cast<int>(c)).glyph =
                static_cast<unsigned char>(lines[static_cast<size_t>(r)][c]);
    return f;
}

// ---- The renderer ----

FrameRenderer::FrameRenderer(TermCaps caps) : caps_(std::move(caps)) {
    cupCache_.resize(CacheRows);
    setTerminalSize(ScreenRows, ScreenCols);
}

void FrameRenderer::setTerminalSize(int rows, int cols) {
    termRows_ = std::max(rows, 0);
    termCols_ = std::max(cols, 0);
    fresh_ = true;
    countsCached_ = static_cast<size_t>(std::max({termRows_, termCols_, CacheCols}) + 1);
    for (auto* cache :
         {&hpaCache_, &vpaCache_, &cufCache_, &cubCache_, &cudCache_, &cuuCache_, &echCache_}) {
        cache->clear();
    }
}

// The caches grow to the entries asked for: the room for all of them would
// be written (and its pages faulted in) before the first frame, which needs
// a few.
std::string& FrameRenderer::entry(std::vector<std::string>& cache, size_t i) {
    if (cache.size() <= i) cache.resize(i + 1);
    return cache[i];
}

const std::string& FrameRenderer::cached(std::vector<std::string>& cache, const std::string& cap,
                                         int n) const {
    // Expanded once per count; counts beyond the cache are expanded each time.
    if (n >= 0 && static_cast<size_t>(n) < countsCached_) {
        std::string& s = entry(cache, static_cast<size_t>(n));
        if (s.empty()) s = TermCaps::format(cap, n);
        return s;
    }
    scratch_ = TermCaps::format(cap, n);
    return scratch_;
}

const std::string& FrameRenderer::cupAt(int row, int col) const {
    if (row >= 0 && row < CacheRows && col >= 0 && col < CacheCols) {
        std::string& s = entry(cupCache_[static_cast<size_t>(row)], static_cast<size_t>(col));
        if (s.empty()) s = TermCaps::format(caps_.cup, row, col);
        return s;
    }
    scratch_ = TermCaps::format(caps_.cup, row, col);
    return scratch_;
}

const std::string& FrameRenderer::colourString(bool foreground, int colour) const {
    std::vector<std::string>& cache = foreground ? fgCache_ : bgCache_;
    if (colour < 0) return caps_.sgr0;
    std::string& s = entry(cache, static_cast<size_t>(colour & 255));
    if (s.empty()) {
        const std::string& modern = foreground ? caps_.setaf : caps_.setab;
        if (!modern.empty()) {
            s = TermCaps::format(modern, colour);
        } else {
            const int legacy = colour < 16 ? legacyColour[colour] : colour;
            s = TermCaps::format(foreground ? caps_.setf : caps_.setb, legacy);
        }
    }
    return s;
}

std::string FrameRenderer::repeated(const std::string& one, const std::string& many, int n) const {
    // n times the one-step capability, or the counted one, whichever is
    // shorter.
    std::string counted = many.empty() ? std::string() : TermCaps::format(many, n);
    if (one.empty() || (!counted.empty() && counted.size() < one.size() * static_cast<size_t>(n)))
        return counted;
    std::string s;
    for (int i = 0; i < n; ++i) s += one;
    return s;
}

void FrameRenderer::render(const Frame& frame, std::string& out) {
    out_ = &out;
    if (frame.rows > 0 && frame.cols > 0 && frame.rows <= termRows_ && frame.cols <= termCols_) {
        const bool cleared = fresh_ || frame.rows != rows_ || frame.cols != cols_;
        if (cleared) startFresh(frame);
        // A cursor about to be hidden goes first, so it does not travel
        // across the drawing.
        if (!frame.cursorVisible && cursorVisible_ != 0) {
            append(caps_.civis);
            cursorVisible_ = 0;
        }
        // On a screen just cleared every row shows the same cells: no row
        // scrolled or shifted there keeps more than it shows already, so
        // neither search can find a move (a shift repeated from an earlier
        // frame is still tried, as every frame tries it).
        if (!cleared) scrollRows(frame);
        if (!cleared || lastShift_ != 0) shiftColumns(frame);
        drawDifferences(frame);
        placeCursor(frame);
    }
    out_ = nullptr;
}

void FrameRenderer::startFresh(const Frame& frame) {
    rows_ = frame.rows;
    cols_ = frame.cols;
    resetPen();
    // Where the area is the whole terminal and erasing keeps the current
    // background, the screen is cleared to the background most cells have.
    if (rows_ == termRows_ && cols_ == termCols_ && caps_.backColorErase) {
        std::array<int, 257> seen{};
        for (const TermCell& c : frame.cells) ++seen[static_cast<size_t>(c.pen.bg + 1)];
        const size_t most =
            static_cast<size_t>(std::max_element(seen.begin(), seen.end()) - seen.begin());
        if (most > 0) {
            Pen p;
            p.bg = static_cast<int16_t>(most - 1);
            penChange(p, true, true);
        }
    }
    TermCell erased{U' ', erasePen()};
    if (!caps_.clear.empty()) {
        append(caps_.clear);
        curRow_ = curCol_ = 0;
    } else if (!caps_.ed.empty() && !caps_.cup.empty()) {
        append(cupAt(0, 0));
        append(caps_.ed);
        curRow_ = curCol_ = 0;
    } else {
        // Nothing erases: every cell is written.
        erased.glyph = UnknownGlyph;
        curRow_ = curCol_ = -1;
    }
    shown_.assign(static_cast<size_t>(rows_ * cols_), erased);
    fresh_ = false;
}

// ---- Colours ----

void FrameRenderer::resetPen() {
    append(caps_.sgr0);
    pen_ = Pen{};
    penKnown_ = true;
}

size_t FrameRenderer::penChange(const Pen& target, bool blank, bool emit) {
    size_t cost = 0;
    Pen p = pen_;
    auto add = [&](const std::string& s) {
        cost += s.size();
        if (emit) out_->append(s);
    };
    const bool fgShows = !blank || target.reverse;
    // Bold and reverse end only with a full reset, and so do the default
    // colours (the program's own pens always name a colour).
    if (!penKnown_ || (p.reverse && !target.reverse) || (fgShows && p.bold && !target.bold) ||
        (fgShows && target.fg == DefaultColour && p.fg != DefaultColour) ||
        (target.bg == DefaultColour && p.bg != DefaultColour)) {
        add(caps_.sgr0);
        p = Pen{};
    }
    if (target.reverse && !p.reverse) {
        add(caps_.rev);
        p.reverse = true;
    }
    if (fgShows && target.bold && !p.bold) {
        add(caps_.bold);
        p.bold = true;
    }
    if (fgShows && p.fg != target.fg) {
        add(colourString(true, target.fg));
        p.fg = target.fg;
    }
    if (p.bg != target.bg) {
        add(colourString(false, target.bg));
        p.bg = target.bg;
    }
    if (emit) {
        pen_ = p;
        penKnown_ = true;
    }
    return cost;
}

Pen FrameRenderer::erasePen() const {
    Pen e;
    if (caps_.backColorErase && penKnown_) e.bg = pen_.bg;
    return e;
}

bool FrameRenderer::eraseIsPlainOutside() const {
    // Only the default background is trusted there: some terminals erase in
    // the current background although their entry says not (tmux does).
    return termCols_ == cols_ || (penKnown_ && pen_.bg == DefaultColour);
}

void FrameRenderer::prepareErase(bool reachesOutside) {
    if (!penKnown_ || pen_.reverse || (reachesOutside && !eraseIsPlainOutside())) resetPen();
}

size_t FrameRenderer::erasePreparationCost(bool reachesOutside) const {
    // Resetting, and setting both colours again afterwards.
    if (penKnown_ && !pen_.reverse && (!reachesOutside || eraseIsPlainOutside())) return 0;
    return caps_.sgr0.size() + 2 * colourString(true, paletteColour[0]).size();
}

// ---- Cursor motion ----

FrameRenderer::StepCap FrameRenderer::stepCap(Step s) const {
    switch (s) {
        case Step::Cr:
            return {&caps_.cr, nullptr, false};
        case Step::Hpa:
            return {&caps_.hpa, &hpaCache_, false};
        case Step::Vpa:
            return {&caps_.vpa, &vpaCache_, false};
        case Step::Left1:
            return {&caps_.cub1, nullptr, true};
        case Step::Left:
            return {&caps_.cub, &cubCache_, false};
        case Step::Up1:
            return {&caps_.cuu1, nullptr, true};
        case Step::Up:
            return {&caps_.cuu, &cuuCache_, false};
        case Step::Down1:
            return {&caps_.cud1, nullptr, true};
        case Step::Down:
            return {&caps_.cud, &cudCache_, false};
        case Step::Right1:
            return {&caps_.cuf1, nullptr, true};
        case Step::Right:
            return {&caps_.cuf, &cufCache_, false};
        case Step::None:
        case Step::Overwrite:
            break;
    }
    return {nullptr, nullptr, false};
}

size_t FrameRenderer::stepCost(Step s, int n) const {
    if (s == Step::None) return 0;
    const StepCap c = stepCap(s);
    if (c.cap == nullptr || c.cap->empty()) return Impossible;
    if (c.cache != nullptr) return cached(*c.cache, *c.cap, n).size();
    return c.cap->size() * static_cast<size_t>(c.perStep ? n : 1);
}

size_t FrameRenderer::forwardCost(int row, int from, int to, Step& step) const {
    const int n = to - from;
    step = Step::Right;
    size_t best = stepCost(Step::Right, n);
    if (size_t c = stepCost(Step::Right1, n); c < best) {
        best = c;
        step = Step::Right1;
    }
    // Writing again what the cells already show moves the cursor too, when
    // the pen in force shows them the same.
    if (penKnown_ && n <= MaxOverwrite && to <= cols_ && row < rows_) {
        size_t bytes = 0;
        for (int x = from; x < to; ++x) {
            const TermCell& s = shownAt(row, x);
            if (s.glyph == UnknownGlyph || !looksAlike(s, TermCell{s.glyph, pen_})) return best;
            bytes += utf8Length(s.glyph);
        }
        if (bytes < best) {
            best = bytes;
            step = Step::Overwrite;
        }
    }
    return best;
}

FrameRenderer::Move FrameRenderer::planMove(int row, int col) const {
    Move best;
    if (row == curRow_ && col == curCol_) return best;
    best.absolute = true;
    best.cost = caps_.cup.empty() ? Impossible : cupAt(row, col).size();
    if (row == 0 && col == 0 && !caps_.home.empty() && caps_.home.size() < best.cost) {
        best.cost = caps_.home.size();
        best.home = true;
    }
    // Up or down: relative from a known row, else absolute.
    Step vertical = Step::None;
    int verticalCount = 0;
    size_t verticalCost = 0;
    auto tryVertical = [&](Step s, int n) {
        if (size_t c = stepCost(s, n); vertical == Step::None || c < verticalCost) {
            vertical = s;
            verticalCount = n;
            verticalCost = c;
        }
    };
    if (curRow_ < 0) {
        tryVertical(Step::Vpa, row);
    } else if (row > curRow_) {
        tryVertical(Step::Down1, row - curRow_);
        tryVertical(Step::Down, row - curRow_);
        tryVertical(Step::Vpa, row);
    } else if (row < curRow_) {
        tryVertical(Step::Up1, curRow_ - row);
        tryVertical(Step::Up, curRow_ - row);
        tryVertical(Step::Vpa, row);
    }
    if (verticalCost >= Impossible) return best;
    // The column: kept (when known), carriage return, absolute, or moved
    // left; then forward along the target row. A column that is not known
    // (after the last column) is set first, before any relative move.
    struct First {
        Step step;
        int count;
        int col;
    };
    First firsts[5];
    int nFirst = 0;
    if (curCol_ >= 0) firsts[nFirst++] = {Step::None, 0, curCol_};
    firsts[nFirst++] = {Step::Cr, 0, 0};
    firsts[nFirst++] = {Step::Hpa, col, col};
    if (curCol_ > col) {
        firsts[nFirst++] = {Step::Left1, curCol_ - col, col};
        firsts[nFirst++] = {Step::Left, curCol_ - col, col};
    }
    for (int i = 0; i < nFirst; ++i) {
        const First& f = firsts[i];
        if (f.col > col) continue;
        const size_t firstCost = stepCost(f.step, f.count);
        Step forward = Step::None;
        const size_t forwardBytes = f.col == col ? 0 : forwardCost(row, f.col, col, forward);
        const size_t total = firstCost + verticalCost + forwardBytes;
        if (total < best.cost) {
            best = Move{};
            best.cost = total;
            best.first = f.step;
            best.firstCount = f.count;
            best.vertical = vertical;
            best.verticalCount = verticalCount;
            best.forward = forward;
            best.forwardCount = col - f.col;
            best.forwardFrom = f.col;
        }
    }
    return best;
}

void FrameRenderer::emitStep(Step s, int n, int row, int fromCol) {
    if (s == Step::Overwrite) {
        for (int x = fromCol; x < fromCol + n; ++x) appendUtf8(*out_, shownAt(row, x).glyph);
        return;
    }
    const StepCap c = stepCap(s);
    if (c.cap == nullptr) return;
    if (c.cache != nullptr) {
        append(cached(*c.cache, *c.cap, n));
        return;
    }
    for (int i = c.perStep ? n : 1; i > 0; --i) append(*c.cap);
}

void FrameRenderer::moveTo(int row, int col) {
    if (row == curRow_ && col == curCol_) return;  // the usual case: the next cell
    const Move m = planMove(row, col);
    if (m.absolute) {
        append(m.home ? caps_.home : cupAt(row, col));
    } else {
        emitStep(m.first, m.firstCount, row, 0);
        emitStep(m.vertical, m.verticalCount, row, 0);
        emitStep(m.forward, m.forwardCount, row, m.forwardFrom);
    }
    curRow_ = row;
    curCol_ = col;
}

void FrameRenderer::moveToRow(int row) {
    moveTo(row, curCol_ >= 0 && curCol_ < cols_ ? curCol_ : 0);
}

// ---- Estimates ----

size_t FrameRenderer::colourLength(bool foreground, int colour) const {
    return colour < 0 ? caps_.sgr0.size() : colourString(foreground, colour).size();
}

size_t FrameRenderer::estimateRow(const TermCell* shown, const TermCell* want, int from,
                                  int to) const {
    size_t cost = 0;
    bool inRun = false;
    Pen last = pen_;
    for (int c = from; c < to; ++c) {
        if (looksAlike(shown[c], want[c])) {
            inRun = false;
            continue;
        }
        if (!inRun) cost += EstimatedMove;
        inRun = true;
        const TermCell& w = want[c];
        const bool fgShows = !isBlank(w) || w.pen.reverse;
        if (w.pen.bg != last.bg) cost += colourLength(false, w.pen.bg);
        if (fgShows && w.pen.fg != last.fg) cost += colourLength(true, w.pen.fg);
        if ((fgShows && w.pen.bold != last.bold) || w.pen.reverse != last.reverse)
            cost += caps_.sgr0.size();
        last.bg = w.pen.bg;
        if (fgShows) {
            last.fg = w.pen.fg;
            last.bold = w.pen.bold;
        }
        last.reverse = w.pen.reverse;
        cost += utf8Length(w.glyph);
    }
    return cost;
}

// ---- Moved rows ----

void FrameRenderer::scrollRows(const Frame& frame) {
    const bool byLines =
        (!caps_.dl1.empty() || !caps_.dl.empty()) && (!caps_.il1.empty() || !caps_.il.empty());
    const bool regionUp = !caps_.csr.empty() && (!caps_.ind.empty() || !caps_.indn.empty());
    const bool regionDown = !caps_.csr.empty() && (!caps_.ri.empty() || !caps_.rin.empty());
    if (rows_ < 2 || caps_.cup.empty() || (!byLines && !regionUp && !regionDown)) return;
    wantHash_.resize(static_cast<size_t>(rows_));
    shownHash_.resize(static_cast<size_t>(rows_));
    rowCost_.resize(static_cast<size_t>(rows_));
    bool anyChange = false;
    auto measure = [&](int r) {
        const size_t i = static_cast<size_t>(r);
        shownHash_[i] = rowHash(&shownAt(r, 0), cols_);
        rowCost_[i] = estimateRow(&shownAt(r, 0), &frame.at(r, 0), 0, cols_);
        anyChange = anyChange || rowCost_[i] > 0;
    };
    for (int r = 0; r < rows_; ++r) {
        wantHash_[static_cast<size_t>(r)] = rowHash(&frame.at(r, 0), cols_);
        measure(r);
    }
    if (!anyChange) return;
    const bool outside = termCols_ > cols_;

    for (int pass = 0; pass < MaxScrollsPerFrame; ++pass) {
        // The longest-saving run of rows that the frame shows moved by the
        // same distance: frame row r showing what row r - shift shows now.
        int shift = 0, first = 0, last = 0;
        size_t gain = 0;
        for (int s = -(rows_ - 1); s <= rows_ - 1; ++s) {
            if (s == 0 || (s < 0 && !byLines && !regionUp) || (s > 0 && !byLines && !regionDown))
                continue;
            const int r0 = std::max(0, s);
            const int r1 = std::min(rows_, rows_ + s);
            int start = -1;
            size_t sum = 0;
            for (int r = r0; r <= r1; ++r) {
                const size_t i = static_cast<size_t>(r);
                if (r < r1 && wantHash_[i] == shownHash_[static_cast<size_t>(r - s)]) {
                    if (start < 0) {
                        start = r;
                        sum = 0;
                    }
                    sum += rowCost_[i];
                    continue;
                }
                if (start >= 0 && sum > gain) {
                    gain = sum;
                    shift = s;
                    first = start;
                    last = r - 1;
                }
                start = -1;
            }
        }
        if (gain == 0) return;
        for (int r = first; r <= last; ++r)
            for (int c = 0; c < cols_; ++c)
                if (!looksAlike(frame.at(r, c), shownAt(r - shift, c))) return;

        const int n = std::abs(shift);
        const int top = shift < 0 ? first : first - n;
        const int bottom = shift < 0 ? last + n : last;
        size_t without = 0;
        for (int r = top; r <= bottom; ++r) without += rowCost_[static_cast<size_t>(r)];
        // The rows that come in blank, to be drawn.
        const bool plain = outside || !penKnown_ || pen_.reverse;
        rowScratch_.assign(static_cast<size_t>(cols_), TermCell{U' ', plain ? Pen{} : erasePen()});
        size_t blanks = 0;
        const int blankFrom = shift < 0 ? last + 1 : top;
        for (int r = blankFrom; r < blankFrom + n; ++r)
            blanks += estimateRow(rowScratch_.data(), &frame.at(r, 0), 0, cols_);
        const bool belowRegion = bottom + 1 < termRows_;
        size_t viaLines = Impossible;
        if (byLines)
            viaLines =
                cupAt(top, 0).size() + repeated(caps_.dl1, caps_.dl, n).size() +
                (belowRegion ? cupAt(bottom, 0).size() + repeated(caps_.il1, caps_.il, n).size()
                             : 0);
        size_t viaRegion = Impossible;
        if (shift < 0 ? regionUp : regionDown)
            viaRegion =
                TermCaps::format(caps_.csr, top, bottom).size() + cupAt(bottom, 0).size() +
                (shift < 0 ? repeated(caps_.ind, caps_.indn, n) : repeated(caps_.ri, caps_.rin, n))
                    .size() +
                TermCaps::format(caps_.csr, 0, termRows_ - 1).size();
        const size_t op = std::min(viaLines, viaRegion) + erasePreparationCost(outside);
        if (op + blanks >= without) return;

        prepareErase(outside);
        if (viaLines <= viaRegion) {
            // Deleting lines pulls up what is below; inserting as many again
            // below the region puts the rows under it back in place.
            if (shift < 0) {
                moveToRow(top);
                append(repeated(caps_.dl1, caps_.dl, n));
                if (belowRegion) {
                    moveToRow(bottom - n + 1);
                    append(repeated(caps_.il1, caps_.il, n));
                }
            } else {
                if (belowRegion) {
                    moveToRow(bottom - n + 1);
                    append(repeated(caps_.dl1, caps_.dl, n));
                }
                moveToRow(top);
                append(repeated(caps_.il1, caps_.il, n));
            }
            // Terminals differ on where line insertion leaves the column.
            curCol_ = -1;
        } else {
            append(TermCaps::format(caps_.csr, top, bottom));
            curRow_ = curCol_ = -1;  // setting the region homes the cursor
            if (shift < 0) {
                moveTo(bottom, 0);
                append(repeated(caps_.ind, caps_.indn, n));
            } else {
                moveTo(top, 0);
                append(repeated(caps_.ri, caps_.rin, n));
            }
            append(TermCaps::format(caps_.csr, 0, termRows_ - 1));
            curRow_ = curCol_ = -1;
        }
        const TermCell erased{U' ', erasePen()};
        auto copyRow = [&](int to, int from) {
            std::copy_n(&shownAt(from, 0), cols_, &shownAt(to, 0));
        };
        if (shift < 0) {
            for (int r = top; r <= bottom; ++r) {
                if (r + n <= bottom)
                    copyRow(r, r + n);
                else
                    std::fill_n(&shownAt(r, 0), cols_, erased);
            }
        } else {
            for (int r = bottom; r >= top; --r) {
                if (r - n >= top)
                    copyRow(r, r - n);
                else
                    std::fill_n(&shownAt(r, 0), cols_, erased);
            }
        }
        for (int r = top; r <= bottom; ++r) measure(r);
        ++counts_.rowScrolls;
    }
}

// ---- Rows moved sideways ----

namespace {

// A key of what a cell looks like (the foreground of a blank left out), for
// finding stretches of cells again.
uint64_t cellKey(const TermCell& c) {
    uint64_t k = static_cast<uint64_t>(c.glyph) << 34 |
                 static_cast<uint64_t>(static_cast<uint16_t>(c.pen.bg)) << 17;
    if (!isBlank(c) || c.pen.reverse)
        k |= static_cast<uint64_t>(static_cast<uint16_t>(c.pen.fg)) << 2 | (c.pen.bold ? 2u : 0u) |
             (c.pen.reverse ? 1u : 0u);
    return k;
}

}  // namespace

std::vector<int> FrameRenderer::shiftCandidates(const TermCell* shown, const TermCell* want,
                                                int from) const {
    // A stretch of ShiftAnchor cells of the new row, not all blank, is
    // looked for in the row as shown; each place it stands gives a
    // distance. A few stretches spread over the row are enough: the cells
    // of a row moved sideways move together.
    constexpr int ShiftAnchor = 4;
    constexpr int Anchors = 3;
    std::vector<int> found;
    const int span = cols_ - from;
    if (span < 2 * ShiftAnchor) return found;
    // The stretch keys of the row as shown, from one key per cell.
    cellKeys_.resize(static_cast<size_t>(cols_));
    for (int x = from; x < cols_; ++x) cellKeys_[static_cast<size_t>(x)] = cellKey(shown[x]);
    auto combine = [](const uint64_t* keys) {
        uint64_t h = 1469598103934665603ull;
        for (int i = 0; i < ShiftAnchor; ++i) h = (h ^ keys[i]) * 1099511628211ull;
        return h;
    };
    shiftKeys_.resize(static_cast<size_t>(cols_));
    for (int x = from; x + ShiftAnchor <= cols_; ++x)
        shiftKeys_[static_cast<size_t>(x)] = combine(&cellKeys_[static_cast<size_t>(x)]);
    const int step = std::max(1, (span - ShiftAnchor) / Anchors);
    for (int a = from; a + ShiftAnchor <= cols_; a += step) {
        bool allBlank = true;
        for (int i = 0; i < ShiftAnchor && allBlank; ++i) allBlank = isBlank(want[a + i]);
        if (allBlank) continue;
        std::array<uint64_t, ShiftAnchor> anchor{};
        for (int i = 0; i < ShiftAnchor; ++i) anchor[static_cast<size_t>(i)] = cellKey(want[a + i]);
        const uint64_t key = combine(anchor.data());
        for (int x = from; x + ShiftAnchor <= cols_; ++x) {
            const int k = a - x;
            if (k != 0 && shiftKeys_[static_cast<size_t>(x)] == key &&
                std::find(found.begin(), found.end(), k) == found.end())
                found.push_back(k);
        }
    }
    return found;
}

void FrameRenderer::shiftColumns(const Frame& frame) {
    const bool canInsert = !caps_.ich.empty() || !caps_.ich1.empty();
    const bool canDelete = !caps_.dch.empty() || !caps_.dch1.empty();
    if ((!canInsert && !canDelete) || caps_.cup.empty()) return;
    const bool outside = termCols_ > cols_;
    // Rows of a view moved sideways move alike: once a few changed rows
    // in a frame have shown no sideways move, the rest (a page of new
    // rows) are not searched.
    int searchedInVain = 0;
    bool anyShift = false;
    for (int r = 0; r < rows_; ++r) {
        const TermCell* want = &frame.at(r, 0);
        TermCell* shown = &shownAt(r, 0);
        int f = 0;
        while (f < cols_ && looksAlike(shown[f], want[f])) ++f;
        const int span = cols_ - f;
        if (span < 4) continue;
        const size_t without = estimateRow(shown, want, f, cols_);
        if (without < MinShiftSaving) continue;
        // Cells that match when the rest of the row from column f moves by
        // k (right for k > 0).
        auto matches = [&](int k) {
            int m = 0;
            for (int x = f + std::max(k, 0); x < cols_ + std::min(k, 0); ++x)
                m += looksAlike(shown[x - k], want[x]) ? 1 : 0;
            return m;
        };
        const bool plain = outside || !penKnown_ || pen_.reverse;
        // The bytes of the row moved by k and then brought up to date.
        auto costOf = [&](int k) {
            const int n = std::abs(k);
            // A count over half the width left is not trusted to blank the
            // cells it inserts (tmux 3.3a blanks only the width left minus
            // the count and leaves the rest as it was): they are written
            // afterwards.
            const TermCell erased = k > 0 && 2 * n > termCols_ - f
                                        ? TermCell{UnknownGlyph, Pen{}}
                                        : TermCell{U' ', plain ? Pen{} : erasePen()};
            rowScratch_.assign(shown, shown + cols_);
            size_t op = EstimatedMove + erasePreparationCost(outside);
            if (k > 0) {
                std::copy_backward(shown + f, shown + cols_ - n, rowScratch_.data() + cols_);
                std::fill_n(rowScratch_.data() + f, n, erased);
                op += repeated(caps_.ich1, caps_.ich, n).size();
                // What is pushed past the area's edge is erased there again.
                if (outside) op += EstimatedMove + static_cast<size_t>(n);
            } else {
                std::copy(shown + f + n, shown + cols_, rowScratch_.data() + f);
                std::fill_n(rowScratch_.data() + cols_ - n, n, outside ? TermCell{} : erased);
                op += repeated(caps_.dch1, caps_.dch, n).size();
            }
            return op + estimateRow(rowScratch_.data(), want, f, cols_);
        };
        int bestShift = 0;
        size_t bestCost = without;
        auto consider = [&](int k) {
            if (k == 0 || std::abs(k) >= span || (k > 0 ? !canInsert : !canDelete)) return;
            if (const size_t cost = costOf(k); cost < bestCost) {
                bestCost = cost;
                bestShift = k;
            }
        };
        // Rows of a view moved sideways all move alike: the last distance
        // found is tried first, and taken when it keeps the whole row.
        const int lastN = std::abs(lastShift_);
        if (lastShift_ != 0 && lastN < span && matches(lastShift_) + 2 >= span - lastN)
            consider(lastShift_);
        // Otherwise the distances at which a few stretches of the row's new
        // cells stand in what it shows now; the cheapest of them.
        // A distance is worth its cost estimate only when it keeps more than
        // the cells that match where they are.
        if (bestShift == 0 && (anyShift || searchedInVain < MaxVainShiftSearches)) {
            const int inPlace = matches(0) + MinShiftKept;
            for (int k : shiftCandidates(shown, want, f))
                if (matches(k) >= inPlace) consider(k);
            if (bestShift == 0) ++searchedInVain;
        }
        if (bestShift == 0) continue;
        anyShift = true;

        const int n = std::abs(bestShift);
        const bool insertKeepsOld = bestShift > 0 && 2 * n > termCols_ - f;
        const TermCell erased = insertKeepsOld ? TermCell{UnknownGlyph, Pen{}}
                                               : TermCell{U' ', plain ? Pen{} : erasePen()};
        prepareErase(outside);
        moveTo(r, f);
        const TermCell erasedNow{U' ', erasePen()};
        if (bestShift > 0) {
            append(repeated(caps_.ich1, caps_.ich, n));
            std::copy_backward(shown + f, shown + cols_ - n, shown + cols_);
            std::fill_n(shown + f, n, insertKeepsOld ? erased : erasedNow);
            if (outside) eraseOutside(r, std::min(n, termCols_ - cols_));
        } else {
            append(repeated(caps_.dch1, caps_.dch, n));
            std::copy(shown + f + n, shown + cols_, shown + f);
            std::fill_n(shown + cols_ - n, n, outside ? TermCell{} : erasedNow);
        }
        lastShift_ = bestShift;
        ++counts_.columnShifts;
    }
}

void FrameRenderer::eraseOutside(int row, int n) {
    // The pen is plain here (prepareErase), so erasing leaves default cells.
    moveTo(row, cols_);
    if (!caps_.ech.empty()) {
        append(cached(echCache_, caps_.ech, n));
    } else if (!caps_.el.empty()) {
        append(caps_.el);
    } else {
        append(std::string(static_cast<size_t>(n), ' '));
        advanceAfterWrite(n);
    }
}

// ---- Changed cells ----

void FrameRenderer::drawDifferences(const Frame& frame) {
    runs_.clear();
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < cols_;) {
            if (looksAlike(shownAt(r, c), frame.at(r, c))) {
                ++c;
                continue;
            }
            const int from = c;
            while (c < cols_ && !looksAlike(shownAt(r, c), frame.at(r, c))) ++c;
            runs_.push_back(Run{r, from, c});
        }
    }
    if (runs_.size() > GreedyRuns) {
        // A large redraw row by row: the runs of a row as one, whose cells
        // that already look right are passed over.
        for (size_t i = 0; i < runs_.size();) {
            size_t j = i;
            while (j + 1 < runs_.size() && runs_[j + 1].row == runs_[i].row) ++j;
            drawRun(frame, runs_[i].row, runs_[i].from, runs_[j].to);
            i = j + 1;
        }
        return;
    }
    // Each next run is the one cheapest to reach and colour from where the
    // last one ended.
    while (!runs_.empty()) {
        size_t best = Impossible;
        size_t pick = 0;
        for (size_t i = 0; i < runs_.size(); ++i) {
            Run& run = runs_[i];
            while (run.from < run.to &&
                   looksAlike(shownAt(run.row, run.from), frame.at(run.row, run.from)))
                ++run.from;
            if (run.from == run.to) continue;
            const TermCell& w = frame.at(run.row, run.from);
            const size_t cost =
                planMove(run.row, run.from).cost + penChange(w.pen, isBlank(w), false);
            if (cost < best) {
                best = cost;
                pick = i;
            }
        }
        if (best == Impossible) break;
        drawRun(frame, runs_[pick].row, runs_[pick].from, runs_[pick].to);
        runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(pick));
    }
}

size_t FrameRenderer::penCost(const Pen& from, const Pen& to) {
    const Pen saved = pen_;
    const bool known = penKnown_;
    pen_ = from;
    penKnown_ = true;
    const size_t cost = penChange(to, false, false);
    pen_ = saved;
    penKnown_ = known;
    return cost;
}

bool FrameRenderer::drawRunByPens(const Frame& frame, int row, int from, int to) {
    // The pen each changed cell is drawn with: its own, or for a blank
    // (whose foreground does not show) the pen of the character before it
    // in the run, so that it goes with that stretch.
    constexpr size_t MaxPens = 4;
    std::array<Pen, MaxPens> pens{};
    size_t count = 0;
    runPen_.assign(static_cast<size_t>(to - from), -1);
    int current = -1;
    size_t inOrder = 0;  // colour changes drawn left to right
    Pen last = pen_;
    bool lastKnown = penKnown_;
    int stretches = 0;
    for (int c = from; c < to; ++c) {
        const TermCell& w = frame.at(row, c);
        if (looksAlike(shownAt(row, c), w)) continue;
        if (isBlank(w) && !w.pen.reverse) {
            runPen_[static_cast<size_t>(c - from)] = current;
            continue;
        }
        size_t i = 0;
        while (i < count && !(pens[i] == w.pen)) ++i;
        if (i == count) {
            if (count == MaxPens) return false;
            pens[count++] = w.pen;
        }
        if (static_cast<int>(i) != current) ++stretches;
        current = static_cast<int>(i);
        runPen_[static_cast<size_t>(c - from)] = current;
        if (!lastKnown || !(last == w.pen)) inOrder += lastKnown ? penCost(last, w.pen) : 1;
        last = w.pen;
        lastKnown = true;
    }
    if (count < 2) return false;
    // Blanks before the first character go with it.
    int first = -1;
    for (int p : runPen_)
        if (p >= 0) {
            first = p;
            break;
        }
    for (int& p : runPen_)
        if (p < 0) p = first;
    // Pen by pen, in the cheaper of two orders: the pen in force first and
    // the others as they appear, or the same with the pen of the run's last
    // character moved to the end (the run then ends in the pen it would end
    // in drawn left to right). Every stretch after the first costs a cursor
    // motion.
    auto costOfOrder = [&](const std::array<size_t, MaxPens>& order) {
        size_t bytes = static_cast<size_t>(stretches - 1) * EstimatedMove;
        Pen at = pen_;
        bool atKnown = penKnown_;
        for (size_t i = 0; i < count; ++i) {
            const Pen& p = pens[order[i]];
            if (!atKnown || !(at == p)) bytes += atKnown ? penCost(at, p) : 1;
            at = p;
            atKnown = true;
        }
        return bytes;
    };
    std::array<size_t, MaxPens> order{};
    size_t n = 0;
    for (size_t i = 0; i < count; ++i)
        if (penKnown_ && pens[i] == pen_) order[n++] = i;
    for (size_t i = 0; i < count; ++i)
        if (!(penKnown_ && pens[i] == pen_)) order[n++] = i;
    std::array<size_t, MaxPens> endingLast = order;
    const size_t lastPen = static_cast<size_t>(current);
    std::stable_partition(endingLast.begin(),
                          endingLast.begin() + static_cast<std::ptrdiff_t>(count),
                          [lastPen](size_t i) { return i != lastPen; });
    size_t byPens = costOfOrder(order);
    if (const size_t c = costOfOrder(endingLast); c <= byPens) {
        byPens = c;
        order = endingLast;
    }
    if (byPens + EstimatedMove >= inOrder) return false;
    for (size_t i = 0; i < count; ++i) {
        const int pass = static_cast<int>(order[i]);
        for (int c = from; c < to;) {
            if (runPen_[static_cast<size_t>(c - from)] != pass ||
                looksAlike(shownAt(row, c), frame.at(row, c))) {
                ++c;
                continue;
            }
            moveTo(row, c);
            // Blanks next to each other go with one pass, so a stretch of
            // them may be erased whole.
            if (eraseRun(frame, row, c)) continue;
            putCell(frame, row, c);
            ++c;
        }
    }
    return true;
}

void FrameRenderer::drawRun(const Frame& frame, int row, int from, int to) {
    // A run of several colours may cost fewer colour changes drawn colour by
    // colour, the cursor jumping over the cells of the others.
    if (to - from > 2 * static_cast<int>(EstimatedMove) && drawRunByPens(frame, row, from, to))
        return;
    for (int c = from; c < to;) {
        if (looksAlike(shownAt(row, c), frame.at(row, c))) {
            ++c;
            continue;
        }
        moveTo(row, c);
        if (eraseRun(frame, row, c)) continue;
        putCell(frame, row, c);
        ++c;
    }
}

bool FrameRenderer::eraseRun(const Frame& frame, int row, int& col) {
    const TermCell& w = frame.at(row, col);
    if (!isBlank(w) || w.pen.reverse) return false;
    const int16_t bg = w.pen.bg;
    if (!caps_.backColorErase && bg != DefaultColour) return false;
    int end = col;
    int needed = 0;
    while (end < cols_) {
        const TermCell& x = frame.at(row, end);
        if (!isBlank(x) || x.pen.reverse || x.pen.bg != bg) break;
        needed += looksAlike(shownAt(row, end), x) ? 0 : 1;
        ++end;
    }
    // To the end of the line, where that stays inside the area or leaves
    // the default colours outside it.
    const bool toEnd = end == cols_ && !caps_.el.empty() &&
                       (termCols_ == cols_ || bg == DefaultColour) &&
                       caps_.el.size() < static_cast<size_t>(needed);
    const bool chars =
        !toEnd && !caps_.ech.empty() &&
        cached(echCache_, caps_.ech, end - col).size() + (end < cols_ ? EstimatedMove : 0) <
            static_cast<size_t>(needed);
    if (!toEnd && !chars) return false;
    Pen target;
    target.bg = bg;
    penChange(target, true, true);
    append(toEnd ? caps_.el : cached(echCache_, caps_.ech, end - col));
    std::fill(&shownAt(row, col), &shownAt(row, 0) + end, TermCell{U' ', erasePen()});
    col = end;  // the cursor stays where the erasing began
    return true;
}

void FrameRenderer::putCell(const Frame& frame, int row, int col) {
    const TermCell& w = frame.at(row, col);
    if (row == termRows_ - 1 && col == termCols_ - 1 && caps_.autoMargins &&
        !caps_.eatNewlineGlitch) {
        putLastCell(frame, row, col);
        return;
    }
    penChange(w.pen, isBlank(w), true);
    appendUtf8(*out_, w.glyph);
    shownAt(row, col) = TermCell{w.glyph, pen_};
    advanceAfterWrite(1);
}

void FrameRenderer::putLastCell(const Frame& frame, int row, int col) {
    // On a terminal that wraps as soon as its last column is written, the
    // bottom right cell would scroll the screen. It is written with the
    // margins off; or it is written one cell to the left and the cell
    // before it inserted in front, which pushes it into place; or, where
    // the terminal can do neither, left as it is.
    const TermCell& w = frame.at(row, col);
    if (!caps_.rmam.empty() && !caps_.smam.empty()) {
        penChange(w.pen, isBlank(w), true);
        append(caps_.rmam);
        appendUtf8(*out_, w.glyph);
        append(caps_.smam);
        shownAt(row, col) = TermCell{w.glyph, pen_};
        curCol_ = -1;
        return;
    }
    if (col == 0 || (caps_.ich1.empty() && caps_.ich.empty())) {
        shownAt(row, col) = w;
        return;
    }
    const TermCell& before = frame.at(row, col - 1);
    moveTo(row, col - 1);
    penChange(w.pen, isBlank(w), true);
    appendUtf8(*out_, w.glyph);
    const TermCell last{w.glyph, pen_};
    curCol_ = col;  // written one column early: no wrap
    moveTo(row, col - 1);
    prepareErase(false);
    append(repeated(caps_.ich1, caps_.ich, 1));
    shownAt(row, col) = last;
    penChange(before.pen, isBlank(before), true);
    appendUtf8(*out_, before.glyph);
    shownAt(row, col - 1) = TermCell{before.glyph, pen_};
    curCol_ = col;
}

void FrameRenderer::advanceAfterWrite(int n) {
    curCol_ += n;
    if (curCol_ < termCols_) return;
    if (!caps_.autoMargins) {
        // Without automatic margins the cursor stays in the last column.
        curCol_ = termCols_ - 1;
    } else if (!caps_.eatNewlineGlitch) {
        // It has wrapped to the start of the next row (the bottom right
        // cell, which would scroll, is never written this way).
        ++curRow_;
        curCol_ = 0;
    } else {
        // It waits to wrap; where it stands then differs between terminals.
        curCol_ = -1;
    }
}

void FrameRenderer::placeCursor(const Frame& frame) {
    if (frame.cursorVisible) {
        moveTo(frame.cursorRow, frame.cursorCol);
        if (cursorVisible_ != 1) {
            append(caps_.cnorm);
            cursorVisible_ = 1;
        }
    }
    // DECSCUSR: 2 steady block, 4 steady underline (written directly, since
    // many terminfo entries lack it).
    const int shape = frame.blockCursor ? 2 : 4;
    if (shape != cursorShape_) {
        append("\x1b[" + std::to_string(shape) + " q");
        cursorShape_ = shape;
    }
}

}  // namespace kestra
