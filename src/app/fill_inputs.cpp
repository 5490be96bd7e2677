/*
 * Opens and reads what a run needs from the host's disk, and turns the lower layers' errors into
 * InputError messages that name the file. Files beside the master are reached through a DOS drive
 * mapped onto its directory, while paths from the command line are read directly. The CSV data
 * goes through DataFile: start() samples it, open() rewinds it and sets up a parser, and next()
 * then hands out records. open() may be called again for another pass, and must come before the
 * first next().
 */
#include "app/fill_inputs.h"

#include <ostream>

#include "app/fill_report.h"
#include "models/form/form_file.h"
#include "models/print/printer_definition.h"
#include "models/print/settings_file.h"

namespace kestra::fill {

namespace {

namespace fs = std::filesystem;

// The letter of the drive DriveRoot is the root of.
constexpr char DriveLetter = 'C';
// The start of the data the delimiter is recognised from.
constexpr size_t DelimiterSampleBytes = size_t{4} << 20;

// The definition KS.INI in `dir` names, or PLAIN without a KS.INI.
PrinterProfile profileBeside(const fs::path& dir, std::ostream& err) {
    // Only a missing KS.INI falls back to the plain printer. One that exists but cannot be read,
    // or that names a missing or damaged definition, stops the run.
    DosFileSystem dos = driveOn(dir);
    const std::string ini = (dir / SettingsFileName).string();
    std::string padded;
    try {
        padded = readSettingsFile(dos, std::string(DriveRoot) + SettingsFileName);
    } catch (const DosError& e) {
        if (e.code != ErrorCodes::FileNotFound) throw InputError(ini + ": " + e.what());
        err << Program << ": no " << SettingsFileName << " beside the master: printing on the "
            << PlainPrinterName << " printer\n";
        return plainPrinterProfile();
    }
    // Worked out before the try block, so that both handlers can name the file.
    const std::string named = (dir / definitionFileName(padded)).string();
    try {
        return readNamedDefinition(dos, DriveRoot, padded);
    } catch (const DosError& e) {
        throw InputError(ini + " names " + named + ", which cannot be read (" +
                         (e.code == ErrorCodes::FileNotFound ? "not found" : e.what()) + ")");
    } catch (const DamagedDefinition& e) {
        throw InputError(named + ": a damaged printer definition (" + e.what() + ")");
    }
}

}  // namespace

std::vector<uint8_t> readNamedFile(const std::string& path, size_t maxBytes) {
    try {
        return readHostFile(path, maxBytes);
    } catch (const DosError& e) {
        throw InputError(path + ": " + e.detail);
    }
}

std::string fileNameOf(const std::string& path) {
    return fs::path(path).filename().string();
}

BatchMaster loadMaster(const std::string& path) {
    // The extra byte shows that a file is over the limit without reading all of it.
    const std::vector<uint8_t> bytes = readNamedFile(path, MaxFormFileBytes + 1);
    if (bytes.size() > MaxFormFileBytes) throw InputError(path + ": not a form file (too long)");
    try {
        return masterFromFile(bytes, fileNameOf(path));
    } catch (const MasterError& e) {
        throw InputError(path + ": " + e.what());
    }
}

fs::path directoryOf(const std::string& path) {
    const fs::path dir = fs::path(path).parent_path();
    // A bare name such as "MASTER.FM_" has an empty parent path, which stands for the current
    // directory.
    return dir.empty() ? fs::path(".") : dir;
}

DosFileSystem driveOn(const fs::path& dir) {
    DriveMap drives;
    drives.map(DriveLetter, dir);
    return DosFileSystem(drives, DriveRoot);
}

PrinterProfile loadProfile(const std::optional<std::string>& printerFile, const std::string& master,
                           std::ostream& err) {
    // With a definition named on the command line, KS.INI is not looked at.
    if (!printerFile) return profileBeside(directoryOf(master), err);
    try {
        return parsePrinterDefinition(readNamedFile(*printerFile, MaxDefinitionBytes));
    } catch (const DamagedDefinition& e) {
        throw InputError(*printerFile + ": a damaged printer definition (" + e.what() + ")");
    }
}

DataFile::DataFile(const std::string& path) : path_(path) {
    try {
        file_ = std::make_unique<HostFileStream>(path);
    } catch (const DosError& e) {
        throw InputError(path + ": " + e.detail);
    }
}

std::string DataFile::start() {
    std::string bytes(DelimiterSampleBytes, '\0');
    size_t n = 0;
    // A read may return less than asked for, so reading goes on until the sample of 4 MiB is full
    // or a read gives 0 bytes. got starts at 1 only to enter the loop.
    for (size_t got = 1; n < bytes.size() && got > 0; n += got)
        got = read(bytes.data() + n, bytes.size() - n);
    // Drops the unused zero bytes of a file shorter than the sample.
    bytes.resize(n);
    return bytes;
}

void DataFile::open(char delimiter, CsvLimits limits) {
    try {
        // start() or an earlier pass has moved the file position, so it goes back before a new
        // parser is made.
        file_->rewind();
    } catch (const DosError& e) {
        throw InputError(path_ + ": " + e.detail);
    }
    // The callback holds this object's address, so the DataFile must stay where it is while
    // records are read.
    csv_ = std::make_unique<CsvStream>([this](char* b, size_t n) { return read(b, n); }, delimiter,
                                       limits);
}

bool DataFile::next(CsvRecord& record) {
    try {
        // open() must have run, as csv_ is null until then.
        return csv_->next(record);
    } catch (const CsvError& e) {
        throw InputError(path_ + " line " + std::to_string(e.line) + ": " + e.what());
    }
}

size_t DataFile::read(char* buffer, size_t size) {
    try {
        // Used by both start() and the parser's callback. next() catches only CsvError, so a disk
        // error raised here keeps its own message and gets no line number.
        return file_->read(buffer, size);
    } catch (const DosError& e) {
        throw InputError(path_ + ": " + e.detail);
    }
}

}  // namespace kestra::fill
