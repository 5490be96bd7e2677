// The form width dialog: the four widths 80, 110, 132 and 136 in a column
// at rows 5..8, column 64, the current one highlighted. Used for a new
// master (from the main menu, without a frame) and by the editor's width
// command (with a red frame over rows 2..9, columns 60..72).
#pragma once

#include "screen/task.h"
#include "screens/editor/editor_context.h"

namespace kestra {

enum class WidthDialogResult { Accepted, Cancelled };

// Runs the dialog on the active page. Up and Down move the highlight and set
// the document's width at once, so the width follows the highlight whether
// the dialog is accepted (Enter) or cancelled (Esc). On leaving, the choices
// are blanked and the current style's colours are restored.
Task<WidthDialogResult> widthDialog(EditorContext& ec, bool fromEditor);

}  // namespace kestra
