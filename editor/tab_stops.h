// Tab stops: cells of kind TabStop (4) or FieldTabStop (5) at which Tab,
// Shift+Tab and Enter stop while a form is filled in; set and cleared on the
// tab-setting screen, which shows them highlighted (style code + 96, adding
// background 6; the highlight never reaches a file).
#pragma once

namespace kestra {

struct Program;

// The tab-setting screen of the command bar's T: remembers the current
// style, shows the " SET TABS " prompt and the highlight, runs the editor
// loop in tab-setting mode until Esc, then removes the highlight, redraws
// the view and restores the style. The caller shows the command bar again.
void tabSettingScreen(Program& p);

// Adds / removes the highlight on every tab stop of rows 1..63, columns
// 1..width (the grids only; the caller redraws).
void addTabHighlight(Program& p);
void removeTabHighlight(Program& p);

// The typed key in tab-setting mode: sets or clears the tab stop on the
// cursor cell, rewrites the cell and moves the cursor right.
void toggleTabStop(Program& p);
// Ctrl+Z in tab-setting mode: clears the highlighted tab stops of every row
// up to its row length and redraws the view.
void clearAllTabStops(Program& p);

enum class TabKey { Tab, Enter };
// Fill-in navigation: the next stop after the cursor (Tab), the next stop
// from a row below (Enter), or the previous stop (Shift+Tab); the view moves
// to show it. Nothing happens when there is none.
void nextTabStop(Program& p, TabKey key);
void previousTabStop(Program& p);

}  // namespace kestra
