// The topics of the help file KSHELP.HLP: where each lies and how many pages
// it has.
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

namespace kestra {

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
inline constexpr HelpTopic SaveChanges{265, 7, 1};   // the save-changes question
inline constexpr HelpTopic Overwrite{275, 12, 1};    // the overwrite question
inline constexpr HelpTopic NotLoadable{290, 16, 1};  // a text file that cannot be opened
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

}  // namespace kestra
