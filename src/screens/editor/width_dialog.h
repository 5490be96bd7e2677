// The form width dialog: the four widths 80, 110, 132 and 136 in a column
// at rows 5..8, column 64, the current one highlighted. Used for a new
// master (from the main menu, without a frame) and by the editor's width
// command (with a red frame over rows 2..9, columns 60..72).
#pragma once

#include "models/form/cell_style.h"
#include "models/form/form_document.h"
#include "screen/task.h"
#include "screens/dialogs/ui.h"

namespace kestra {

enum class WidthDialogResult { Accepted, Cancelled };

// Runs the dialog on the active page (Alt+H: its help, through `ui`). Up
// and Down move the highlight and set the width of `doc` at once, so the
// width follows the highlight whether the dialog is accepted (Enter) or
// cancelled (Esc). On leaving, the choices are blanked and the colours of
// `style`, the current style, are restored.
Task<WidthDialogResult> widthDialog(Ui ui, FormDocument& doc, const CurrentStyle& style,
                                    bool fromEditor);

}  // namespace kestra
