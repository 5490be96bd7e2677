// The help viewer: shows one topic of the help file KSHELP.HLP on video
// page 3, pages through it with PgUp / PgDn and returns on Esc to the
// caller's work page, whose screen it never touches. Where a topic lies in
// the file is help/help_topics.h.
#pragma once

#include "models/help/help_topics.h"
#include "platform/dos/dos.h"
#include "screen/task.h"
#include "screens/dialogs/ui.h"

namespace kestra {

// Shows `topic` and returns when the user presses Esc. On return the active
// and visible page are ui.workPage again and the cursor is hidden; the
// caller restores its cursor.
Task<void> showHelp(Ui ui, HelpTopic topic);

// True when `drive` (a letter) answers. Only a drive that is mapped but not
// ready fails; a drive that does not exist counts as answering, as on the
// real hardware the read that tests it gives no time-out for it.
bool checkDriveReady(const DosFileSystem& dos, char drive);

}  // namespace kestra
