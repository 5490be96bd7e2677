// Tab stops on screen: the tab-setting screen's keys and the fill-in
// navigation between the stops. The stops themselves are cells of kind
// TabStop or FieldTabStop (form/editing.h), shown highlighted on the
// tab-setting screen.
#pragma once

#include "models/form/editing.h"
#include "screens/editor/editor_view.h"
#include "screens/editor/typing.h"

namespace kestra {

// The typed key on the tab-setting screen: sets or clears the tab stop on
// the cursor cell and shows it. Returns where the cursor goes: one column
// right, staying on the form's last column and off the status area.
ScreenPos toggleTabStopAtCursor(EditorView view, bool spaceBar);
// Ctrl+Z on the tab-setting screen: clears every highlighted stop (up to
// each row's length) and redraws the view.
void clearAllTabStopsOnScreen(EditorView view);

// Fill-in navigation: the cursor goes to the next stop after it (Tab), the
// next stop from a row below (Enter), or the previous stop (Shift+Tab); the
// view moves to show it. Nothing happens when there is none.
void goToNextTabStop(EditorView view, TabKey key);
void goToPreviousTabStop(EditorView view);

}  // namespace kestra
