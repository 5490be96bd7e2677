// The settings file KS.INI.
#include "models/print/settings_file.h"

#include "models/print/printer_definition.h"

namespace kestra {

namespace {

// Only the first line counts; a few kilobytes hold it with room to spare.
constexpr size_t MaxSettingsBytes = 4096;

}  // namespace

std::string firstSettingsItem(const std::vector<uint8_t>& bytes) {
    size_t i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
    std::string item;
    for (; i < bytes.size(); ++i) {
        uint8_t b = bytes[i];
        // A file that starts with an empty line or a comma stops here at once and gives an empty
        // item, even if a name follows. The 0x1A test matters when the name has no line end after
        // it.
        if (b == ',' || b == '\r' || b == '\n' || b == DosEndOfFile) break;
        item += static_cast<char>(b);
    }
    while (!item.empty() && item.back() == ' ') item.pop_back();
    return item;
}

// Writes the name unchecked and with its padding, so firstSettingsItem gives "EPSONFX .PRT" back
// with the inner blank that the PLAIN comparison in readNamedDefinition relies on.
std::vector<uint8_t> settingsFileBytes(const std::string& printerFile) {
    std::vector<uint8_t> bytes(printerFile.begin(), printerFile.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
    bytes.push_back(DosEndOfFile);
    return bytes;
}

std::string readSettingsFile(DosFileSystem& dos, const std::string& dosPath) {
    std::string item = firstSettingsItem(dos.readFile(dosPath, MaxSettingsBytes));
    if (item.empty()) throw DosError(ErrorCodes::FileNotFound, "KS.INI holds no printer name");
    return item;
}

void writeSettingsFile(DosFileSystem& dos, const std::string& dosPath,
                       const std::string& printerFile) {
    dos.writeFileAtomic(dosPath, settingsFileBytes(printerFile));
}

PrinterProfile readNamedDefinition(const DosFileSystem& dos, const std::string& directory,
                                   const std::string& paddedFileName) {
    // Compared while still padded: "PLAIN.PRT" without the blanks does not match and is looked for
    // on disk.
    if (paddedFileName == PlainPrinterFile) return plainPrinterProfile();
    const std::string name = definitionFileName(paddedFileName);
    // The test has to follow the removal of blanks, since "EPSONFX .PRT" becomes "EPSONFX.PRT"
    // only then, and precede the joining to the directory.
    if (!dosname::fits83(name))
        throw DosError(ErrorCodes::FileNotFound, "printer file name is not an 8.3 name");
    return parsePrinterDefinition(dos.readFile(directory + name, MaxDefinitionBytes));
}

}  // namespace kestra
