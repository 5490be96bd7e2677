// Feeds arbitrary bytes to the form file reader. A file either loads, and
// then saves back to bytes that load to the same form, or is reported as
// damaged with the document reset at width 80. Reading it from disk gives
// the same answer as decoding it in memory.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>

#include "check.h"
#include "models/form/form_file.h"

namespace {

using namespace kestra;
using kestra::fuzz::check;

bool sameForm(const FormDocument& a, const FormDocument& b) {
    if (a.width != b.width || a.rowLength != b.rowLength) return false;
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= a.rowLength[row]; ++col)
            if (a.ch(row, col) != b.ch(row, col) || a.style(row, col) != b.style(row, col) ||
                a.kind(row, col) != b.kind(row, col))
                return false;
    return true;
}

// A scratch directory mapped as drive C, made once per process and removed
// when it ends (libFuzzer ends through exit(), which runs this destructor).
struct ScratchDrive {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kestra-form-fuzz-" + std::to_string(getpid()));
    DosFileSystem dos = [this] {
        std::filesystem::create_directories(dir);
        DriveMap drives;
        drives.map('C', dir);
        return DosFileSystem(drives, "C:\\");
    }();
    ~ScratchDrive() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

DosFileSystem& scratchDrive() {
    static ScratchDrive scratch;
    return scratch.dos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    static FormDocument doc, again, fromDisk;

    const FormDamage damage = decodeForm(doc, bytes);
    check(!formDamageText(damage).empty() || damage == FormDamage::None, "damage has a text");
    if (damage != FormDamage::None) {
        check(doc.width == 80 && doc.widthChoice == 1, "damaged file leaves width 80");
        for (int row = 1; row <= FormRows; ++row) check(doc.rowLength[row] == 0, "reset rows");
    } else {
        for (int row = 1; row <= FormRows; ++row)
            check(doc.rowLength[row] >= 0 && doc.rowLength[row] <= FormMaxColumns, "row length");
        const std::vector<uint8_t> saved = encodeForm(doc);
        check(decodeForm(again, saved) == FormDamage::None, "a saved form loads");
        check(sameForm(doc, again), "a saved form loads unchanged");
    }

    // The same bytes through the disk.
    DosFileSystem& dos = scratchDrive();
    dos.writeFile("C:\\FUZZ.FM_", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    check(loadForm(dos, fromDisk, "C:\\FUZZ.FM_") == damage, "load and decode agree");
    check(sameForm(doc, fromDisk), "load and decode give the same form");
    return 0;
}
