// The help file KSHELP.HLP: its record access, and the generator that builds
// it from a readable source with the checks that keep every topic inside
// its records. Pure: bytes and text in, bytes and messages out.
//
// Records are counted from 1; record n is bytes 82 * (n - 1) .. 82 * n - 1:
// 80 characters of text, then CR LF.
//
// The source is plain ASCII text, one help line per source line:
//   @topic NAME   starts a topic (NAME as in helpTopicTable); the next line is
//                 its title, the lines after it its text, page after page;
//   @page N       checks that the next text line is the first of page N;
//   @# ...        a comment.
// Empty lines at the end of a topic are dropped. Text lines run on from page
// to page as the viewer shows them: page p shows the text lines from
// 18 * (p - 1) + 1 on, so the last three lines of a page open the next one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/help/help_topics.h"

namespace kestra {

inline constexpr int HelpRecordBytes = 82;
inline constexpr int HelpLineChars = 80;

// Record `record` (1-based) of a help file: its 80 characters, blanks where
// the file ends before them.
std::string helpRecord(std::span<const uint8_t> file, int record);

struct HelpTopicEntry {
    const char* name;
    HelpTopic topic;
};

// The twenty topics of the help file, in record order.
std::span<const HelpTopicEntry> helpTopicTable();

// Title columns the viewer writes the page number (73-75) and the page
// count (78-80) over; a title leaves them blank.
bool titleColumnReserved(int column);

struct HelpBuild {
    std::vector<uint8_t> bytes;       // the finished file, when there are no errors
    std::vector<std::string> errors;  // "NAME:LINE: message", one per fault
    bool ok() const { return errors.empty(); }
};

// Builds the help file from `source`; `sourceName` names it in the messages.
// Every topic of the table must appear exactly once; no line may be longer
// than 80 characters or hold anything but printable ASCII; a topic may not
// have more text lines than its pages show; the title leaves the page number
// columns blank.
HelpBuild buildHelpFile(std::string_view source, std::string_view sourceName = "kshelp.txt");

// Checks a finished help file: every record 80 characters and CR LF, every
// topic's title present with its page number columns blank, its hidden
// record blank, and the records between topics blank. Returns the faults.
std::vector<std::string> checkHelpFile(std::span<const uint8_t> file);

}  // namespace kestra
