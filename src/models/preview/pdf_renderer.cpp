// The PDF renderer. Page coordinates are the preview's units; cairo's PDF
// surface works in points (72 to the inch).
#include "models/preview/pdf_renderer.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cerrno>
#include <cstring>
#include <memory>

#include "models/preview/cell_geometry.h"
#include "models/preview/interpreter.h"
#include "models/preview/part_file.h"
#include "platform/terminal/cp437.h"

namespace kestra {

namespace {

// Positions stay whole units until they reach cairo; pt() turns them into fractional points.
constexpr double PointsPerUnit = 1.0 / UnitsPerPoint;
// The slant of italics, as x shift per em of height.
constexpr double ItalicSlant = 0.2;
// Super- and subscripts: a smaller, narrower glyph above or below the
// baseline.
constexpr double ScriptHeight = 0.6;
constexpr double ScriptWidth = 0.75;
// Rise and drop are fractions of the full em, not of the reduced height: at a 12 point em a
// superscript sits 4.32 points above the baseline, a subscript 1.68 below.
constexpr double SuperscriptRise = 0.36;
constexpr double SubscriptDrop = 0.14;
// The second pass of double-strike printing, 1/216 inch lower.
constexpr int32_t DoubleStrikeOffset = inches(1, 216);
// Without a bold face, bold is printed twice, 1/240 inch apart.
constexpr int32_t FakeBoldOffset = inches(1, 240);
// The underline: a stroke below the baseline.
constexpr int32_t UnderlineDrop = 450;
constexpr int32_t UnderlineThickness = LineThickness;
// Metrics are read at this size and divided by it again, so that rounding to whole units costs
// next to nothing: 602 becomes 0.602 em.
constexpr int SampleSize = 1000;

double pt(int32_t units) {
    return units * PointsPerUnit;
}

// A font file opened by a FreeType library of its own. cairo shares one
// face (and each of its sizes, with its lock) among every face made from
// the same fontconfig match; a face made from a FreeType face of its own
// shares nothing, so that pages drawn on several threads, each with its
// own fonts, do not wait for one another.
struct OwnFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Has the signature of cairo's destroy callback and owns `data`. The face goes before the library,
// because FT_Done_FreeType frees every face still open in it.
void closeOwnFace(void* data) {
    auto* own = static_cast<OwnFace*>(data);
    if (own->face != nullptr) FT_Done_Face(own->face);
    if (own->library != nullptr) FT_Done_FreeType(own->library);
    delete own;
}

// The key of the FreeType face a cairo face holds (cairo drops the face,
// with the data under this key, once nothing of it is in use).
const cairo_user_data_key_t OwnFaceKey{};

// Returns a face the caller must destroy, or null. Until cairo has accepted the FreeType face as
// user data, the failure paths here must close it; afterwards cairo calls closeOwnFace() when the
// last reference is gone.
cairo_font_face_t* faceOfFile(const char* file, int index) {
    auto own = std::make_unique<OwnFace>();
    if (FT_Init_FreeType(&own->library) != 0) {
        own->library = nullptr;
        return nullptr;
    }
    if (FT_New_Face(own->library, file, index, &own->face) != 0) {
        own->face = nullptr;
        // The unique_ptr alone would delete just the struct and leave the library open.
        closeOwnFace(own.release());
        return nullptr;
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(own->face, 0);
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS ||
        cairo_font_face_set_user_data(face, &OwnFaceKey, own.get(), closeOwnFace) !=
            CAIRO_STATUS_SUCCESS) {
        // cairo's face points at the FreeType face, so it has to go first.
        cairo_font_face_destroy(face);
        closeOwnFace(own.release());
        return nullptr;
    }
    own.release();
    return face;
}

// Returns null when no face fits, which load() treats as an error for the regular face and as a
// cue to overstrike for the bold one. A non-null face is the caller's to destroy.
cairo_font_face_t* matchFace(bool bold) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(PreviewFontFamily));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) return nullptr;

    // fontconfig offers its nearest font whatever the family: take only
    // the family asked for, and for bold only a bold face.
    bool family = false;
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(PreviewFontFamily)) == 0) {
            family = true;
        }
    }
    int weight = 0;
    const bool weightFits =
        !bold || (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) == FcResultMatch &&
                  weight >= FC_WEIGHT_BOLD);
    // The strings belong to `match`; the file has to be opened before the pattern is destroyed.
    FcChar8* file = nullptr;
    int index = 0;
    cairo_font_face_t* face = nullptr;
    if (family && weightFits && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        face = faceOfFile(reinterpret_cast<const char*>(file), index);
    }
    FcPatternDestroy(match);
    return face;
}

