// Prints the time per operation of loading and saving a full 136 x 63 form
// and of importing a 17392-byte text file, on a temporary directory mapped
// as drive C.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "dev/bench/bench_common.h"
#include "models/form/form_file.h"
#include "models/form/text_import.h"

using namespace kestra;
using kestra::bench::fullForm;
using kestra::bench::measure;
namespace fs = std::filesystem;

int main() {
    // The process id in the name keeps runs going on at the same time out of each other's
    // directory.
    const fs::path dir = fs::temp_directory_path() / ("kestra-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    DriveMap drives;
    drives.map('C', dir);
    DosFileSystem dos(drives, "C:\\");

    FormDocument doc = fullForm();
    FormMode mode = FormMode::EditMaster;
    // Counts failed operations, warm-up runs included, so one failure does not stop the later
    // measurements.
    int failures = 0;

    measure("save full form, no backup (.FMS)", 200, [&] {
        if (!saveForm(dos, doc, mode, "C:\\FULL.FMS").ok()) ++failures;
    });
    measure("save full form with backup (.FM_)", 200, [&] {
        if (!saveForm(dos, doc, mode, "C:\\FULL.FM_").ok()) ++failures;
    });
    std::printf("%-52s %10zu bytes\n", "full form file size", dos.fileSize("C:\\FULL.FM_"));

    FormDocument loaded;
    measure("load full form", 500, [&] {
        if (loadForm(dos, loaded, "C:\\FULL.FM_") != FormDamage::None) ++failures;
    });
    // Read once, outside the timed operation, from the file the backup save left, so the decode
    // figure has no file access in it.
    const std::vector<uint8_t> bytes = dos.readFile("C:\\FULL.FM_", 7 + MaxFormDataBytes);
    measure("decode full form (in memory)", 2000, [&] {
        if (decodeForm(loaded, bytes) != FormDamage::None) ++failures;
    });
    // The row lengths are recomputed on each run, so their cost is part of this figure.
    measure("encode full form (in memory)", 2000, [&] {
        doc.recomputeRowLengths();
        if (encodeForm(doc).empty()) ++failures;
    });

    // 17392 bytes: lines of 134 characters and CR LF (126 lines; 63 are used).
    std::vector<uint8_t> text;
    // Each pass adds 136 bytes, so the loop overshoots: 128 passes make 17408 bytes.
    while (text.size() < MaxTextFileBytes) {
        for (int i = 0; i < 134; ++i) text.push_back(static_cast<uint8_t>(i % 5 == 0 ? '_' : 'x'));
        text.push_back(13);
        text.push_back(10);
    }
    // Cuts the 16 bytes too many, so the last line ends after 120 characters without CR LF.
    text.resize(MaxTextFileBytes);
    dos.writeFile("C:\\TEXT.TXT", text);
    FormDocument imported;
    measure("import 17392-byte text", 500, [&] {
        if (importText(dos, imported, "C:\\TEXT.TXT", true) != ImportResult::Ok) ++failures;
    });
    // Takes the same bytes without the file, so the gap to the figure above is the cost of reading
    // it.
    measure("import 17392-byte text (in memory)", 2000, [&] {
        if (importTextBytes(imported, text, true) != ImportResult::Ok) ++failures;
    });

    fs::remove_all(dir);
    if (failures) std::printf("%d operations failed\n", failures);
    return failures ? 1 : 0;
}
