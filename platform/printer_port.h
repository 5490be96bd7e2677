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

// The two host ports behind it. The device port appends to a file or
// device, a write that makes no progress for `timeoutMs` being a time-out
// (24), paper out (ENOSPC) 27, any other failure 25. The spooler port hands
// each job to `lp -o raw` at endJob (25 when lp cannot start or refuses).
std::unique_ptr<PrinterPort> makeDevicePrinterPort(std::string device, int timeoutMs = 10000);
std::unique_ptr<PrinterPort> makeSpoolerPrinterPort();

// The replay tool's port: appends every byte to `file`; with failAtByte >= 0
// the port fails with `errorCode` when byte failAtByte + 1 would be sent,
// and with every byte after it (the printer stays failed).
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
