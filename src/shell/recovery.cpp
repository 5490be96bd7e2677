// Writing the open form to a recovery file, from the normal course of the
// program and from a crash's signal handler: one plan, one writer, one
// message for both.
#include "shell/recovery.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "models/form/form_file.h"
#include "models/form/form_mode.h"
#include "platform/dos/keep_file.h"

namespace kestra {

namespace {

constexpr char RecoveryMark = '~';
constexpr const char* UnnamedForm = "NEWFORM";
constexpr size_t MaxNumberDigits = dosname::MaxBaseLength - 1;  // after the mark
constexpr unsigned UnknownFileMode = 0600;  // a form file that cannot be examined

// recoveryFileName into a fixed buffer, as a signal handler may build it.
bool recoveryNameInto(const char* base, const char* extension, long n, char (&out)[16]) {
    if (*base == '\0') base = UnnamedForm;
    char digits[24];
    size_t count = 0;
    for (long rest = n; rest > 0; rest /= 10) digits[count++] = static_cast<char>('0' + rest % 10);
    if (count > MaxNumberDigits) return false;
    const size_t keep = std::min(std::strlen(base), MaxNumberDigits - count);
    size_t at = 0;
    out[at++] = RecoveryMark;
    std::memcpy(out + at, base, keep);
    at += keep;
    while (count > 0) out[at++] = digits[--count];
    const size_t extensionLength = std::min<size_t>(std::strlen(extension), 4);
    std::memcpy(out + at, extension, extensionLength);
    out[at + extensionLength] = '\0';
    return true;
}

// The naming rule for keepWholeFile, over the plan's base and extension.
bool planName(const void* context, long n, char (&out)[16]) {
    const RecoveryPlan& plan = *static_cast<const RecoveryPlan*>(context);
    return recoveryNameInto(plan.base.data(), plan.extension.data(), n, out);
}

// Appends `text` to the message being built in out[0..room).
struct NoticeWriter {
    char* out;
    size_t room;
    size_t at = 0;
    void put(const char* text) {
        for (; *text && at + 1 < room; ++text) out[at++] = *text;
        out[at] = '\0';
    }
};

template <size_t N>
bool copyInto(std::array<char, N>& to, const std::string& from) {
    if (from.size() >= N) return false;
    std::memcpy(to.data(), from.c_str(), from.size() + 1);
    return true;
}

}  // namespace

std::string recoveryFileName(const std::string& baseName, const std::string& extension, int n) {
    char name[16];
    if (baseName.size() > dosname::MaxBaseLength || extension.size() > 4) return {};
    if (!recoveryNameInto(baseName.c_str(), extension.c_str(), n, name)) return {};
    return name;
}

std::string recoveryStateDirectory(const char* xdgStateHome, const char* home) {
    // A relative XDG_STATE_HOME is ignored, as desktop tools ignore it.
    if (xdgStateHome != nullptr && xdgStateHome[0] == '/')
        return std::string(xdgStateHome) + "/kestra";
    if (home != nullptr && home[0] == '/') {
        std::string h = home;
        if (h.back() != '/') h += '/';
        return h + ".local/state/kestra";
    }
    return {};
}

unsigned recoveryFileMode(const std::string& lastFileName, const std::string& formFile) {
    // A new form's copy is as private as any new file of the user's; the
    // copy of a form from a file is as private as that file (and private
    // when the file cannot be examined).
    if (lastFileName.empty()) return newFileMode();
    return formFile.empty() ? UnknownFileMode : hostFileMode(formFile.c_str(), UnknownFileMode);
}

bool planRecovery(const Program& p, const std::string& stateDirectory, RecoveryPlan& plan,
                  std::string* formFileOut) {
    if (!p.formOpen || !p.doc.modified()) return false;
    const std::string base = p.doc.baseName.empty() ? UnnamedForm : p.doc.baseName;
    // A forms directory that the drives cannot name any more (it is gone) is
    // shown by its DOS path, and the copy goes to the state directory.
    std::string dir = p.paths.currentPath;
    plan.formsDirectoryMapped = false;
    std::string formFile;
    try {
        dir = p.dos.toHost(p.paths.file(recoveryFileName(base, ".FM_", 0))).parent_path().string();
        plan.formsDirectoryMapped = true;
        if (!p.doc.lastFileName.empty())
            formFile = p.dos.toHost(p.paths.file(p.doc.lastFileName)).string();
    } catch (const DosError&) {
        // What could be mapped stands.
    }
    if (!copyInto(plan.formsDirectory, dir) || !copyInto(plan.stateDirectory, stateDirectory) ||
        !copyInto(plan.base, base) || !copyInto(plan.extension, formFileExtension(p.formMode)))
        return false;
    plan.mode = recoveryFileMode(p.doc.lastFileName, formFile);
    if (formFileOut != nullptr) *formFileOut = formFile;
    return true;
}

void keepRecoveryCopy(const RecoveryPlan& plan, const uint8_t* bytes, size_t length,
                      RecoveryResult& result) {
    result.keptIn[0] = '\0';
    result.formsError =
        plan.formsDirectoryMapped
            ? keepWholeFile(plan.formsDirectory.data(), KeepDirectory::AsItIs, bytes, length,
                            plan.mode, planName, &plan, result.keptIn.data(), result.keptIn.size())
            : ENOENT;
    result.stateError = 0;
    if (result.formsError == 0) return;
    result.keptIn[0] = '\0';
    if (plan.stateDirectory[0] == '\0') {
        result.stateError = NoStateDirectory;
        return;
    }
    result.stateError =
        keepWholeFile(plan.stateDirectory.data(), KeepDirectory::Private, bytes, length, plan.mode,
                      planName, &plan, result.keptIn.data(), result.keptIn.size());
    if (result.stateError != 0) result.keptIn[0] = '\0';
}

void recoveryNoticeInto(const RecoveryPlan& plan, const RecoveryResult& result, bool crashed,
                        char* out, size_t room) {
    NoticeWriter w{out, room};
    w.put(crashed ? "kestra: the program failed; the open form had unsaved changes; "
                  : "kestra: the open form had unsaved changes; ");
    if (result.kept() && result.formsError == 0) {
        w.put("they are kept in ");
        w.put(result.keptIn.data());
        return;
    }
    if (result.kept()) {
        w.put("the forms directory ");
        w.put(plan.formsDirectory.data());
        w.put(" could not take them (");
        w.put(keepErrorText(result.formsError));
        w.put("), so they are kept in ");
        w.put(result.keptIn.data());
        return;
    }
    w.put("they could not be kept: ");
    w.put(plan.formsDirectory.data());
    w.put(": ");
    w.put(keepErrorText(result.formsError));
    w.put("; ");
    if (result.stateError == NoStateDirectory) {
        w.put(keepErrorText(result.stateError));
        return;
    }
    w.put(plan.stateDirectory.data());
    w.put(": ");
    w.put(keepErrorText(result.stateError));
}

RecoveryOutcome saveOpenFormForRecovery(Program& p, const std::string& stateDirectory) {
    RecoveryOutcome outcome;
    // About 16 kB of paths: on the heap, not on the stack of a program that
    // is ending.
    auto plan = std::make_unique<RecoveryPlan>();
    if (!planRecovery(p, stateDirectory, *plan)) {
        // A form with changes whose names do not fit the plan's buffers.
        if (p.formOpen && p.doc.modified()) {
            outcome.needed = true;
            outcome.notice =
                "kestra: the open form had unsaved changes; they could not be kept: the path of "
                "its directory is too long";
        }
        return outcome;
    }
    outcome.needed = true;
    std::vector<uint8_t> bytes(MaxFormFileBytes);
    bytes.resize(encodeStorableForm(p.doc, bytes));
    auto result = std::make_unique<RecoveryResult>();
    keepRecoveryCopy(*plan, bytes.data(), bytes.size(), *result);
    std::vector<char> notice(3 * RecoveryPlan::MaxPath);
    recoveryNoticeInto(*plan, *result, false, notice.data(), notice.size());
    outcome.kept = result->kept();
    if (outcome.kept) outcome.keptIn = result->keptIn.data();
    outcome.notice = notice.data();
    return outcome;
}

void CrashRecovery::prepare(void* self) {
    CrashRecovery& c = *static_cast<CrashRecovery*>(self);
    const Program& p = c.program_;
    // Unarmed while the plan changes, so a crash meanwhile writes nothing
    // half-planned.
    c.armed_ = 0;
    if (!p.formOpen || !p.doc.modified()) return;
    const bool same = c.planned_ && c.plannedPath_ == p.paths.currentPath &&
                      c.plannedBase_ == p.doc.baseName && c.plannedFile_ == p.doc.lastFileName &&
                      c.plannedMode_ == p.formMode;
    if (same) {
        // The paths stand; the form file's mode is read again, since it may
        // have changed since.
        c.plan_.mode = recoveryFileMode(c.plannedFile_, c.formFile_);
    } else {
        c.planned_ = planRecovery(p, c.stateDirectory_, c.plan_, &c.formFile_);
        c.plannedPath_ = p.paths.currentPath;
        c.plannedBase_ = p.doc.baseName;
        c.plannedFile_ = p.doc.lastFileName;
        c.plannedMode_ = p.formMode;
    }
    c.armed_ = c.planned_ ? 1 : 0;
}

int CrashRecovery::save(void* self) {
    CrashRecovery& c = *static_cast<CrashRecovery*>(self);
    if (!c.armed_) return 0;
    const size_t length = encodeStorableForm(c.program_.doc, c.bytes_);
    if (length == 0) {
        writeStandardError(
            "kestra: the program failed; the open form had unsaved changes; they could not be "
            "kept: the form could not be encoded\n");
        return ExitFormNotKept;
    }
    keepRecoveryCopy(c.plan_, c.bytes_.data(), length, c.result_);
    recoveryNoticeInto(c.plan_, c.result_, true, c.notice_.data(), c.notice_.size());
    writeStandardError(c.notice_.data());
    writeStandardError("\n");
    return c.result_.kept() ? 0 : ExitFormNotKept;
}

}  // namespace kestra
