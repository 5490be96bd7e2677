// The files kestra-fill reads: the master, the printer profile a print is
// made with, and the CSV data, read as a stream as often as a run needs.
// A file that cannot be read, or is not what it should be, is an
// InputError that names it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "models/batch/csv.h"
#include "models/batch/fill.h"
#include "models/print/printer_profile.h"
#include "platform/dos/dos.h"

namespace kestra::fill {

// Bad input found before anything was written: one message.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The extension of the saved copies.
inline constexpr const char* CopyExtension = ".FMS";
// The drive a directory of the command line is seen through.
inline constexpr const char* DriveRoot = "C:\\";

// Up to `maxBytes` of the file at `path`.
std::vector<uint8_t> readNamedFile(const std::string& path, size_t maxBytes);
std::string fileNameOf(const std::string& path);
BatchMaster loadMaster(const std::string& path);

// The directory a file lies in, for the drive its neighbours are read
// through.
std::filesystem::path directoryOf(const std::string& path);
// `dir` as the drive DriveRoot is the root of.
DosFileSystem driveOn(const std::filesystem::path& dir);

// The printer profile of a print or preview: `printerFile`'s definition,
// else the one KS.INI beside `master` names (PLAIN without a KS.INI, as the
// program starts then, said on `err`).
PrinterProfile loadProfile(const std::optional<std::string>& printerFile, const std::string& master,
                           std::ostream& err);

// The CSV file of a fill, read as a stream from its start as often as the
// run needs.
class DataFile {
  public:
    explicit DataFile(const std::string& path);
    const std::string& name() const { return path_; }
    // The first bytes, for recognising the delimiter.
    std::string start();
    // Reads from the start again.
    void open(char delimiter, CsvLimits limits);
    bool next(CsvRecord& record);

  private:
    size_t read(char* buffer, size_t size);
    std::string path_;
    std::unique_ptr<HostFileStream> file_;
    std::unique_ptr<CsvStream> csv_;
};

}  // namespace kestra::fill
