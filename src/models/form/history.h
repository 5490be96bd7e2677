// The edit history of the open form, for undo and redo.
//
// The history keeps the form as it stood at the end of the last step (the
// checkpoint). When the editor ends a step, commit() compares the form with
// the checkpoint and keeps only the cells that changed (character, style
// and field kind, before and after), the row lengths and the width, and
// where the cursor stood when the step began. A step that changed most of
// the form keeps one copy of the grids instead (the form's other state: the
// one before the step while it is done, the one after it once undone), so
// no step costs more than one copy of the form. Undo puts the cells of a
// step back as they were; redo makes them as the step left them. A new
// step after an undo drops the steps that could have been redone.
//
// The history also knows which position holds the form as last saved or
// opened, so that undoing back to it makes the form unmodified again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "models/form/cells.h"
#include "models/form/form_document.h"

namespace kestra {

class FormHistory {
  public:
    // The most steps kept, and the most memory they may hold; older steps
    // are forgotten first.
    static constexpr size_t MaxSteps = 1000;
    static constexpr size_t MaxBytes = size_t{64} << 20;

    // Starts a fresh history at `doc` as opened (or new): nothing to undo,
    // and this state counts as the saved one (the form is unmodified).
    void reset(FormDocument& doc);

    // Ends a step: keeps what changed since the last commit (nothing when
    // nothing changed) with `cursor`, the form cell the step began at.
    // Returns true when a step was kept.
    bool commit(const FormDocument& doc, CellPos cursor);

    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < steps_.size(); }
    // Takes back the last step (call commit first, so that changes not yet
    // committed form a step of their own). Returns the cell its changes began
    // at; nothing when there is nothing to undo. Undo and redo leave the
    // form unmodified where it stands as last saved, modified elsewhere.
    std::optional<CellPos> undo(FormDocument& doc);
    // Makes the step undone last again; returns the cell it began at.
    std::optional<CellPos> redo(FormDocument& doc);

    // The form as it stands now is the form on disk (after a save).
    void markSaved() { savedPosition_ = position_; }
    // True when the form stands where it was last saved or opened.
    bool atSavedState() const { return savedPosition_ == position_; }

    size_t steps() const { return steps_.size(); }
    // The memory the steps hold, in bytes (the checkpoint not counted).
    size_t bytesHeld() const { return bytes_; }

  private:
    // The parts of the form a step changes.
    struct Grids {
        FormGrid<uint16_t> chars;
        FormGrid<uint16_t> styles;
        FormGrid<FieldKind> kinds;
        std::array<int, FormRows + 1> rowLength{};
        int widthChoice = 1;
    };
    struct CellChange {
        uint8_t row = 0;
        uint8_t col = 0;
        uint16_t ch[2] = {0, 0};  // before the step, after it
        uint16_t style[2] = {0, 0};
        FieldKind kind[2] = {FieldKind::Blank, FieldKind::Blank};
    };
    struct RowLengthChange {
        uint8_t row = 0;
        uint8_t length[2] = {0, 0};  // before the step, after it
    };
    struct Step {
        CellPos cursor;
        std::vector<CellChange> cells;
        std::vector<RowLengthChange> rowLengths;
        uint8_t widthChoice[2] = {1, 1};
        // A step that changed most of the form: the grids of the form's other
        // state, swapped with the form's on undo and on redo.
        std::unique_ptr<Grids> other;
        size_t bytes() const;
    };
    static Grids gridsOf(const FormDocument& doc);
    static void setGrids(FormDocument& doc, const Grids& grids);
    // Makes `doc` (and the checkpoint) the state before (`undo`) or after
    // the step.
    void apply(Step& step, FormDocument& doc, bool undo);
    void forgetOldest();
    // The form's record of "modified" after a move through the history.
    void noteWhetherSaved(FormDocument& doc) const;

    // The state of the last commit (the form as opened, until one is
    // made), the base the next step is told from; made when a form opens,
    // so that a program that has opened none holds no copy of the grids.
    const Grids& checkpoint();
    void keepCheckpoint(const FormDocument& doc);

    std::unique_ptr<Grids> checkpoint_;
    std::deque<Step> steps_;
    size_t position_ = 0;  // steps before it are done, from it on undone
    size_t bytes_ = 0;     // what the steps hold
    // Where the saved state lies; none once the steps that led there are
    // forgotten or dropped.
    std::optional<size_t> savedPosition_ = 0;
};

}  // namespace kestra
