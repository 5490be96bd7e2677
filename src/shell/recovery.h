// Keeping the open form when the program ends other than through the main
// menu: a signal (the terminal closed, a kill, Ctrl+C through the terminal),
// a crash or the final error screen.
//
// The form goes into the forms directory as a form file the file list shows
// and that opens like any other: "~" and the first seven characters of its
// base name ("~NEWFORM" for a form never saved), with its own extension
// (".FM_" for a master, ".FMS" for a filled form). When that name is taken,
// the end of the name gives way to a number ("~INVOIC1" ... "~INVOIC9",
// "~INVOI10" ... "~INVOI99", down to "~1" ... "~9999999"); nothing that has
// the name (a file, a link, a directory) is ever replaced or written through.
//
// When the forms directory cannot take the copy (full, read-only, gone), it
// goes under the same rule into the user's state directory,
// $XDG_STATE_HOME/kestra or else ~/.local/state/kestra, created with mode
// 0700 when missing. The copy is whole or not there at all (written, flushed,
// then named), and it has the permission bits of the form's file (a new
// form: 0666 through the umask), never wider.
//
// What the program then says on standard error names the copy only when it
// holds the whole form; otherwise it says that the form could not be kept
// and why, and the program ends with ExitFormNotKept.
#pragma once

#include <array>
#include <csignal>
#include <cstdint>
#include <string>
#include <utility>

#include "models/form/form_file.h"
#include "shell/program.h"

namespace kestra {

// The exit status of a program that ended with a form whose unsaved changes
// could not be kept anywhere.
inline constexpr int ExitFormNotKept = 73;

// The recovery file's name for `baseName` and `extension` on try `n`
// (0 first, then 1, 2, ...); empty when the numbers are used up.
std::string recoveryFileName(const std::string& baseName, const std::string& extension, int n);

// The state directory for recovery copies from the environment's
// XDG_STATE_HOME and HOME (either may be null): XDG_STATE_HOME/kestra when it
// is an absolute path, else HOME/.local/state/kestra; empty when neither
// names one.
std::string recoveryStateDirectory(const char* xdgStateHome, const char* home);

// Everything the copy needs, in fixed buffers, so that a signal handler can
// use it as it stands.
struct RecoveryPlan {
    static constexpr size_t MaxPath = 4096;
    std::array<char, MaxPath> formsDirectory{};  // host directory (a DOS path when not mapped)
    bool formsDirectoryMapped = false;           // false: the drives cannot name it (it is gone)
    std::array<char, MaxPath> stateDirectory{};  // host directory; empty: none
    std::array<char, 9> base{};                  // the form's base name, at most 8
    std::array<char, 5> extension{};             // ".FM_" or ".FMS"
    unsigned mode = 0600;                        // the copy's permission bits
};

// What became of the copy.
struct RecoveryResult {
    int formsError = 0;  // why the forms directory could not take it (0: it did)
    int stateError = 0;  // why the state directory could not, when it was tried
    std::array<char, RecoveryPlan::MaxPath + 16> keptIn{};  // the whole copy; empty: none
    bool kept() const { return keptIn[0] != '\0'; }
};

// The plan for the open form, when it has changes not saved; false when no
// form is open, it has no unsaved changes, or its directory cannot be told.
// `formFile` gets the host path of the form's own file (empty for a new
// form), whose mode the copy takes.
bool planRecovery(const Program& p, const std::string& stateDirectory, RecoveryPlan& plan,
                  std::string* formFile = nullptr);
// The permission bits of a copy of the form last loaded or saved as
// `lastFileName` (empty for a new form), whose host path is `formFile`
// (empty when it cannot be told).
unsigned recoveryFileMode(const std::string& lastFileName, const std::string& formFile);

// Writes the copy by the plan: the forms directory, else the state
// directory. Makes only the calls a signal handler may make.
void keepRecoveryCopy(const RecoveryPlan& plan, const uint8_t* bytes, size_t length,
                      RecoveryResult& result);

// The message for standard error (without a line end), written into `out`
// as a signal handler may; `crashed` for a crash.
void recoveryNoticeInto(const RecoveryPlan& plan, const RecoveryResult& result, bool crashed,
                        char* out, size_t room);

// The end of the program's normal course (a signal, the final error screen):
// what became of the open form's unsaved changes.
struct RecoveryOutcome {
    bool needed = false;  // a form with unsaved changes was open
    bool kept = false;    // and it is whole in `keptIn`
    std::string keptIn;   // host path
    std::string notice;   // what to say on standard error; empty when not needed
};

// Keeps the open form when it has changes not saved.
RecoveryOutcome saveOpenFormForRecovery(Program& p, const std::string& stateDirectory);

// The same for a crash, from a signal handler, where nothing may allocate
// and the program's strings cannot be trusted: while a form with unsaved
// changes is open, prepare() (at every key wait) keeps the plan ready, the
// form file's mode included; save() (in the handler) encodes the form's grids
// into a buffer reserved in advance, keeps the copy and says on standard
// error what became of it. It returns the exit status to end with instead of
// the signal: ExitFormNotKept when the form could not be kept, else 0.
class CrashRecovery {
  public:
    CrashRecovery(Program& p, std::string stateDirectory)
        : program_(p), stateDirectory_(std::move(stateDirectory)) {}
    CrashRecovery(const CrashRecovery&) = delete;
    CrashRecovery& operator=(const CrashRecovery&) = delete;

    // For TerminalConsole::setCrashSaver.
    static void prepare(void* self);
    static int save(void* self);

  private:
    Program& program_;
    std::string stateDirectory_;
    volatile sig_atomic_t armed_ = 0;
    // What the plan was last made from, so that it is made again only on a
    // change.
    bool planned_ = false;
    std::string plannedPath_, plannedBase_, plannedFile_, formFile_;
    FormMode plannedMode_ = FormMode::NewMaster;
    RecoveryPlan plan_{};
    RecoveryResult result_{};
    std::array<char, 3 * RecoveryPlan::MaxPath> notice_{};
    std::array<uint8_t, MaxFormFileBytes> bytes_{};
};

}  // namespace kestra
