// Drawing laid-out pages into a PDF with cairo: characters in DejaVu Sans
// Mono stretched to their cells (so every pitch keeps its columns), bold,
// italic, double-strike, underline, double width and height, super- and
// subscript; box, block and shade characters as shapes on their cells.
#pragma once

#include <array>
#include <cstdint>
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

// The preview cannot be made: the font is missing, the PDF cannot be
// written.
struct PreviewError : std::runtime_error {
    explicit PreviewError(const std::string& what, std::string shortReason = {})
        : std::runtime_error(what), reason(shortReason.empty() ? what : std::move(shortReason)) {}
    // The cause alone, without file names ("Permission denied").
    std::string reason;
};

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

// A PDF made page by page: each page is drawn as it is added and only the
// PDF's bytes are kept, so a document of many pages (a batch of forms) never
// holds more than one laid-out page.
class PdfWriter {
  public:
    explicit PdfWriter(const PreviewFonts& fonts);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    void addPage(const PrintedPage& page);
    size_t pages() const { return pages_; }
    // The PDF (one blank sheet of `blankPaper` when no page was added,
    // since a PDF needs a page). Throws PreviewError. Nothing can be added
    // afterwards.
    std::vector<uint8_t> finish(PaperSize blankPaper = LetterPaper);

  private:
    const PreviewFonts& fonts_;
    std::vector<uint8_t> out_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    size_t pages_ = 0;
};

// The PDF of `pages` (a job without pages gives one blank sheet of
// `blankPaper`, since a PDF needs a page).
std::vector<uint8_t> renderPdf(const std::vector<PrintedPage>& pages, const PreviewFonts& fonts,
                               PaperSize blankPaper = LetterPaper);

}  // namespace kestra
