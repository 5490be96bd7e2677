// Drawing laid-out pages into a PDF with cairo: characters in DejaVu Sans
// Mono stretched to their cells (so every pitch keeps its columns), bold,
// italic, double-strike, underline, double width and height, super- and
// subscript; box, block and shade characters as shapes on their cells.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "models/preview/printed_page.h"

typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace kestra {

inline constexpr const char* PreviewFontFamily = "DejaVu Sans Mono";

// The two faces the preview prints with, found through fontconfig. Italic
// is the face slanted, as the printers slant their characters.
class PreviewFonts {
  public:
    // Throws PreviewError naming the family and its Debian package when
    // fontconfig has no regular face of it. A missing bold face is made
    // up by overstriking.
    static std::shared_ptr<const PreviewFonts> load();
    ~PreviewFonts();
    PreviewFonts(const PreviewFonts&) = delete;
    PreviewFonts& operator=(const PreviewFonts&) = delete;

    struct Face {
        cairo_font_face_t* face = nullptr;
        std::array<unsigned long, 256> glyphs{};  // glyph index of each code page 437 code
        double advance = 0.6;                     // advance width per em
    };
    const Face& regular() const { return regular_; }
    const Face& bold() const { return bold_.face != nullptr ? bold_ : regular_; }
    bool hasBold() const { return bold_.face != nullptr; }

  private:
    PreviewFonts() = default;
    Face regular_;
    Face bold_;
};

class PartFile;

// A PDF made page by page: each page is drawn as it is added and only the
// PDF's bytes are kept (in memory, or written to the file as they come),
// so a document of many pages (a batch of forms, a long job) never holds
// more than one laid-out page.
class PdfWriter {
  public:
    // Into memory: finish() returns the PDF.
    explicit PdfWriter(const PreviewFonts& fonts);
    // Into the file `path`, through a temporary file beside it (part_file.h)
    // that finish() puts in place; the file stays as it was until then, and
    // when the writer is dropped unfinished. Throws PreviewError when the
    // temporary file cannot be made.
    PdfWriter(const PreviewFonts& fonts, const std::string& path);
    // Into `sink`, which takes the PDF's bytes as they come and returns
    // false (errno set) when it cannot.
    using ByteSink = std::function<bool(const uint8_t* data, size_t size)>;
    PdfWriter(const PreviewFonts& fonts, ByteSink sink);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // Throws PreviewError once the PDF cannot be made or written (so a
    // full disk stops a long job at its first page that fails).
    void addPage(const PrintedPage& page);
    size_t pages() const { return pages_; }
    // The PDF (one blank sheet of `blankPaper` when no page was added,
    // since a PDF needs a page); for a file, nothing: the file is in place.
    // Throws PreviewError. Nothing can be added afterwards.
    std::vector<uint8_t> finish(PaperSize blankPaper = LetterPaper);

  private:
    void startSink();
    void open();
    void check();
    const PreviewFonts& fonts_;
    std::vector<uint8_t> out_;
    std::unique_ptr<PartFile> file_;
    ByteSink sink_;
    int writeError_ = 0;  // errno of the first write that failed
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    size_t pages_ = 0;
};

// The PDF of `pages` (a job without pages gives one blank sheet of
// `blankPaper`, since a PDF needs a page).
std::vector<uint8_t> renderPdf(const std::vector<PrintedPage>& pages, const PreviewFonts& fonts,
                               PaperSize blankPaper = LetterPaper);

}  // namespace kestra
