// Box characters drawn from their arms. Each of the four sides has no arm,
// a single one or a double one (the table of the forty characters 179 to
// 218). A single arm is one stroke from the cell's edge to its centre; a
// double arm two strokes either side of the centre line. Where double arms
// cross both ways (╔ ╬ ╦ ...) the strokes stop at a small square around the
// centre whose sides are drawn where no arm leaves, which makes the inner
// and outer corners. Where single meets double the single stroke runs
// through to the far double stroke (╒ ╓ ╖) or stops at the near one when
// the double line runs straight on (╟ ╤ ╧).
#include "models/preview/cell_geometry.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace kestra {

namespace {

enum class Arm : uint8_t { None, Single, Double };

struct Arms {
    Arm up, down, left, right;
};

constexpr uint8_t FirstBox = 179;
constexpr uint8_t LastBox = 218;

// Up, down, left, right for 179 to 218: '-' none, 'S' single, 'D' double.
constexpr std::array<const char*, LastBox - FirstBox + 1> ArmTable = {
    "SS--", "SSS-", "SSD-", "DDS-", "-DS-", "-SD-", "DDD-", "DD--", "-DD-", "D-D-",  // 179-188
    "D-S-", "S-D-", "-SS-", "S--S", "S-SS", "-SSS", "SS-S", "--SS", "SSSS", "SS-D",  // 189-198
    "DD-S", "D--D", "-D-D", "D-DD", "-DDD", "DD-D", "--DD", "DDDD", "S-DD", "D-SS",  // 199-208
    "-SDD", "-DSS", "D--S", "S--D", "-S-D", "-D-S", "DDSS", "SSDD", "S-S-", "-S-S",  // 209-218
};

constexpr uint8_t LightShade = 176, MediumShade = 177, DarkShade = 178;
constexpr uint8_t FullBlock = 219, LowerHalf = 220, LeftHalf = 221, RightHalf = 222,
                  UpperHalf = 223;

Arm arm(char c) {
    return c == 'S' ? Arm::Single : c == 'D' ? Arm::Double : Arm::None;
}

Arms armsOf(uint8_t code) {
    const char* a = ArmTable[code - FirstBox];
    return {arm(a[0]), arm(a[1]), arm(a[2]), arm(a[3])};
}

class Strokes {
  public:
    Strokes(const Rect& cell, int32_t lineSpacing, std::vector<InkRect>& out)
        : c_(cell), out_(out) {
        cx_ = (cell.x0 + cell.x1) / 2;
        cy_ = (cell.y0 + cell.y1) / 2;
        const int32_t room = std::min(cell.x1 - cell.x0, cell.y1 - cell.y0) / 2 - half_;
        gap_ = std::max(std::min(lineSpacing / 10, room), LineThickness);
    }

    void draw(const Arms& a) {
        const bool doubleAcross = a.left == Arm::Double || a.right == Arm::Double;
        const bool doubleDown = a.up == Arm::Double || a.down == Arm::Double;
        if (doubleAcross && doubleDown) {
            drawDoubleJunction(a);
        } else {
            drawAxis(true, a.left, a.right, a.up, a.down);
            drawAxis(false, a.up, a.down, a.left, a.right);
        }
    }

  private:
    void across(int32_t xa, int32_t xb, int32_t y) {
        if (xa < xb) out_.push_back({{xa, y - half_, xb, y + half_}, Ink::Black});
    }
    void down(int32_t ya, int32_t yb, int32_t x) {
        if (ya < yb) out_.push_back({{x - half_, ya, x + half_, yb}, Ink::Black});
    }

    // Where a single arm ends when double strokes cross its way: at the near
    // one when the double line runs straight on, else at the far one.
    // (measured from the centre toward the far side).
    int32_t singleReach(bool straightDouble) const {
        return (straightDouble ? -gap_ : gap_) + half_;
    }

    // The arms along one axis (left and right, or up and down), given the
    // arms across it.
    void drawAxis(bool horizontal, Arm first, Arm second, Arm crossFirst, Arm crossSecond) {
        const int32_t low = horizontal ? c_.x0 : c_.y0;
        const int32_t high = horizontal ? c_.x1 : c_.y1;
        const int32_t mid = horizontal ? cx_ : cy_;
        const int32_t line = horizontal ? cy_ : cx_;
        auto stroke = [&](int32_t from, int32_t to, int32_t at) {
            if (horizontal) {
                across(from, to, at);
            } else {
                down(from, to, at);
            }
        };
        const bool crossDouble = crossFirst == Arm::Double || crossSecond == Arm::Double;
        const bool straightDouble = crossFirst == Arm::Double && crossSecond == Arm::Double;
        // A single arm runs on into a single arm opposite; otherwise it stops
        // at the centre, or at a double stroke across its way.
        auto reach = [&](Arm opposite) {
            if (opposite == Arm::Single || !crossDouble) return half_;
            return singleReach(straightDouble);
        };
        if (first == Arm::Single) stroke(low, mid + reach(second), line);
        if (second == Arm::Single) stroke(mid - reach(first), high, line);
        for (int32_t at : {line - gap_, line + gap_}) {
            if (first == Arm::Double) stroke(low, mid + half_, at);
            if (second == Arm::Double) stroke(mid - half_, high, at);
        }
    }

