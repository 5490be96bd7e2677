// The row and column commands and the jump keys of the editor.
//
// Shift+arrows slide the form under a cursor that stays still on the
// screen; Shift+Insert and Shift+Delete insert and delete a whole form row
// at the cursor, Ctrl+Shift+F9 and Ctrl+Shift+F10 a whole column (the form
// operations are form/rows_columns.h); Shift+Home, Shift+End, Shift+PgUp
// and Shift+PgDn jump to the screen's first or last row, the top of the
// form and the row below its content; Home and End go to the start of the
// row and just after its last character, moving the view of a wide form.
// The shift state is that of the key just read.
#pragma once

#include "screens/editor/editor_view.h"

namespace kestra {

// Up, Down, Left, Right, Insert and Delete (the key `press`) with Shift
// held: a one-row or one-column slide of the view, or a row inserted or
// deleted (not while an area operation is under way or a form is filled
// in). False, and nothing done, without Shift or for any other key.
bool shiftArrow(EditorView view, const DosKey& press);

// Home, End, PgUp and PgDn with Shift held: the jumps. False, and nothing
// done, without Shift or for any other key.
bool shiftJump(EditorView view, const DosKey& press);

// Ctrl+F9 and Ctrl+F10 with Ctrl and Shift held: insert or delete the
// cursor's column (the error tone while a form is filled in). False, and
// nothing done, unless both are held.
bool columnCommand(EditorView view, const DosKey& press);

// Home: screen column 1, the view back at the left edge of a wide form.
void homeKey(EditorView view);
// End: just after the row's last character, the view moved when that lies
// outside it.
void endKey(EditorView view);

}  // namespace kestra
