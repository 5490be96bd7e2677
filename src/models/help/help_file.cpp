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
    HelpBuild result;
    const std::string where(sourceName);
    auto fail = [&](int line, const std::string& msg) {
        result.errors.push_back(where + ":" + std::to_string(line) + ": " + msg);
    };

    std::vector<SourceTopic> topics;
    std::map<std::string, int> seenAt;
    // A page marker waiting for the next text line: its page (0 for none)
    // and its source line.
    int pendingPage = 0;
    int pendingPageLine = 0;

    int lineNo = 0;
    size_t pos = 0;
    while (pos < source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string_view::npos) end = source.size();
        std::string_view raw = source.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

        if (raw.starts_with("@#")) continue;
        if (raw.starts_with("@topic")) {
            std::string name = trimRight(raw.substr(6));
            name.erase(0, name.find_first_not_of(' '));
            if (raw.size() > 6 && raw[6] != ' ') {
                fail(lineNo, "unknown directive \"" + trimRight(raw) + "\"");
                topics.push_back({nullptr, lineNo, {}, {}});
                continue;
            }
            const HelpTopicEntry* entry = findTopic(name);
            if (!entry) {
                fail(lineNo, "unknown topic \"" + name + "\"");
            } else if (auto it = seenAt.find(name); it != seenAt.end()) {
                fail(lineNo, "topic " + name + " appears twice (first at line " +
                                 std::to_string(it->second) + ")");
                entry = nullptr;
            } else {
                seenAt[name] = lineNo;
            }
            if (pendingPage) fail(pendingPageLine, "@page with no text line after it");
            pendingPage = 0;
            // An unknown or repeated topic is still collected, so that its
            // lines are checked too, but it is never written.
            topics.push_back({entry, lineNo, {}, {}});
            continue;
        }
        if (raw.starts_with("@page")) {
            std::string arg = trimRight(raw.substr(5));
            arg.erase(0, arg.find_first_not_of(' '));
            int page = 0;
            if (arg.empty() || arg.size() > 2 ||
                !std::all_of(arg.begin(), arg.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
                (page = std::stoi(arg)) < 1) {
                fail(lineNo, "bad page marker \"" + trimRight(raw) + "\"");
            } else if (topics.empty() || !topics.back().title) {
                fail(lineNo, "page marker before a topic's title");
            } else {
                pendingPage = page;
                pendingPageLine = lineNo;
            }
            continue;
        }
        if (raw.starts_with("@")) {
            fail(lineNo, "unknown directive \"" + trimRight(raw) + "\"");
            continue;
        }

        if (topics.empty()) {
            if (!trimRight(raw).empty()) fail(lineNo, "text before the first @topic");
            continue;
        }
        SourceTopic& t = topics.back();
        const std::string name = t.entry ? t.entry->name : "?";
        const std::string text = trimRight(raw);
        const std::string label = t.title ? "topic " + name + " " +
                                                placeOf(t.entry ? t.entry->topic : HelpTopic{},
                                                        static_cast<int>(t.text.size()))
                                          : "topic " + name + " title";
        if (!printableAscii(text)) fail(lineNo, label + ": a tab, control or non-ASCII character");
        if (text.size() > static_cast<size_t>(HelpLineChars))
            fail(lineNo,
                 label + ": " + std::to_string(text.size()) + " characters, at most 80 fit a line");
        if (!t.title) {
            for (int c = 1; c <= static_cast<int>(text.size()); ++c)
                if (titleColumnReserved(c) && text[c - 1] != ' ') {
                    fail(lineNo, label + ": column " + std::to_string(c) +
                                     " must stay blank for the page number");
                    break;
                }
            t.title = SourceLine{text, lineNo};
            continue;
        }
        if (pendingPage) {
            const int expected = 18 * (pendingPage - 1);
            if (static_cast<int>(t.text.size()) != expected)
                fail(pendingPageLine, "topic " + name + ": page " + std::to_string(pendingPage) +
                                          " starts at text line " + std::to_string(expected + 1) +
                                          ", the marker stands before line " +
                                          std::to_string(t.text.size() + 1));
            pendingPage = 0;
        }
        t.text.push_back({text, lineNo});
    }
    if (pendingPage) fail(pendingPageLine, "@page with no text line after it");

    std::vector<uint8_t> file;
    int lastRecord = 0;
    for (const auto& e : Topics) lastRecord = std::max(lastRecord, e.topic.lastRecord());
    file.resize(static_cast<size_t>(lastRecord) * HelpRecordBytes);
    for (int r = 1; r <= lastRecord; ++r) {
        std::string blank(HelpLineChars, ' ');
        blank += "\r\n";
        putRecord(file, r, blank);
    }

    for (auto& t : topics) {
        while (!t.text.empty() && t.text.back().text.empty()) t.text.pop_back();
        if (!t.entry) continue;
        const HelpTopic& ht = t.entry->topic;
        if (!t.title) {
            fail(t.line, std::string("topic ") + t.entry->name + " has no title");
            continue;
        }
        const int budget = textBudget(ht);
        if (static_cast<int>(t.text.size()) > budget) {
            fail(t.text[static_cast<size_t>(budget)].line,
                 std::string("topic ") + t.entry->name + " has " + std::to_string(t.text.size()) +
                     " text lines, its " + std::to_string(ht.pages) +
                     (ht.pages == 1 ? " page shows " : " pages show ") + std::to_string(budget) +
                     "; this line would fall on record " +
                     std::to_string(ht.firstRecord + 2 + budget) + ", past the topic");
            continue;
        }
        putRecord(file, ht.firstRecord, t.title->text);
        for (size_t i = 0; i < t.text.size(); ++i)
            putRecord(file, ht.firstRecord + 2 + static_cast<int>(i), t.text[i].text);
    }
    for (const auto& e : Topics)
        if (!seenAt.contains(e.name)) fail(lineNo, std::string("topic ") + e.name + " is missing");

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