// The glyph of every code page 437 code, and the advance, looked up once.
bool describeFace(PreviewFonts::Face& f) {
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, SampleSize, SampleSize);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(f.face, &size, &identity, options);
    cairo_font_options_destroy(options);
    bool ok = cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS;
    // A code that yields no glyph keeps index 0, the font's missing-glyph entry, and does not fail
    // the face.
    for (int code = 0; ok && code < 256; ++code) {
        std::string utf8;
        appendUtf8(utf8, cp437ToUnicode(static_cast<uint8_t>(code)));
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(scaled, 0, 0, utf8.data(),
                                             static_cast<int>(utf8.size()), &glyphs, &count,
                                             nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
            count >= 1) {
            f.glyphs[code] = glyphs[0].index;
        }
        cairo_glyph_free(glyphs);
    }
    if (ok) {
        // The font is monospaced, so one letter stands for all; a zero advance leaves the default
        // 0.6 in place, since addGlyph() divides by it.
        cairo_glyph_t m{f.glyphs['M'], 0, 0};
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(scaled, &m, 1, &extents);
        if (extents.x_advance > 0) f.advance = extents.x_advance / SampleSize;
    }
    cairo_scaled_font_destroy(scaled);
    return ok;
}

// The exception is turned into a status because it must not unwind through cairo's C code; cairo
// then keeps the error, and check() or finish() reports it.
cairo_status_t appendToVector(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

// How one character's glyph is set: characters that agree on all of it are
// shown in one run.
struct GlyphSetting {
    const PreviewFonts::Face* face = nullptr;
    // Entries of the font matrix; the fourth, yx, is 0 for every glyph and is left out. Exact
    // comparison works because characters with equal width, height and attributes go through the
    // same arithmetic.
    double xx = 0, xy = 0, yy = 0;
    bool twice = false;     // double-strike
    bool fakeBold = false;  // bold without a bold face
    bool operator==(const GlyphSetting&) const = default;
};

// Draws one page: glyphs gather in run_ as long as their setting_ stays the same and are shown
// together, while box, block and shade shapes and underlines wait in a list and are painted over
// the finished text.
class PageDrawer {
  public:
    PageDrawer(cairo_t* cr, const PreviewFonts& fonts) : cr_(cr), fonts_(fonts) {}

    void draw(const PrintedPage& page) {
        std::vector<InkRect> shapes;
        for (const PrintedChar& c : page.chars) {
            const Rect cell = cellOf(c);
            if (isCellGraphic(c.code)) {
                appendCellGraphic(c.code, cell, c.height, shapes);
            } else if (!isBlankCode(c.code)) {
                addGlyph(c);
            }
            // Outside the branches above, so that underlined blanks get their stroke too.
            if (c.attrs.underline) {
                const int32_t y = c.top + BaselineOffset + UnderlineDrop;
                shapes.push_back({{c.x, y, c.x + c.width, y + UnderlineThickness}, Ink::Black});
            }
        }
        flushGlyphs();
        mergeShapes(shapes);
        for (const InkRect& s : shapes) {
            // Ink coverage turned into brightness: 25% ink is a grey of 0.75; anything that is not
            // a shade is black.
            const double grey = s.ink == Ink::Shade25   ? 0.75
                                : s.ink == Ink::Shade50 ? 0.5
                                : s.ink == Ink::Shade75 ? 0.25
                                                        : 0.0;
            cairo_set_source_rgb(cr_, grey, grey, grey);
            cairo_rectangle(cr_, pt(s.rect.x0), pt(s.rect.y0), pt(s.rect.x1 - s.rect.x0),
                            pt(s.rect.y1 - s.rect.y0));
            cairo_fill(cr_);
        }
    }

  private:
    static Rect cellOf(const PrintedChar& c) {
        // A double-high character grows upwards from its line: with top 100 and height 50 the cell
        // runs from 50 to 150.
        const int32_t top = c.attrs.doubleHigh ? c.top - c.height : c.top;
        return {c.x, top, c.x + c.width, c.top + c.height};
    }

    void addGlyph(const PrintedChar& c) {
        const PreviewFonts::Face& face = c.attrs.bold ? fonts_.bold() : fonts_.regular();
        double height = pt(c.em) * (c.attrs.doubleHigh ? 2 : 1);
        double width = pt(c.width);
        double x = pt(c.x);
        double baseline = pt(c.top + BaselineOffset);
        if (c.attrs.script != ScriptShift::None) {
            const double em = height;
            height *= ScriptHeight;
            x += width * (1 - ScriptWidth) / 2;
            width *= ScriptWidth;
            baseline +=
                c.attrs.script == ScriptShift::Super ? -em * SuperscriptRise : em * SubscriptDrop;
        }
        GlyphSetting s;
        s.face = &face;
        // Stretches the advance to the cell: 7.2 points at an advance of 0.6 em give 12, and 12
        // times 0.6 is 7.2 again.
        s.xx = width / face.advance;
        s.yy = height;
        // cairo's y axis points down, so the tops of glyphs have negative y; a negative factor
        // moves them to the right.
        s.xy = c.attrs.italic ? -ItalicSlant * height : 0;
        s.twice = c.attrs.doubleStrike;
        s.fakeBold = c.attrs.bold && !fonts_.hasBold();
        // The waiting run must be shown before setting_ changes, since flushGlyphs() draws with
        // setting_. For the first glyph of a page the run is empty and nothing happens.
        if (!(s == setting_)) flushGlyphs();
        setting_ = s;
        run_.push_back({face.glyphs[c.code], x, baseline});
    }

    void showRun(double dx, double dy) {
        for (cairo_glyph_t& g : run_) {
            g.x += dx;
            g.y += dy;
        }
        cairo_show_glyphs(cr_, run_.data(), static_cast<int>(run_.size()));
        for (cairo_glyph_t& g : run_) {
            g.x -= dx;
            g.y -= dy;
        }
    }

    void flushGlyphs() {
        if (run_.empty()) return;
        cairo_set_source_rgb(cr_, 0, 0, 0);
        cairo_set_font_face(cr_, setting_.face->face);
        cairo_matrix_t m;
        cairo_matrix_init(&m, setting_.xx, 0, setting_.xy, setting_.yy, 0, 0);
        cairo_set_font_matrix(cr_, &m);
        showRun(0, 0);
        // Each extra strike starts from the plain position: fake bold with double-strike makes
        // three passes, not four.
        if (setting_.fakeBold) showRun(pt(FakeBoldOffset), 0);
        if (setting_.twice) showRun(0, pt(DoubleStrikeOffset));
        run_.clear();
    }

    cairo_t* cr_;
    const PreviewFonts& fonts_;
    GlyphSetting setting_;
    std::vector<cairo_glyph_t> run_;
};

}  // namespace

