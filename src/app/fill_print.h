// --print: each copy printed as a job of its own, in record order, the
// jobs made on every core and sent one after another; and the print jobs
// a preview lays out too (a copy's, the alignment page's).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/fill_options.h"
#include "app/fill_records.h"
#include "models/batch/fill.h"
#include "models/print/printer_profile.h"

namespace kestra::fill {

// A print job made on a worker: the engine's bytes and the job's title.
struct MadeJob {
    std::vector<uint8_t> bytes;
    std::string title;
};

MadeJob makeJob(FormDocument& doc, const PrinterProfile& profile, const std::string& title);

// The alignment page's job, where one is asked for.
std::optional<MadeJob> alignmentJob(const BatchMaster& master, const PrinterProfile& profile,
                                    const Options& o);

// The alignment page where asked for, then a job for each record of `data`
// (none without data), sent through the port the environment makes.
// Returns one of FillExit.
int printCopies(DataFile* data, const BatchMaster& master, const PrinterProfile& profile,
                const FillRun& run);

}  // namespace kestra::fill
