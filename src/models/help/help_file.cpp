// The help file's records and its generator.
#include "models/help/help_file.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace kestra {

namespace {

constexpr std::array<HelpTopicEntry, 20> Topics{{
    {"MainMenu", HelpTopics::MainMenu},
    {"FillIn", HelpTopics::FillIn},
    {"EditMaster", HelpTopics::EditMaster},
    {"FileList", HelpTopics::FileList},
    {"PathField", HelpTopics::PathField},
    {"CommandLine", HelpTopics::CommandLine},
    {"SaveLine", HelpTopics::SaveLine},
    {"SaveChanges", HelpTopics::SaveChanges},
    {"Overwrite", HelpTopics::Overwrite},
    {"NotLoadable", HelpTopics::NotLoadable},
    {"FormWidth", HelpTopics::FormWidth},
    {"TabStops", HelpTopics::TabStops},
    {"PrintOptions", HelpTopics::PrintOptions},
    {"Move", HelpTopics::Move},
    {"Copy", HelpTopics::Copy},
    {"Erase", HelpTopics::Erase},
    {"DrawGrid", HelpTopics::DrawGrid},
    {"DrawLines", HelpTopics::DrawLines},
    {"Duplicate", HelpTopics::Duplicate},
    {"FillArea", HelpTopics::FillArea},
}};

// Text lines a topic's pages show.
int textBudget(const HelpTopic& t) {
    return t.recordCount() - 2;
}

const HelpTopicEntry* findTopic(std::string_view name) {
    for (const auto& e : Topics)
        if (name == e.name) return &e;
    return nullptr;
}

struct SourceLine {
    std::string text;
    int line = 0;  // in the source, from 1
};

struct SourceTopic {
    const HelpTopicEntry* entry = nullptr;
    int line = 0;  // of its @topic marker
    std::optional<SourceLine> title;
    std::vector<SourceLine> text;
};

// Where a text line of a topic shows: "page P line L" (L counted on that
// page; a line of two pages is named by the earlier one).
std::string placeOf(const HelpTopic& t, int index) {
    const int page = std::min(index / 18 + 1, std::max(t.pages, 1));
    return "page " + std::to_string(page) + " line " + std::to_string(index - 18 * (page - 1) + 1);
}

std::string trimRight(std::string_view s) {
    size_t end = s.size();
    while (end > 0 && (s[end - 1] == ' ' || s[end - 1] == '\r')) --end;
    return std::string(s.substr(0, end));
}

bool printableAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 32 && c <= 126; });
}

// Writes `text` at the start of a record. A record holds no more than its
// 82 bytes: the rest of a longer line is dropped (such a line has already
// been reported, so the file is never used).
void putRecord(std::vector<uint8_t>& file, int record, std::string_view text) {
    const size_t at = static_cast<size_t>(record - 1) * HelpRecordBytes;
    const std::string_view kept = text.substr(0, HelpRecordBytes);
    std::copy(kept.begin(), kept.end(), file.begin() + static_cast<long>(at));
}

bool blankRecord(std::string_view r) {
    return std::all_of(r.begin(), r.end(), [](char c) { return c == ' '; });
}

// The faults found in the source, in the order they are found, each as
// "NAME:LINE: message".
class Faults {
  public:
    explicit Faults(std::string_view sourceName) : where_(sourceName) {}
    void add(int line, const std::string& msg) {
        list_.push_back(where_ + ":" + std::to_string(line) + ": " + msg);
    }
    std::vector<std::string> take() && { return std::move(list_); }

  private:
    std::string where_;
    std::vector<std::string> list_;
};

// The source's lines without their line ends (LF or CR LF); a last line
// without one counts too, an empty one after the last line end does not.
std::vector<std::string_view> sourceLines(std::string_view source) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view raw = source.substr(pos, end - pos);
        pos = end + 1;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        lines.push_back(raw);
    }
    return lines;
}

