/*
 * Reads a PDF by writing its bytes to a scratch directory, running a poppler tool on it through
 * the shell and parsing the file the tool leaves there. The Scratch object must live until that
 * file has been read, because its destructor deletes the directory. Only pdfPages looks at the
 * tool's exit status; the other readers notice a failure by output that is empty or does not
 * parse. pdfTextGrid builds on pdfWords, turns boxes in points into cells and lets textGrid set
 * the lines.
 */
#include "models/preview/tests/support/pdf_tools.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace kestra::test {

namespace {

namespace fs = std::filesystem;

// A scratch directory holding the PDF for one tool run.
class Scratch {
  public:
    explicit Scratch(const std::vector<uint8_t>& pdf) {
        static std::atomic<int> counter{0};
        // The process id keeps test programs running side by side apart, the counter keeps calls
        // within one program apart.
        dir_ = fs::temp_directory_path() /
               ("kestra-pdf-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        fs::create_directories(dir_);
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before a tool opens it.
        std::ofstream(file("in.pdf"), std::ios::binary)
            .write(reinterpret_cast<const char*>(pdf.data()),
                   static_cast<std::streamsize>(pdf.size()));
    }
    ~Scratch() {
        std::error_code ec;
        // With the error code a failed removal is ignored instead of throwing out of the
        // destructor.
        fs::remove_all(dir_, ec);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

  private:
    fs::path dir_;
};

std::string quote(const std::string& s) {
    std::string q = "'";
    // A single quote cannot be escaped inside single quotes, so the text is closed, an escaped
    // quote added and the text opened again: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a poppler tool through the shell, its error output discarded; its
// exit status.
int run(const std::string& command) {
    const int status = std::system((command + " 2>/dev/null").c_str());
    // std::system returns a wait status, not the exit code itself; -1 stands for a command that
    // did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(const std::string& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::string pdfText(const std::vector<uint8_t>& pdf) {
    Scratch s(pdf);
    run("pdftotext -layout " + quote(s.file("in.pdf")) + " " + quote(s.file("out.txt")));
    return readAll(s.file("out.txt"));
}

std::vector<PdfWord> pdfWords(const std::vector<uint8_t>& pdf) {
    Scratch s(pdf);
    run("pdftotext -bbox " + quote(s.file("in.pdf")) + " " + quote(s.file("out.html")));
    const std::string html = readAll(s.file("out.html"));
    std::vector<PdfWord> words;
    int page = 0;
    for (size_t pos = 0; pos < html.size();) {
        const size_t tag = html.find('<', pos);
        if (tag == std::string::npos) break;
        // Words carry no page number of their own, so the page tags passed so far are counted.
        if (html.compare(tag, 6, "<page ") == 0) ++page;
        if (html.compare(tag, 6, "<word ") != 0) {
            pos = tag + 1;
            continue;
        }
        PdfWord w;
        w.page = page;
        const size_t close = html.find('>', tag);
        // If close is npos, this search gives npos too; both are tested before they are used. A
        // broken word ends the scan and keeps the words found before it.
        const size_t end = html.find("</word>", close);
        if (close == std::string::npos || end == std::string::npos ||
            std::sscanf(html.c_str() + tag,
                        "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.xMin,
                        &w.yMin, &w.xMax, &w.yMax) != 4) {
            break;
        }
        // The few entities pdftotext writes.
        const std::string raw = html.substr(close + 1, end - close - 1);
        // One pass over the raw text, so a decoded & is not read again: &amp;lt; gives &lt; and
        // not a bare <. The index moves to the entity's last character and the loop steps past it.
        for (size_t i = 0; i < raw.size(); ++i) {
            static const std::pair<const char*, char> Entities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool replaced = false;
            for (const auto& [entity, ch] : Entities) {
                if (raw.compare(i, std::strlen(entity), entity) == 0) {
                    w.text += ch;
                    i += std::strlen(entity) - 1;
                    replaced = true;
                    break;
                }
            }
            if (!replaced) w.text += raw[i];
        }
        words.push_back(w);
        pos = end;
    }
    return words;
}

std::vector<std::string> textGrid(std::vector<GridWord> words) {
    // pdftotext gives its reading order, which takes the words of one row for
    // separate text columns when the gaps between them are wide.
    std::stable_sort(words.begin(), words.end(), [](const GridWord& a, const GridWord& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    std::vector<std::string> rows;
    for (const GridWord& w : words) {
        // Words above or left of the grid are dropped; a negative index would turn into a huge
        // size_t below.
        if (w.row < 0 || w.column < 0) continue;
        if (rows.size() <= static_cast<size_t>(w.row)) rows.resize(static_cast<size_t>(w.row) + 1);
        std::string& line = rows[static_cast<size_t>(w.row)];
        // Columns count characters, not the bytes of their UTF-8.
        size_t chars = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx and are left out, so a two-byte letter
        // counts once.
        for (unsigned char c : line) chars += (c & 0xC0) != 0x80;
        const auto column = static_cast<size_t>(w.column);
        // With "ab" in the line, a word for column 5 gets three blanks before it. With "abcdef"
        // there, the same word gets one blank and starts at 7. When the line ends exactly at the
        // column, the word follows directly.
        if (chars < column) {
            line.append(column - chars, ' ');
        } else if (chars > column) {
            line += ' ';
        }
        line += w.text;
    }
    return rows;
}

std::vector<std::string> pdfTextGrid(const std::vector<uint8_t>& pdf, int page, double columnPt,
                                     double rowPt, double leftPt, double topPt) {
    std::vector<GridWord> grid;
    for (const PdfWord& w : pdfWords(pdf)) {
        if (w.page != page) continue;
        // floor, not a cast, because a cast would pull a word slightly above the grid from -0.4 to
        // row 0. For the column, with leftPt 18 and columnPt 7.2, a left edge at 39.5 gives 2.99 +
        // 0.5, so column 3.
        grid.push_back({static_cast<int>(std::floor(((w.yMin + w.yMax) / 2 - topPt) / rowPt)),
                        static_cast<int>(std::floor((w.xMin - leftPt) / columnPt + 0.5)), w.text});
    }
    return textGrid(grid);
}

std::vector<PdfPage> pdfPages(const std::vector<uint8_t>& pdf) {
    Scratch s(pdf);
    // One "Page N size: W x H pts" line a page.
    std::vector<PdfPage> pages;
    // Given a page range, pdfinfo prints a size line for each page in it; the high last page
    // covers any usual document.
    if (run("pdfinfo -f 1 -l 100000 " + quote(s.file("in.pdf")) + " > " +
            quote(s.file("info.txt"))) != 0) {
        return pages;
    }
    const std::string info = readAll(s.file("info.txt"));
    std::istringstream lines(info);
    std::string line;
    while (std::getline(lines, line)) {
        PdfPage p;
        // The "Pages:" line also begins with "Page", but has no "size:".
        if (line.rfind("Page", 0) == 0 && line.find("size:") != std::string::npos &&
            std::sscanf(line.c_str() + line.find("size:") + 5, " %lf x %lf", &p.widthPt,
                        &p.heightPt) == 2) {
            pages.push_back(p);
        }
    }
    return pages;
}

GreyImage rasterPage(const std::vector<uint8_t>& pdf, int page, int dpi) {
    Scratch s(pdf);
    const std::string n = std::to_string(page);
    // With -singlefile the output is named page.pgm, without a page number that would have to be
    // guessed.
    run("pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " -f " + n + " -l " + n + " " +
        quote(s.file("in.pdf")) + " " + quote(s.file("page")));
    // A binary PGM: "P5", width, height, maximum, one blank, the pixels.
    std::istringstream in(readAll(s.file("page.pgm")));
    GreyImage image;
    std::string magic;
    int maximum = 0;
    // A maximum of 255 means one byte a pixel, which the size computed below relies on.
    if (!(in >> magic >> image.width >> image.height >> maximum) || magic != "P5" ||
        maximum != 255) {
        return {};
    }
    // Takes exactly one blank after the maximum. Skipping more could swallow pixels whose value
    // happens to be that of a blank.
    in.get();
    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    in.read(reinterpret_cast<char*>(image.pixels.data()),
            static_cast<std::streamsize>(image.pixels.size()));
    // A short file is refused, so an image that is returned has a pixel for every position at()
    // can be asked for within its width and height.
    if (in.gcount() != static_cast<std::streamsize>(image.pixels.size())) return {};
    return image;
}

}  // namespace kestra::test
