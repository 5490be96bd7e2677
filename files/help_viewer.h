// The help viewer: shows one topic of the help file KSHELP.HLP on video
// page 3, pages through it with PgUp / PgDn and returns on Esc to the
// caller's work page, whose screen it never touches.
//
// The help file is a text file of 80-character lines, each ended by CR LF, so
// line n is the 82-byte record n (counted from 1). A topic occupies records
// firstRecord .. firstRecord + 2 + 18 * (pages - 1) + lastLine:
//   firstRecord      the title, shown on screen row 1 (the page number and
//                    the page count are written over its columns 74, 78-80);
//   firstRecord + 1  not shown;
//   page p           lastLine + 1 records from firstRecord + 2 + 18 * (p - 1),
//                    shown on screen rows 3 onwards.
#pragma once

#include <string>

namespace kestra {

struct Program;

struct HelpTopic {
    int firstRecord = 1;
    int lastLine = 20;
    int pages = 1;
    // Records a topic may use: title, the unshown record, and its pages.
    constexpr int recordCount() const { return 2 + 18 * (pages - 1) + lastLine + 1; }
    constexpr int lastRecord() const { return firstRecord + recordCount() - 1; }
    constexpr int pageStart(int page) const { return firstRecord + 2 + 18 * (page - 1); }
    constexpr bool operator==(const HelpTopic&) const = default;
};

// The topics each caller names.
namespace HelpTopics {
inline constexpr HelpTopic MainMenu{1, 20, 3};
inline constexpr HelpTopic FillIn{60, 20, 3};
inline constexpr HelpTopic EditMaster{119, 20, 3};
inline constexpr HelpTopic FileList{179, 20, 1};
inline constexpr HelpTopic PathField{202, 20, 1};
inline constexpr HelpTopic CommandLine{225, 12, 1};
inline constexpr HelpTopic SaveLine{240, 20, 1};
inline constexpr HelpTopic SaveChanges{265, 7, 1};   // yes/no question, kind 2
inline constexpr HelpTopic Overwrite{275, 12, 1};    // yes/no question, kind 1
inline constexpr HelpTopic NotLoadable{290, 16, 1};  // notice 7
inline constexpr HelpTopic FormWidth{309, 11, 1};
inline constexpr HelpTopic TabStops{323, 12, 1};
inline constexpr HelpTopic PrintOptions{338, 20, 1};
inline constexpr HelpTopic Move{363, 20, 1};
inline constexpr HelpTopic Copy{388, 20, 1};
inline constexpr HelpTopic Erase{412, 11, 1};
inline constexpr HelpTopic DrawGrid{426, 19, 1};
inline constexpr HelpTopic DrawLines{450, 17, 1};
inline constexpr HelpTopic Duplicate{472, 19, 1};
inline constexpr HelpTopic FillArea{496, 15, 1};
}  // namespace HelpTopics

// Shows `topic` and returns when the user presses Esc. On return the active
// and visible page are `Program::workPage` again and the cursor is hidden;
// the caller restores its cursor.
void showHelp(Program& program, HelpTopic topic);

// The topic shown last (the main menu's before any help was shown): the
// topic of a yes/no question that names none of its own.
HelpTopic lastHelpTopic(const Program& program);

// True when `drive` (a letter) answers. Only a drive that is mapped but not
// ready fails; a drive that does not exist counts as answering, as on the
// real hardware the read that tests it gives no time-out for it.
bool checkDriveReady(Program& program, char drive);

}  // namespace kestra