// The argument of a directive: what follows its first `length` characters,
// without blanks on either side.
std::string directiveArgument(std::string_view raw, size_t length) {
    std::string arg = trimRight(raw.substr(length));
    arg.erase(0, arg.find_first_not_of(' '));
    return arg;
}

// A page marker's number, 1 to 99; nothing for anything else.
std::optional<int> pageNumber(const std::string& arg) {
    if (arg.empty() || arg.size() > 2 ||
        !std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int page = std::stoi(arg);
    if (page < 1) return std::nullopt;
    return page;
}

// The source read into topics, each with its title and its text lines.
struct HelpSource {
    std::vector<SourceTopic> topics;
    std::map<std::string, int> seenAt;  // a known topic's name: the line of its marker
    int lineCount = 0;
};

// Reads the source line by line, reporting each fault of a line as it
// comes to it.
class SourceReader {
  public:
    explicit SourceReader(Faults& faults) : faults_(faults) {}

    void readLine(std::string_view raw, int lineNo) {
        if (raw.starts_with("@#")) return;
        if (raw.starts_with("@topic")) return readTopicMarker(raw, lineNo);
        if (raw.starts_with("@page")) return readPageMarker(raw, lineNo);
        if (raw.starts_with("@")) {
            faults_.add(lineNo, "unknown directive \"" + trimRight(raw) + "\"");
            return;
        }
        readTextLine(raw, lineNo);
    }

    HelpSource finish(int lineCount) {
        reportDanglingPage();
        source_.lineCount = lineCount;
        return std::move(source_);
    }

  private:
    void readTopicMarker(std::string_view raw, int lineNo) {
        const std::string name = directiveArgument(raw, 6);
        if (raw.size() > 6 && raw[6] != ' ') {
            faults_.add(lineNo, "unknown directive \"" + trimRight(raw) + "\"");
            source_.topics.push_back({nullptr, lineNo, {}, {}});
            return;
        }
        const HelpTopicEntry* entry = findTopic(name);
        if (!entry) {
            faults_.add(lineNo, "unknown topic \"" + name + "\"");
        } else if (auto it = source_.seenAt.find(name); it != source_.seenAt.end()) {
            faults_.add(lineNo, "topic " + name + " appears twice (first at line " +
                                    std::to_string(it->second) + ")");
            entry = nullptr;
        } else {
            source_.seenAt[name] = lineNo;
        }
        reportDanglingPage();
        // An unknown or repeated topic is still collected, so that its
        // lines are checked too, but it is never written.
        source_.topics.push_back({entry, lineNo, {}, {}});
    }

    void readPageMarker(std::string_view raw, int lineNo) {
        const std::optional<int> page = pageNumber(directiveArgument(raw, 5));
        if (!page) {
            faults_.add(lineNo, "bad page marker \"" + trimRight(raw) + "\"");
        } else if (source_.topics.empty() || !source_.topics.back().title) {
            faults_.add(lineNo, "page marker before a topic's title");
        } else {
            pendingPage_ = *page;
            pendingPageLine_ = lineNo;
        }
    }

    // A title or text line: the first line after a topic's marker is its
    // title, the rest its text.
    void readTextLine(std::string_view raw, int lineNo) {
        if (source_.topics.empty()) {
            if (!trimRight(raw).empty()) faults_.add(lineNo, "text before the first @topic");
            return;
        }
        SourceTopic& t = source_.topics.back();
        const std::string text = trimRight(raw);
        const std::string label = lineLabel(t);
        if (!printableAscii(text))
            faults_.add(lineNo, label + ": a tab, control or non-ASCII character");
        if (text.size() > static_cast<size_t>(HelpLineChars))
            faults_.add(lineNo, label + ": " + std::to_string(text.size()) +
                                    " characters, at most 80 fit a line");
        if (!t.title) {
            checkTitleColumns(text, label, lineNo);
            t.title = SourceLine{text, lineNo};
            return;
        }
        checkPageStart(t);
        t.text.push_back({text, lineNo});
    }

    // How a fault names the line it is about: the title, or the place on
    // the topic's pages where the next text line would show.
    static std::string lineLabel(const SourceTopic& t) {
        const std::string name = "topic " + topicName(t);
        if (!t.title) return name + " title";
        return name + " " +
               placeOf(t.entry ? t.entry->topic : HelpTopic{}, static_cast<int>(t.text.size()));
    }

    static std::string topicName(const SourceTopic& t) { return t.entry ? t.entry->name : "?"; }

    void checkTitleColumns(const std::string& text, const std::string& label, int lineNo) {
        for (int c = 1; c <= static_cast<int>(text.size()); ++c)
            if (titleColumnReserved(c) && text[c - 1] != ' ') {
                faults_.add(lineNo, label + ": column " + std::to_string(c) +
                                        " must stay blank for the page number");
                return;
            }
    }

    // A page marker waiting for this text line must stand where its page
    // starts.
    void checkPageStart(const SourceTopic& t) {
        if (!pendingPage_) return;
        const int expected = 18 * (pendingPage_ - 1);
        if (static_cast<int>(t.text.size()) != expected)
            faults_.add(pendingPageLine_,
                        "topic " + topicName(t) + ": page " + std::to_string(pendingPage_) +
                            " starts at text line " + std::to_string(expected + 1) +
                            ", the marker stands before line " + std::to_string(t.text.size() + 1));
        pendingPage_ = 0;
    }

    void reportDanglingPage() {
        if (pendingPage_) faults_.add(pendingPageLine_, "@page with no text line after it");
        pendingPage_ = 0;
    }

    Faults& faults_;
    HelpSource source_;
    // A page marker waiting for the next text line: its page (0 for none)
    // and its source line.
    int pendingPage_ = 0;
    int pendingPageLine_ = 0;
};

HelpSource readHelpSource(std::string_view source, Faults& faults) {
    SourceReader reader(faults);
    const std::vector<std::string_view> lines = sourceLines(source);
    for (size_t i = 0; i < lines.size(); ++i) reader.readLine(lines[i], static_cast<int>(i) + 1);
    return reader.finish(static_cast<int>(lines.size()));
}

// Every record of the file blank, each with its CR LF.
std::vector<uint8_t> blankHelpFile() {
    int lastRecord = 0;
    for (const auto& e : Topics) lastRecord = std::max(lastRecord, e.topic.lastRecord());
    std::vector<uint8_t> file(static_cast<size_t>(lastRecord) * HelpRecordBytes);
    const std::string blank = std::string(HelpLineChars, ' ') + "\r\n";
    for (int r = 1; r <= lastRecord; ++r) putRecord(file, r, blank);
    return file;
}

// Writes a known topic's title and text into its records, unless it has
// no title or more text lines than its pages show. Blank lines at the end
// of a topic's text are dropped first.
void writeTopic(std::vector<uint8_t>& file, SourceTopic& t, Faults& faults) {
    while (!t.text.empty() && t.text.back().text.empty()) t.text.pop_back();
    if (!t.entry) return;
    const HelpTopic& ht = t.entry->topic;
    if (!t.title) {
        faults.add(t.line, std::string("topic ") + t.entry->name + " has no title");
        return;
    }
    const int budget = textBudget(ht);
    if (static_cast<int>(t.text.size()) > budget) {
        faults.add(t.text[static_cast<size_t>(budget)].line,
                   std::string("topic ") + t.entry->name + " has " + std::to_string(t.text.size()) +
                       " text lines, its " + std::to_string(ht.pages) +
                       (ht.pages == 1 ? " page shows " : " pages show ") + std::to_string(budget) +
                       "; this line would fall on record " +
                       std::to_string(ht.firstRecord + 2 + budget) + ", past the topic");
        return;
    }
    putRecord(file, ht.firstRecord, t.title->text);
    for (size_t i = 0; i < t.text.size(); ++i)
        putRecord(file, ht.firstRecord + 2 + static_cast<int>(i), t.text[i].text);
}

// A topic of the table the source never names is reported at its last line.
void reportMissingTopics(const HelpSource& source, Faults& faults) {
    for (const auto& e : Topics)
        if (!source.seenAt.contains(e.name))
            faults.add(source.lineCount, std::string("topic ") + e.name + " is missing");
}

}  // namespace

