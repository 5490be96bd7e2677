// Opening the print plug-in (print_plugin.h) on first use, and the printer
// ports of the program that hand their jobs to it: the CUPS spooler and the
// print preview into a PDF. Nothing of the plug-in is loaded until a job
// needs it; a plug-in that cannot be found or used is a device fault (25)
// that names it, never a crash.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/printer/print_plugin.h"
#include "platform/printer/printer_port.h"

namespace kestra {

// Where the plug-in may be for the executable `exe`, best first: the
// install location (the executable's directory + `relativeToBin`, e.g.
// "../lib/kestra/plugins"), then beside the executable (the build tree's build/app).
// Pure: nothing is looked at on disk.
std::vector<std::filesystem::path> printPluginCandidates(const std::filesystem::path& exe,
                                                         const std::string& relativeToBin);

class PrintPlugin {
  public:
    // The plug-in is the first of `candidates` that exists.
    explicit PrintPlugin(std::vector<std::filesystem::path> candidates);
    // The plug-in is the first that exists of the candidates `find` names
    // when the first job needs it.
    using CandidateFinder = std::function<std::vector<std::filesystem::path>()>;
    explicit PrintPlugin(CandidateFinder find);
    ~PrintPlugin();
    PrintPlugin(const PrintPlugin&) = delete;
    PrintPlugin& operator=(const PrintPlugin&) = delete;

    // The running program's plug-in (its own executable, symbolic links
    // resolved, see printPluginCandidates), looked for when the first job
    // needs it: nothing of it is looked up at start-up.
    static std::shared_ptr<PrintPlugin> forProgram(const std::string& relativeToBin);

    // The plug-in's table, opened at the first call. Throws DosError 25
    // ("libkestra-print.so missing", or "... unusable" for one that cannot
    // be loaded or is of another version); every later call throws the
    // same.
    const kestra_print_plugin& table();
    // Whether the plug-in has been opened.
    bool loaded() const { return table_ != nullptr; }

    // The whole message of the first printing failure whose short reason
    // alone went to the screen (the plug-in missing, the preview's font
    // missing), for the program to say on standard error as it ends.
    const std::optional<std::string>& problem() const { return problem_; }

    // A failed call's status as the DosError the ports throw; the first such
    // whole message is kept as problem().
    [[noreturn]] void fail(const kestra_print_status& status);

  private:
    CandidateFinder find_;
    void* handle_ = nullptr;
    const kestra_print_plugin* table_ = nullptr;
    std::optional<std::string> refusal_;  // why the plug-in cannot be used
    std::optional<std::string> problem_;
};

// The CUPS client inside the plug-in, as a spooler's submit function.
SpoolSubmit pluginCupsSubmit(std::shared_ptr<PrintPlugin> plugin);

// A print preview into the PDF file `path` through the plug-in: a job's
// bytes are collected and at the end of the job laid out with the
// definition `definition` gives then (the user may pick another one between
// jobs); the jobs of one run are pages of one file. Failures (the font is
// missing, the PDF cannot be written) are device faults (25).
std::unique_ptr<PrinterPort> makePluginPdfPrinterPort(std::string path, DefinitionSource definition,
                                                      std::shared_ptr<PrintPlugin> plugin);

}  // namespace kestra