std::shared_ptr<const PreviewFonts> PreviewFonts::load() {
    std::shared_ptr<PreviewFonts> fonts(new PreviewFonts());
    fonts->regular_.face = matchFace(false);
    if (fonts->regular_.face == nullptr || !describeFace(fonts->regular_)) {
        throw PreviewError(std::string("the font ") + PreviewFontFamily +
                               " is not installed (Debian package fonts-dejavu-core)",
                           std::string("Font ") + PreviewFontFamily + " missing");
    }
    fonts->bold_.face = matchFace(true);
    if (fonts->bold_.face != nullptr && !describeFace(fonts->bold_)) {
        cairo_font_face_destroy(fonts->bold_.face);
        // Null makes bold() fall back to the regular face and hasBold() false, and keeps the
        // destructor from releasing the face again.
        fonts->bold_.face = nullptr;
    }
    return fonts;
}

PreviewFonts::~PreviewFonts() {
    if (regular_.face != nullptr) cairo_font_face_destroy(regular_.face);
    if (bold_.face != nullptr) cairo_font_face_destroy(bold_.face);
}

// Keeps a reference to the fonts, which must outlive the writer. cairo holds the address of out_
// for as long as the surface lives.
PdfWriter::PdfWriter(const PreviewFonts& fonts) : fonts_(fonts) {
    surface_ = cairo_pdf_surface_create_for_stream(appendToVector, &out_, pt(LetterPaper.width),
                                                   pt(LetterPaper.length));
    open();
}

PdfWriter::PdfWriter(const PreviewFonts& fonts, const std::string& path)
    : fonts_(fonts), file_(std::make_unique<PartFile>(path)) {
    sink_ = [file = file_.get()](const uint8_t* data, size_t size) {
        return file->write(data, size);
    };
    startSink();
}