std::string helpRecord(std::span<const uint8_t> file, int record) {
    std::string out(HelpLineChars, ' ');
    if (record < 1) return out;
    const size_t at = static_cast<size_t>(record - 1) * HelpRecordBytes;
    for (size_t i = 0; i < static_cast<size_t>(HelpLineChars) && at + i < file.size(); ++i)
        out[i] = static_cast<char>(file[at + i]);
    return out;
}

std::span<const HelpTopicEntry> helpTopicTable() {
    return Topics;
}

bool titleColumnReserved(int column) {
    return (column >= 73 && column <= 75) || column >= 78;
}

HelpBuild buildHelpFile(std::string_view source, std::string_view sourceName) {
    Faults faults(sourceName);
    HelpSource read = readHelpSource(source, faults);
    std::vector<uint8_t> file = blankHelpFile();
    for (auto& t : read.topics) writeTopic(file, t, faults);
    reportMissingTopics(read, faults);

    HelpBuild result;
    result.errors = std::move(faults).take();
    if (result.ok()) result.bytes = std::move(file);
    return result;
}

std::vector<std::string> checkHelpFile(std::span<const uint8_t> file) {
    std::vector<std::string> faults;
    if (file.size() % HelpRecordBytes != 0)
        faults.push_back("the file is " + std::to_string(file.size()) +
                         " bytes, not a whole number of 82-byte records");
    const int records = static_cast<int>(file.size() / HelpRecordBytes);
    for (int r = 1; r <= records; ++r) {
        const size_t at = static_cast<size_t>(r - 1) * HelpRecordBytes;
        if (file[at + 80] != '\r' || file[at + 81] != '\n') {
            faults.push_back("record " + std::to_string(r) + " does not end in CR LF");
            continue;
        }
        for (size_t i = 0; i < static_cast<size_t>(HelpLineChars); ++i)
            if (file[at + i] == '\r' || file[at + i] == '\n' || file[at + i] == 0x1A) {
                faults.push_back("record " + std::to_string(r) + " holds a line end at column " +
                                 std::to_string(i + 1));
                break;
            }
    }

    std::vector<bool> owned(static_cast<size_t>(records) + 1, false);
    for (const auto& e : Topics) {
        const HelpTopic& t = e.topic;
        const std::string name = std::string("topic ") + e.name;
        if (t.lastRecord() > records) {
            faults.push_back(name + " needs records up to " + std::to_string(t.lastRecord()) +
                             ", the file has " + std::to_string(records));
            continue;
        }
        for (int r = t.firstRecord; r <= t.lastRecord(); ++r) owned[static_cast<size_t>(r)] = true;
        const std::string title = helpRecord(file, t.firstRecord);
        if (blankRecord(title))
            faults.push_back(name + ": its title record " + std::to_string(t.firstRecord) +
                             " is blank");
        for (int c = 1; c <= HelpLineChars; ++c)
            if (titleColumnReserved(c) && title[static_cast<size_t>(c - 1)] != ' ') {
                faults.push_back(name + ": title column " + std::to_string(c) + " is not blank");
                break;
            }
        if (!blankRecord(helpRecord(file, t.firstRecord + 1)))
            faults.push_back(name + ": record " + std::to_string(t.firstRecord + 1) +
                             ", which is never shown, is not blank");
    }
    for (int r = 1; r <= records; ++r)
        if (!owned[static_cast<size_t>(r)] && !blankRecord(helpRecord(file, r)))
            faults.push_back("record " + std::to_string(r) +
                             " lies between topics but is not blank");
    return faults;
}

}  // namespace kestra
