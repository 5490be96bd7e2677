// The edit history of the open form.
#include "models/form/history.h"

#include <algorithm>
#include <utility>

namespace kestra {

namespace {

// Past this many changed cells a step keeps a copy of the grids instead of
// its cells: the copy costs about as much.
constexpr size_t SnapshotCells = 3000;

}  // namespace

// Counts capacity, not size, and must give the same figure when a step joins bytes_ and when it
// leaves. It does, because commit shrinks the vectors first and apply never resizes them.
size_t FormHistory::Step::bytes() const {
    return sizeof(Step) + cells.capacity() * sizeof(CellChange) +
           rowLengths.capacity() * sizeof(RowLengthChange) + (other ? sizeof(Grids) : 0);
}

FormHistory::Grids FormHistory::gridsOf(const FormDocument& doc) {
    return Grids{doc.chars, doc.styles, doc.fieldMap, doc.rowLength, doc.widthChoice};
}

void FormHistory::setGrids(FormDocument& doc, const Grids& grids) {
    doc.chars = grids.chars;
    doc.styles = grids.styles;
    doc.fieldMap = grids.kinds;
    doc.rowLength = grids.rowLength;
    doc.setWidth(grids.widthChoice);
}

const FormHistory::Grids& FormHistory::checkpoint() {
    // Before any form: the blank grids a new history starts from.
    if (!checkpoint_) checkpoint_ = std::make_unique<Grids>();
    return *checkpoint_;
}

void FormHistory::keepCheckpoint(const FormDocument& doc) {
    if (checkpoint_)
        *checkpoint_ = gridsOf(doc);
    else
        checkpoint_ = std::make_unique<Grids>(gridsOf(doc));
}

void FormHistory::reset(FormDocument& doc) {
    doc.markUnmodified();
    keepCheckpoint(doc);
    steps_.clear();
    position_ = 0;
    bytes_ = 0;
    savedPosition_ = 0;
}

bool FormHistory::commit(const FormDocument& doc, CellPos cursor) {
    const Grids& last = checkpoint();
    const bool cellsSame =
        doc.chars == last.chars && doc.styles == last.styles && doc.fieldMap == last.kinds;
    // A commit without changes returns before the redo steps are dropped, so they survive it.
    if (cellsSame && doc.rowLength == last.rowLength && doc.widthChoice == last.widthChoice)
        return false;

    Step step;
    step.cursor = cursor;
    for (int row = 1; row <= FormRows; ++row)
        if (doc.rowLength[row] != last.rowLength[row])
            step.rowLengths.push_back(RowLengthChange{static_cast<uint8_t>(row),
                                                      {static_cast<uint8_t>(last.rowLength[row]),
                                                       static_cast<uint8_t>(doc.rowLength[row])}});
    step.rowLengths.shrink_to_fit();
    step.widthChoice[0] = static_cast<uint8_t>(last.widthChoice);
    step.widthChoice[1] = static_cast<uint8_t>(doc.widthChoice);
    // The scan is skipped when only row lengths or the width changed. Once a copy of the grids is
    // taken, the break leaves the inner loop and the test of step.other ends this one.
    for (int row = 1; row <= FormRows && !cellsSame && !step.other; ++row) {
        // Columns run to the form's maximum, not to the current width, so that changes beyond a
        // narrower width can be undone too.
        for (int col = 1; col <= FormMaxColumns; ++col) {
            const uint16_t ch = doc.ch(row, col), style = doc.style(row, col);
            const FieldKind kind = doc.kind(row, col);
            const uint16_t oldCh = last.chars(row, col);
            const uint16_t oldStyle = last.styles(row, col);
            const FieldKind oldKind = last.kinds(row, col);
            if (ch == oldCh && style == oldStyle && kind == oldKind) continue;
            // Exactly 3000 changed cells stay a list; the 3001st frees the list and copies the
            // whole checkpoint, which is the form before the step.
            if (step.cells.size() == SnapshotCells) {
                step.cells.clear();
                step.cells.shrink_to_fit();
                step.other = std::make_unique<Grids>(last);
                break;
            }
            step.cells.push_back(CellChange{static_cast<uint8_t>(row),
                                            static_cast<uint8_t>(col),
                                            {oldCh, ch},
                                            {oldStyle, style},
                                            {oldKind, kind}});
        }
    }
    step.cells.shrink_to_fit();

    // A new step after an undo: the steps that could have been redone go.
    if (position_ < steps_.size()) {
        // With 5 steps and position_ 3, the steps at index 3 and 4 go, and their bytes come off
        // while they can still be measured. A saved position of 4 or 5 is then out of reach and is
        // cleared; 3 or less stays.
        for (size_t i = position_; i < steps_.size(); ++i) bytes_ -= steps_[i].bytes();
        steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(position_), steps_.end());
        if (savedPosition_ && *savedPosition_ > position_) savedPosition_.reset();
    }
    bytes_ += step.bytes();
    steps_.push_back(std::move(step));
    ++position_;
    // `last` refers to the object overwritten here, so the step must be complete by now.
    keepCheckpoint(doc);
    // The newest step stays even when it alone exceeds MaxBytes, so the last edit can still be
    // undone.
    while (steps_.size() > MaxSteps || (steps_.size() > 1 && bytesHeld() > MaxBytes))
        forgetOldest();
    return true;
}

void FormHistory::apply(Step& step, FormDocument& doc, bool undo) {
    const int which = undo ? 0 : 1;
    // The copy changes places with the form, so one swap serves both undo and redo. This relies on
    // the two taking turns on a step, which position_ ensures.
    if (step.other) {
        Grids now = gridsOf(doc);
        setGrids(doc, *step.other);
        *step.other = std::move(now);
    } else {
        for (const CellChange& c : step.cells) {
            doc.ch(c.row, c.col) = c.ch[which];
            doc.style(c.row, c.col) = c.style[which];
            doc.kind(c.row, c.col) = c.kind[which];
        }
        for (const RowLengthChange& r : step.rowLengths) doc.rowLength[r.row] = r.length[which];
        doc.setWidth(step.widthChoice[which]);
    }
    // Without this the next commit would take the undo or redo itself for a new edit.
    keepCheckpoint(doc);
}

std::optional<CellPos> FormHistory::undo(FormDocument& doc) {
    if (!canUndo()) return std::nullopt;
    Step& step = steps_[--position_];
    apply(step, doc, true);
    noteWhetherSaved(doc);
    return step.cursor;
}

std::optional<CellPos> FormHistory::redo(FormDocument& doc) {
    if (!canRedo()) return std::nullopt;
    Step& step = steps_[position_++];
    apply(step, doc, false);
    noteWhetherSaved(doc);
    return step.cursor;
}

void FormHistory::noteWhetherSaved(FormDocument& doc) const {
    if (atSavedState())
        doc.markUnmodified();
    else
        doc.markModified();
}

// Called from commit after position_ was raised, so the decrement cannot pass zero. A saved
// position of 0 is the state before the forgotten step, which undo can no longer reach; a later
// one, say 4, becomes 3 to match the shifted steps.
void FormHistory::forgetOldest() {
    bytes_ -= steps_.front().bytes();
    steps_.pop_front();
    --position_;
    if (savedPosition_) {
        if (*savedPosition_ == 0)
            savedPosition_.reset();
        else
            --*savedPosition_;
    }
}

}  // namespace kestra
