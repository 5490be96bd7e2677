// Reading PDFs back with poppler's tools (poppler-utils), for checks of
// printed output:
// the text as pdftotext lays it out, the page count and sizes pdfinfo
// reports, and a page rasterised by pdftoppm as grey pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestra::test {

// `pdftotext -layout` of the whole document (pages end with a form feed).
std::string pdfText(const std::vector<uint8_t>& pdf);

// The words pdftotext finds, with their boxes in points from the page's
// top left corner (`pdftotext -bbox`).
struct PdfWord {
    int page = 0;  // 1-based
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;  // UTF-8
};
std::vector<PdfWord> pdfWords(const std::vector<uint8_t>& pdf);

// A word on a grid of character cells: its row and the column its first
// character starts in (both from 0).
struct GridWord {
    int row = 0;
    int column = 0;
    std::string text;  // UTF-8
};
// The words as lines of text: a line for each row down to the last one with
// a word, the words of a row from left to right whatever order they come in,
// each starting at its column (after a blank if the line has already run
// past it).
std::vector<std::string> textGrid(std::vector<GridWord> words);

// The text of one page on a grid of cells `columnPt` wide and `rowPt` high
// whose first cell has its top left corner at (leftPt, topPt): each word in
// the row the middle of its box falls in and the column its left edge is
// nearest to. Where pdftotext -layout guesses columns and blank lines from
// the spacing of the text, this reads them from the positions.
std::vector<std::string> pdfTextGrid(const std::vector<uint8_t>& pdf, int page, double columnPt,
                                     double rowPt, double leftPt, double topPt);

struct PdfPage {
    double widthPt = 0;
    double heightPt = 0;
};
// The pages and their sizes as pdfinfo reports them; empty when the PDF
// cannot be read.
std::vector<PdfPage> pdfPages(const std::vector<uint8_t>& pdf);

// A page in 8-bit grey, 0 black to 255 white.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    uint8_t at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    bool dark(int x, int y) const { return at(x, y) < 128; }
};
// Page `page` (1-based) at `dpi`; an empty image when it fails.
GreyImage rasterPage(const std::vector<uint8_t>& pdf, int page, int dpi);

}  // namespace kestra::test
