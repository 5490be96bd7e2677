// kestra-fill's command line read into one record: the options table, each
// value checked as it is read, then what each mode may take.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "models/batch/copies.h"
#include "models/preview/printed_page.h"
#include "platform/printer/printer_port.h"

namespace kestra::fill {

// A wrong command line: its reason, refused as the program refuses one.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class Mode { Fill, Fields, Export };

// The records one run takes: every record whose number (from 1, after a
// header) less one leaves `index` when divided by `count`.
struct Shard {
    size_t index = 0;  // from 0
    size_t count = 1;
    bool owns(size_t number) const { return (number - 1) % count == index; }
    // The number of the k-th record (from 0) this shard takes.
    size_t numberOf(size_t k) const { return index + 1 + k * count; }
};

struct Options {
    Mode mode = Mode::Fill;
    std::vector<std::string> files;
    std::optional<std::string> outDir;
    std::optional<std::string> pdfFile;
    std::optional<std::string> nameColumn;
    std::optional<std::string> printerFile;
    std::optional<PaperKind> paper;
    std::optional<char> delimiter;
    size_t jobs = 0;  // 0: every core available
    Shard shard;
    bool print = false;
    bool header = false;
    bool force = false;
    bool truncate = false;
    bool unidirectional = false;
    bool fieldsOnly = false;
    bool align = false;
    bool raw = false;
    bool help = false;
    bool version = false;
    bool jobsGiven = false, shardGiven = false;
    PitchChoice pitch = PitchChoice::Default;
    std::optional<CupsSendChoice> cups;
};

// The options of `args` (the arguments after the program name), checked
// against the mode they choose. Throws UsageError.
Options parseOptions(const std::vector<std::string>& args);

}  // namespace kestra::fill
