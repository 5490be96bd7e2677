// The first parallel port: raw bytes out, failures as the program's printer
// error codes (DosError 24 time-out, 25 device fault, 27 out of paper).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestra {

class PrinterPort {
public:
    virtual ~PrinterPort() = default;
    // Sends one byte; throws DosError with 24, 25 or 27 on a failure.
    virtual void send(uint8_t byte) = 0;
    // Ends a print job (the spooler port hands the collected job over here).
    virtual void endJob() = 0;
};

// The port of `kestra`: the file or device named by KESTRA_LPT1, else the
// CUPS spooler as a raw job (`lp -o raw`).
std::unique_ptr<PrinterPort> makeHostPrinterPort();

// The replay tool's port: appends every byte to `file`; with failAtByte >= 0
// the port fails with `errorCode` when byte failAtByte + 1 would be sent.
std::unique_ptr<PrinterPort> makeFilePrinterPort(std::string file, long failAtByte = -1,
                                                 int errorCode = 0);

// A port that keeps the bytes in memory (tests).
class MemoryPrinterPort : public PrinterPort {
public:
    void send(uint8_t byte) override { bytes.push_back(byte); }
    void endJob() override { ++jobs; }
    std::vector<uint8_t> bytes;
    int jobs = 0;
};

}  // namespace kestra