PdfWriter::PdfWriter(const PreviewFonts& fonts, ByteSink sink)
    : fonts_(fonts), sink_(std::move(sink)) {
    startSink();
}

void PdfWriter::startSink() {
    auto toSink = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<PdfWriter*>(closure);
        // After one failed write the sink is not called again, so the first error is the one
        // reported.
        if (self->writeError_ != 0) return CAIRO_STATUS_WRITE_ERROR;
        // Cleared so that a sink failing without setting errno is reported as EIO, not with a
        // leftover value.
        errno = 0;
        if (self->sink_(data, length)) return CAIRO_STATUS_SUCCESS;
        self->writeError_ = errno != 0 ? errno : EIO;
        return CAIRO_STATUS_WRITE_ERROR;
    };
    surface_ = cairo_pdf_surface_create_for_stream(toSink, this, pt(LetterPaper.width),
                                                   pt(LetterPaper.length));
    open();
}

// Every page sets its own size before it is drawn; the surface's first one
// is only a start.
void PdfWriter::open() {
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, "Print preview");
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Kestra");
    cr_ = cairo_create(surface_);
    check();
}

// Destroying an unfinished surface makes cairo write out the rest of the PDF, so sink_, file_ and
// out_ must still exist here; as members they outlive this body.
PdfWriter::~PdfWriter() {
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

// Stops at the first failure of cairo or of the file.
void PdfWriter::check() {
    // Both statuses stick once set, so one check after a whole page catches a failure anywhere in
    // it.
    cairo_status_t status = cairo_status(cr_);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface_);
    if (status == CAIRO_STATUS_SUCCESS && writeError_ == 0) return;
    // Released here because the destructor does not run when open() throws inside a constructor.
    // The nulls also make later addPage() and finish() calls throw.
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (file_ && writeError_ != 0) file_->fail(writeError_);
    file_.reset();
    if (writeError_ != 0) {
        throw PreviewError(
            std::string("the PDF could not be written: ") + std::strerror(writeError_),
            std::strerror(writeError_));
    }
    throw PreviewError(std::string("the PDF could not be made: ") + cairo_status_to_string(status),
                       cairo_status_to_string(status));
}

void PdfWriter::addPage(const PrintedPage& page) {
    if (cr_ == nullptr) throw PreviewError("the PDF is finished");
    // cairo takes a new size only before anything is drawn on the page.
    cairo_pdf_surface_set_size(surface_, pt(page.paper.width), pt(page.paper.length));
    PageDrawer(cr_, fonts_).draw(page);
    cairo_show_page(cr_);
    check();
    ++pages_;
}

std::vector<uint8_t> PdfWriter::finish(PaperSize blankPaper) {
    if (cr_ == nullptr) throw PreviewError("the PDF is finished");
    if (pages_ == 0) {
        cairo_pdf_surface_set_size(surface_, pt(blankPaper.width), pt(blankPaper.length));
        cairo_show_page(cr_);
    }
    check();
    cairo_destroy(cr_);
    cr_ = nullptr;
    // Finishing writes the end of the PDF, which can still fail; the status has to be read after
    // it and before the surface is destroyed.
    cairo_surface_finish(surface_);
    const cairo_status_t finished = cairo_surface_status(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (file_ && writeError_ != 0) file_->fail(writeError_);
    // The write error comes before cairo's status, which would say no more than that writing
    // failed.
    if (writeError_ != 0) {
        throw PreviewError(
            std::string("the PDF could not be written: ") + std::strerror(writeError_),
            std::strerror(writeError_));
    }
    if (finished != CAIRO_STATUS_SUCCESS) {
        file_.reset();
        throw PreviewError(
            std::string("the PDF could not be made: ") + cairo_status_to_string(finished),
            cairo_status_to_string(finished));
    }
    if (file_) {
        file_->commit();
        file_.reset();
    }
    // A member is not moved on return by itself. For a file or a sink out_ was never filled and
    // the result is empty.
    return std::move(out_);
}

std::vector<uint8_t> renderPdf(const std::vector<PrintedPage>& pages, const PreviewFonts& fonts,
                               PaperSize blankPaper) {
    PdfWriter writer(fonts);
    for (const PrintedPage& page : pages) writer.addPage(page);
    return writer.finish(blankPaper);
}

}  // namespace kestra
