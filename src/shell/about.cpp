// The About screen: the product name in block letters inside a framed
// panel, built on the hidden page 1 and then shown at once.
#include "shell/about.h"

#include <vector>

namespace kestra {

// Cell offsets within a page: 160 * (row - 1) + 2 * (column - 1). A value of
// 9 or more is a stroke element, the cell there and the one right of it; a
// smaller value n is a run of n cells starting at the offset that follows.
const std::vector<int> LogoLetterList = {
    828,  840,  8,    846,  7,    866,  8,    882,  7,    900,  4,    922,  988,  998,
    1006, 1024, 1048, 1060, 1072, 1080, 1088, 1148, 1156, 1166, 1184, 1208, 1220, 1232,
    1238, 1250, 4,    1308, 6,    1326, 6,    1346, 1368, 7,    1380, 1398, 1410, 1468,
    1476, 1486, 1516, 1528, 1540, 1548, 8,    1558, 1628, 1638, 1646, 1676, 1688, 1700,
    1710, 1718, 1730, 1788, 1800, 8,    1806, 7,    1824, 1848, 1860, 1872, 1878, 1890,
};

// The same encoding, except that a value of 9 or more marks one cell: the
// drop shadow below and to the left of the letters.
const std::vector<int> LogoShadowList = {
    986,  1004, 5,    1010, 5,    1028, 4,    1040, 2,    1052, 1058, 4,    1064, 2,
    1084, 1146, 1164, 1182, 1206, 1218, 1230, 2,    1246, 1306, 1316, 1324, 2,    1342,
    1366, 1378, 1396, 1408, 1466, 1472, 1484, 3,    1490, 6,    1504, 1526, 1538, 2,
    1544, 1556, 1626, 2,    1634, 1644, 1674, 1686, 1698, 2,    1706, 1716, 4,    1722,
    1786, 2,    1796, 1804, 1846, 1858, 2,    1868, 1876, 1888, 2,    1946, 2,    1958,
    8,    1964, 7,    1982, 2,    2006, 2,    2018, 2,    2030, 2,    2036, 2,    2048,
};

std::vector<int> decodeLogoList(const std::vector<int>& list, bool strokes) {
    std::vector<int> cells;
    for (size_t i = 0; i < list.size(); ++i) {
        int v = list[i];
        if (v >= 9) {
            cells.push_back(v);
            if (strokes) cells.push_back(v + 2);
        } else if (i + 1 < list.size()) {
            int start = list[++i];
            for (int k = 0; k < v; ++k) cells.push_back(start + 2 * k);
        }
    }
    return cells;
}

Task<void> showAbout(Screen& s) {
    s.setPages(1, 0);
    s.clearPage();
    const int page = 1;
    auto mark = [&](int offset, uint8_t ch, uint8_t attr) {
        s.putCell(page, offset / 160 + 1, (offset % 160) / 2 + 1, ch, attr);
    };
    for (int r = 2; r <= 18; ++r)
        for (int c = 12; c <= 69; ++c)
            s.putCell(page, r, c, 176, attributeFor(Colour::Blue, Colour::Black));
    for (int offset : decodeLogoList(LogoLetterList, true))
        mark(offset, 176, attributeFor(Colour::Green, Colour::Blue));
    for (int offset : decodeLogoList(LogoShadowList, false))
        mark(offset, ' ', attributeFor(Colour::Green, Colour::Black));

    const uint8_t frame = attributeFor(Colour::Cyan, Colour::Black);
    s.putCell(page, 1, 11, 201, frame);
    s.putCell(page, 1, 70, 187, frame);
    s.putCell(page, 19, 11, 200, frame);
    s.putCell(page, 19, 70, 188, frame);
    for (int c = 12; c <= 69; ++c) {
        s.putCell(page, 1, c, 205, frame);
        s.putCell(page, 19, c, 205, frame);
    }
    for (int r = 2; r <= 18; ++r) {
        s.putCell(page, r, 11, 186, frame);
        s.putCell(page, r, 70, 186, frame);
    }
    s.writeAt(21, 35, "Version 1.0", Colour::Green, Colour::Black);
    s.writeAt(25, 48, "Any Other Key to Continue", Colour::LightBlue, Colour::Black);

    s.setCursorVisible(false);
    s.setPages(0);
    s.clearPage();
    s.setPages(1, 1);
    co_await s.nextKey();
}

}  // namespace kestra