    void drawDoubleJunction(const Arms& a) {
        const int32_t inL = cx_ - gap_, inR = cx_ + gap_, inT = cy_ - gap_, inB = cy_ + gap_;
        if (a.left != Arm::None) {
            across(c_.x0, inL + half_, inT);
            across(c_.x0, inL + half_, inB);
        }
        if (a.right != Arm::None) {
            across(inR - half_, c_.x1, inT);
            across(inR - half_, c_.x1, inB);
        }
        if (a.up != Arm::None) {
            down(c_.y0, inT + half_, inL);
            down(c_.y0, inT + half_, inR);
        }
        if (a.down != Arm::None) {
            down(inB - half_, c_.y1, inL);
            down(inB - half_, c_.y1, inR);
        }
        // The square's sides close the corners where no arm leaves.
        if (a.up == Arm::None) across(inL - half_, inR + half_, inT);
        if (a.down == Arm::None) across(inL - half_, inR + half_, inB);
        if (a.left == Arm::None) down(inT - half_, inB + half_, inL);
        if (a.right == Arm::None) down(inT - half_, inB + half_, inR);
    }

    Rect c_;
    std::vector<InkRect>& out_;
    int32_t cx_ = 0, cy_ = 0;
    int32_t half_ = LineThickness / 2;
    int32_t gap_ = 0;
};

void mergeRuns(std::vector<InkRect>& shapes, bool downward) {
    // Along the run: y for downward runs, x for runs to the right; across:
    // the other pair, which must match exactly.
    auto key = [downward](const InkRect& s) {
        return downward ? std::tuple(s.ink, s.rect.x0, s.rect.x1, s.rect.y0)
                        : std::tuple(s.ink, s.rect.y0, s.rect.y1, s.rect.x0);
    };
    std::sort(shapes.begin(), shapes.end(),
              [&](const InkRect& a, const InkRect& b) { return key(a) < key(b); });
    std::vector<InkRect> merged;
    for (const InkRect& s : shapes) {
        if (!merged.empty()) {
            InkRect& last = merged.back();
            const bool sameLane =
                last.ink == s.ink &&
                (downward ? last.rect.x0 == s.rect.x0 && last.rect.x1 == s.rect.x1
                          : last.rect.y0 == s.rect.y0 && last.rect.y1 == s.rect.y1);
            if (sameLane && downward && s.rect.y0 <= last.rect.y1) {
                last.rect.y1 = std::max(last.rect.y1, s.rect.y1);
                continue;
            }
            if (sameLane && !downward && s.rect.x0 <= last.rect.x1) {
                last.rect.x1 = std::max(last.rect.x1, s.rect.x1);
                continue;
            }
        }
        merged.push_back(s);
    }
    shapes = std::move(merged);
}

}  // namespace

bool isCellGraphic(uint8_t code) {
    return code >= LightShade && code <= UpperHalf;
}

void appendCellGraphic(uint8_t code, const Rect& cell, int32_t lineSpacing,
                       std::vector<InkRect>& out) {
    const int32_t cx = (cell.x0 + cell.x1) / 2;
    const int32_t cy = (cell.y0 + cell.y1) / 2;
    switch (code) {
        case LightShade:
            out.push_back({cell, Ink::Shade25});
            return;
        case MediumShade:
            out.push_back({cell, Ink::Shade50});
            return;
        case DarkShade:
            out.push_back({cell, Ink::Shade75});
            return;
        case FullBlock:
            out.push_back({cell, Ink::Black});
            return;
        case LowerHalf:
            out.push_back({{cell.x0, cy, cell.x1, cell.y1}, Ink::Black});
            return;
        case LeftHalf:
            out.push_back({{cell.x0, cell.y0, cx, cell.y1}, Ink::Black});
            return;
        case RightHalf:
            out.push_back({{cx, cell.y0, cell.x1, cell.y1}, Ink::Black});
            return;
        case UpperHalf:
            out.push_back({{cell.x0, cell.y0, cell.x1, cy}, Ink::Black});
            return;
        default:
            break;
    }
    if (code >= FirstBox && code <= LastBox) Strokes(cell, lineSpacing, out).draw(armsOf(code));
}

void mergeShapes(std::vector<InkRect>& shapes) {
    mergeRuns(shapes, true);
    mergeRuns(shapes, false);
}

}  // namespace kestra
