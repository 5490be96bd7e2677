// A form as an HTML page shows it.
#include "serve/form_html.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "models/form/cell_style.h"
#include "platform/terminal/cp437.h"

namespace kestra {

namespace {

// The text-mode palette, colour 0 to 15.
constexpr std::array<const char*, 16> Palette{
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
// A style keeps its text colour in the low four bits and its background in the next three. Style
// 0x1E gives text 14 and background 1, and 0x9E gives the same pair, because the top bit of the
// byte is masked off.
constexpr int ColoursMask = 15, BackgroundShift = 4, BackgroundMask = 7;
// The height of a row in ems: the box-drawing glyphs of DejaVu Sans Mono
// are as tall, so ruled lines join from row to row.
constexpr double RowEm = 1.17;

bool isDoubleWide(uint16_t style) {
    const CellStyle* s = findCellStyle(style);
    return s != nullptr &&
           (s->family == StyleFamily::DoubleWidth || s->family == StyleFamily::DWideDHigh);
}

// The classes of a style: its colours, and what the screen shows of it.
std::string classesOf(uint16_t style) {
    // Builds a class list such as "f14 b1 bd". The names must match the rules formGridStyles
    // writes. A style that findCellStyle does not know keeps its two colours and gets no further
    // class.
    std::string c = "f" + std::to_string(style & ColoursMask) + " b" +
                    std::to_string((style >> BackgroundShift) & BackgroundMask);
    if (const CellStyle* s = findCellStyle(style)) {
        if (s->bold) c += " bd";
        if (s->underline) c += " ul";
        if (s->family == StyleFamily::Italic) c += " it";
    }
    return c;
}

// Scans all rows and keeps the last that has a character or a kind other than blank; the break
// leaves just the column loop. An empty form still gives 1, so the grid has at least one row.
int lastRow(const FormDocument& doc, const FieldInputs& inputs) {
    int last = 1;
    for (int row = 1; row <= FormRows; ++row) {
        for (int col = 1; col <= doc.width; ++col) {
            if (doc.ch(row, col) != BlankChar || doc.kind(row, col) != FieldKind::Blank) {
                last = row;
                break;
            }
        }
    }
    // A field may lie below the last row with content, and its input needs grid height under it,
    // so field rows count too.
    if (inputs.fields != nullptr)
        for (const FormField& f : *inputs.fields) last = std::max(last, f.row);
    return last;
}

// Code 0 shows as a space. Escaping comes after the conversion, because the code page itself holds
// characters such as "<" and "&".
std::string glyph(uint16_t code) {
    std::string out;
    appendUtf8(out, code == 0 ? U' ' : cp437ToUnicode(static_cast<uint8_t>(code)));
    return htmlEscape(out);
}

}  // namespace

std::string htmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Works byte by byte, which suits UTF-8: the bytes of a multi-byte character are all above
    // 0x7F and fall through to the default unchanged.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string formGridStyles() {
    // The inputs are placed absolutely against the relatively placed grid. They inherit its font
    // so that their ch and em units equal the grid's, and border-box keeps the borders inside the
    // given width and height. A wide glyph takes two columns in the layout and is stretched from
    // its left edge, since a transform does not move its neighbours.
    std::string css =
        ".grid{position:relative;font-family:'DejaVu Sans Mono',monospace;font-size:16px;"
        "background:#000;display:inline-block;"
        "padding:.5em;}\n"
        ".grid .r{white-space:pre;}\n"
        ".grid .bd{font-weight:bold;}.grid .ul{text-decoration:underline;}"
        ".grid .it{font-style:italic;}\n"
        ".grid .w{display:inline-block;width:2ch;transform:scaleX(2);transform-origin:0 0;}\n"
        ".grid input{position:absolute;margin:0;padding:0;border:0;"
        "border-bottom:1px solid #ffff55;background:#00002a;color:#ffffff;font:inherit;"
        "box-sizing:border-box;}\n"
        ".grid input:focus{outline:1px solid #55ffff;}\n"
        ".grid input.bad{background:#550000;outline:2px solid #ff5555;}\n";
    for (int c = 0; c <= ColoursMask; ++c) {
        css += ".f" + std::to_string(c) + "{color:" + Palette[c] + ";}";
        // Text has sixteen colours but backgrounds have eight, so the b classes stop at 7, the
        // highest number classesOf can give.
        if (c <= BackgroundMask)
            css += ".b" + std::to_string(c) + "{background:" + Palette[c] + ";}";
    }
    return css + "\n";
}

std::string formGridHtml(const FormDocument& doc, const FieldInputs& inputs,
                         const std::string& nonce) {
    const int rows = lastRow(doc, inputs);
    // The places of the grid and its inputs, in a style sheet of the page's
    // own: the page allows no style attributes.
    char size[160];
    std::snprintf(size, sizeof size,
                  ".grid{width:%dch;height:%.2fem;line-height:%.2fem;}"
                  ".grid .r{height:%.2fem;}.grid input{height:%.2fem;}\n",
                  doc.width, rows * RowEm, RowEm, RowEm, RowEm);
    std::string css = size;
    if (inputs.fields != nullptr) {
        for (size_t i = 0; i < inputs.fields->size(); ++i) {
            const FormField& f = (*inputs.fields)[i];
            char place[128];
            // The .5em repeats the grid's padding, since absolute places count from the padding's
            // outer edge. A first field at row 3, column 11, length 20 gets left .5em + 10ch, top
            // .5em + 2.34em and width 20ch.
            std::snprintf(
                place, sizeof place,
                "#field-%zu{left:calc(.5em + %dch);top:calc(.5em + %.2fem);width:%dch;}\n", i + 1,
                f.col - 1, (f.row - 1) * RowEm, f.length);
            css += place;
        }
    }
    std::string html =
        "<style nonce=\"" + nonce + "\">\n" + css + "</style>\n<div class=\"grid\">\n";
    for (int row = 1; row <= rows; ++row) {
        html += "<div class=\"r\">";
        int col = 1;
        while (col <= doc.width) {
            const uint16_t style = doc.style(row, col);
            html += "<span class=\"" + classesOf(style) + "\">";
            // One span covers a run of cells of equal style. The run's first cell always matches
            // its own style, so each pass takes at least one cell and the outer loop ends.
            for (; col <= doc.width && doc.style(row, col) == style; ++col) {
                const uint16_t ch = doc.ch(row, col);
                if (isDoubleWide(style) && doc.ch(row, col + 1) == WideFiller && col < doc.width) {
                    html += "<span class=\"w\">" + glyph(ch) + "</span>";
                    // The filler cell is consumed together with its character; the loop's own step
                    // then moves on from it.
                    ++col;
                    continue;
                }
                html += glyph(ch);
            }
            html += "</span>";
        }
        html += "</div>\n";
    }
    if (inputs.fields != nullptr) {
        const std::vector<FormField>& fields = *inputs.fields;
        for (size_t i = 0; i < fields.size(); ++i) {
            const FormField& f = fields[i];
            const std::string n = std::to_string(i + 1);
            // The default of -1 equals no index, so nothing is marked unless a caller sets a
            // field.
            const bool bad = static_cast<int>(i) == inputs.invalid;
            const std::string value = i < inputs.values.size() ? inputs.values[i] : "";
            // The name "field-N" is what the server looks up when the form is posted, and the id
            // ties the input to its place in the style sheet above. Both count from 1, while
            // `invalid` and the vectors count from 0.
            html += "<input type=\"text\" name=\"field-" + n + "\" id=\"field-" + n +
                    "\" tabindex=\"" + n + "\" maxlength=\"" + std::to_string(f.length) +
                    "\" size=\"" + std::to_string(f.length) +
                    "\" autocomplete=\"off\" aria-label=\"" +
                    htmlEscape(inputs.labels != nullptr && i < inputs.labels->size()
                                   ? (*inputs.labels)[i]
                                   : cp437ToUtf8(f.label)) +
                    "\" value=\"" + htmlEscape(value) + "\"" +
                    (bad ? " class=\"bad\" aria-invalid=\"true\" autofocus" : "") + ">\n";
        }
    }
    return html + "</div>\n";
}

}  // namespace kestra
