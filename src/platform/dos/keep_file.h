// Keeping a file whole or not at all, with only the calls a signal handler
// may make (open, write, fsync, fchmod, link, rename, unlink, mkdir, fstat,
// close): what the program uses to keep an open form when it ends other
// than through its menu, from its normal course and from a crash.
//
// A kept file is written unnamed (or, where the file system cannot hold an
// unnamed file, under a hidden temporary name), flushed, and only then given
// its name, without replacing anything: a name always holds the whole file or
// nothing. Nothing here follows a link at the name it creates, and a step
// that fails removes what the attempt wrote.
//
// Results are error numbers: 0 for success, the host's errno for a failing
// call, or one of the KeepError values below.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestra {

// Errors of this layer's own, beside the host's (which are positive).
enum KeepError : int {
    NoStateDirectory = -1,     // neither XDG_STATE_HOME nor HOME names one
    NotPrivateDirectory = -2,  // a directory of another user, or one others may write
    NamesUsedUp = -3,          // every name of the naming rule is taken
};

// Where a kept file goes: a directory as it is (the forms directory the
// user chose), or a private one that is created when missing.
enum class KeepDirectory { AsItIs, Private };

// The name a kept file gets on try `n` (0, 1, 2, ...), written into `out`
// with its terminating NUL; false when the rule has no further name.
using KeepNameRule = bool (*)(const void* context, long n, char (&out)[16]);

// Keeps `bytes` as a new file in `directory` with exactly the permission
// bits `mode`: written, flushed, then named with the first name of `rule`
// that nothing (no file, link or directory) has, so a name never holds part
// of the bytes and nothing is replaced or written through. A Private
// directory is created when missing (with its missing parents, mode 0700);
// a link in its place is not followed, and a directory of another user or
// one that others may write is refused (NotPrivateDirectory). Returns 0 and
// the file's path in `pathOut` (NUL-terminated, cut to `pathRoom`), or the
// error; on an error nothing of the attempt is left.
int keepWholeFile(const char* directory, KeepDirectory kind, const uint8_t* bytes, size_t length,
                  unsigned mode, KeepNameRule rule, const void* context, char* pathOut,
                  size_t pathRoom);

// Writes `text` to standard error, as a signal handler may.
void writeStandardError(const char* text);

// The permission bits of the host file `path`, or `fallback` when it cannot
// be examined.
unsigned hostFileMode(const char* path, unsigned fallback);

// The permission bits a new file gets: 0666 through the process's umask.
unsigned newFileMode();

// A short lower-case description of an error of this file's functions, safe
// to call from a signal handler (no locale, no allocation).
const char* keepErrorText(int error);

}  // namespace kestra
