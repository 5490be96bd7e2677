// The fields of a form and the text they hold.
#include "models/form/fields.h"

#include "models/form/editing.h"

namespace kestra {

namespace {

// The shades, box-drawing characters and blocks of code page 437: the
// rulings of a form, never words of a label.
constexpr uint16_t FirstDrawingChar = 176;
constexpr uint16_t LastDrawingChar = 223;
// Text groups further apart than this many blanks are separate labels.
constexpr size_t LabelGap = 2;

bool drawing(uint16_t ch) {
    return ch >= FirstDrawingChar && ch <= LastDrawingChar;
}

bool hasFieldTabStops(const FormDocument& d) {
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= d.width; ++col)
            if (d.kind(row, col) == FieldKind::FieldTabStop) return true;
    return false;
}

// The label of a field starting at (row, col): see FormField::label.
std::string labelLeftOf(const FormDocument& d, int row, int col) {
    int from = col;
    while (from > 1 && !isFieldPosition(d.kind(row, from - 1))) --from;
    std::string text;
    for (int c = from; c < col; ++c) {
        const uint16_t ch = d.ch(row, c);
        if (ch == WideFiller) continue;
        const bool word = d.kind(row, c) == FieldKind::MasterText && ch != BlankChar &&
                          ch != BoldBlank && !drawing(ch);
        text += word ? static_cast<char>(ch) : ' ';
    }
    const size_t last = text.find_last_not_of(' ');
    if (last == std::string::npos) return {};
    text.erase(last + 1);
    const size_t gap = text.rfind(std::string(LabelGap, ' '));
    if (gap != std::string::npos) text.erase(0, text.find_first_not_of(' ', gap));
    return text.substr(text.find_first_not_of(' '));
}

FormField fieldFrom(const FormDocument& d, int row, int col, bool endAtStop) {
    int end = col + 1;
    while (end <= d.width && isFieldPosition(d.kind(row, end)) &&
           !(endAtStop && d.kind(row, end) == FieldKind::FieldTabStop))
        ++end;
    return FormField{row, col, end - col, labelLeftOf(d, row, col)};
}

}  // namespace

std::vector<FormField> formFields(const FormDocument& d) {
    std::vector<FormField> fields;
    if (hasFieldTabStops(d)) {
        // The stops as Tab visits them from the top left corner of the
        // form; the cursor starts on row 1, column 1, so a stop there is
        // the first place filled in.
        std::optional<CellPos> stop = CellPos{1, 1};
        if (!isTabStop(d.kind(1, 1))) stop = nextTabStop(d, *stop, TabKey::Tab);
        for (; stop; stop = nextTabStop(d, *stop, TabKey::Tab))
            if (d.kind(stop->row, stop->col) == FieldKind::FieldTabStop)
                fields.push_back(fieldFrom(d, stop->row, stop->col, true));
        return fields;
    }
    for (int row = 1; row <= FormRows; ++row) {
        for (int col = 1; col <= d.width; ++col) {
            if (!isFieldPosition(d.kind(row, col))) continue;
            fields.push_back(fieldFrom(d, row, col, false));
            col += fields.back().length - 1;
        }
    }
    return fields;
}

std::string fieldText(const FormDocument& d, const FormField& field) {
    std::string text;
    for (int col = field.col; col < field.col + field.length; ++col) {
        const uint16_t ch = d.ch(field.row, col);
        if (ch == WideFiller) continue;
        text += ch == UnderscoreChar ? ' ' : static_cast<char>(ch);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace kestra
