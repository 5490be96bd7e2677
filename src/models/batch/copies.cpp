// Form files, print jobs and stationery copies of a batch fill.
#include "models/batch/copies.h"

#include "models/form/form_file.h"
#include "models/print/print_choices.h"

namespace kestra {

namespace {

// Turns a filled form into output: encoded bytes, a print job, or a page reduced to its field
// cells. The two page builders start from a blank that takes only the width from their source,
// which they leave untouched; saving and printing recompute the row lengths of the caller's copy
// first. A pitch is chosen by stepping the profile until the wanted step comes up.
constexpr uint16_t AlignmentMark = 'X';
// The pitch step of each choice, as the print options number them.
constexpr int StepCount = 4;

int pitchStepOf(PitchChoice pitch) {
    switch (pitch) {
        case PitchChoice::Cpi10:
            return 1;
        case PitchChoice::Cpi12:
            return 2;
        case PitchChoice::Cpi15:
            return 3;
        case PitchChoice::Off:
        case PitchChoice::Default:
            break;
    }
    // Off is step 4, the last one. Default would land here too, but choosePrintOptions returns
    // before asking for it.
    return StepCount;
}

FormDocument blankOfWidth(const FormDocument& like) {
    FormDocument blank;
    blank.width = like.width;
    blank.widthChoice = like.widthChoice;
    return blank;
}

}  // namespace

std::vector<uint8_t> copyFileBytes(FormDocument& copy) {
    copy.recomputeRowLengths();
    return encodeForm(copy);
}

FormDocument stationeryCopy(const FormDocument& copy, const std::vector<FormField>& fields) {
    FormDocument out = blankOfWidth(copy);
    for (const FormField& f : fields) {
        for (int col = f.col; col < f.col + f.length; ++col) {
            if (copy.ch(f.row, col) == UnderscoreChar) continue;
            // The kind is not carried over, so the cell is not marked as a field position and gets
            // no field underlining.
            out.ch(f.row, col) = copy.ch(f.row, col);
            out.style(f.row, col) = copy.style(f.row, col);
        }
    }
    return out;
}

FormDocument alignmentPage(const FormDocument& master, const std::vector<FormField>& fields) {
    FormDocument out = blankOfWidth(master);
    for (const FormField& f : fields) {
        for (int col = f.col; col < f.col + f.length; ++col) {
            out.ch(f.row, col) = AlignmentMark;
            out.kind(f.row, col) = FieldKind::FieldPosition;
        }
    }
    return out;
}

PrintResult printCopy(FormDocument& copy, const PrinterProfile& profile, PrinterPort& port,
                      const std::string& title) {
    copy.recomputeRowLengths();
    port.setJobTitle(title);
    // The callback reports no pending key, so Esc never reaches the engine.
    return printForm(copy, profile, port, [] { return PendingKey::None; });
}

std::string choosePrintOptions(PrinterProfile& profile, PitchChoice pitch, bool unidirectional) {
    if (unidirectional != profile.unidirectional) toggleDirection(profile);
    if (pitch == PitchChoice::Default) return "";
    const int want = pitchStepOf(pitch);
    // Up steps through the pitches the definition offers, as in the
    // dialog; a pitch it skips is not offered.
    for (int i = 0; i < StepCount; ++i) {
        // Steps before comparing, so a profile already at the wanted step moves on and has to come
        // round to it again. On failure the profile stays at the last step reached.
        nextPitchStep(profile);
        if (profile.pitchStep == want) return "";
    }
    return profile.isPlain() ? "the PLAIN printer has no pitch to choose"
                             : "the printer definition offers no such pitch";
}

}  // namespace kestra
