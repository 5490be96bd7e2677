// Keeping the open form when the program ends other than through the main
// menu: a signal (the terminal closed, a kill, Ctrl+C through the terminal)
// or the final error screen.
//
// The form goes into the forms directory as a form file the file list shows
// and that opens like any other: "~" and the first seven characters of its
// base name ("~NEWFORM" for a form never saved), with its own extension
// (".FM_" for a master, ".FMS" for a filled form). When that name is taken,
// the end of the name gives way to a number ("~INVOIC1" ... "~INVOIC9",
// "~INVOI10" ... "~INVOI99", down to "~1" ... "~9999999"); an existing file
// is never overwritten.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "models/form/form_file.h"
#include "shell/program.h"

namespace kestra {

// The recovery file's name for `baseName` and `extension` on try `n`
// (0 first, then 1, 2, ...); empty when the numbers are used up.
std::string recoveryFileName(const std::string& baseName, const std::string& extension, int n);

// Writes the open form, when it has changes not saved, to its recovery file
// in the forms directory and returns the file's DOS path; nothing when no
// form is open, it has no unsaved changes, or no file could be written.
std::optional<std::string> saveOpenFormForRecovery(Program& p);

// What the program says on its standard error after it kept the form: the
// file it wrote, by its host path.
std::string recoveryNotice(const Program& p, const std::string& dosPath);

// The same for a crash, from a signal handler, where nothing may allocate
// and the program's strings cannot be trusted: while a form with unsaved
// changes is open, prepare() (at every key wait) keeps the recovery file's
// directory, name and extension ready in fixed buffers; save() (in the
// handler) encodes the form's grids into a buffer reserved in advance and
// creates the file with open, write and close alone, never replacing one,
// then says on standard error where it is.
class CrashRecovery {
  public:
    explicit CrashRecovery(Program& p) : program_(p) {}
    CrashRecovery(const CrashRecovery&) = delete;
    CrashRecovery& operator=(const CrashRecovery&) = delete;

    // For TerminalConsole::setCrashSaver.
    static void prepare(void* self);
    static void save(void* self);

  private:
    static constexpr size_t MaxPath = 4096;
    Program& program_;
    bool armed_ = false;
    // What prepare() last worked from, so it does the work only on a change.
    std::string preparedPath_, preparedBase_;
    FormMode preparedMode_ = FormMode::NewMaster;
    std::array<char, MaxPath> directory_{};  // host directory, with a final '/'
    std::array<char, 9> base_{};             // the form's base name, at most 8
    std::array<char, 5> extension_{};        // ".FM_" or ".FMS"
    std::array<uint8_t, MaxFormFileBytes> bytes_{};
};

}  // namespace kestra
