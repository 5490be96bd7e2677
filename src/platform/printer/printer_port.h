// The first parallel port: raw bytes out, failures as the program's printer
// error codes (DosError 24 time-out, 25 device fault, 27 out of paper).
//
// A failure's DosError carries a short reason fit for the bottom row of the
// screen (at most MaxPrinterDetail characters of plain ASCII), e.g. "No
// default printer in CUPS" or "lp0: Paper out".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestra {

inline constexpr size_t MaxPrinterDetail = 50;

class PrinterPort {
  public:
    virtual ~PrinterPort() = default;
    // Sends one byte (a port may hold it until it has a block to write);
    // throws DosError with 24, 25 or 27 on a failure.
    virtual void send(uint8_t byte) = 0;
    // Sends the bytes one after another, as send(byte) would, and fails as
    // it does; a port may take them in one step.
    virtual void sendBytes(std::span<const uint8_t> bytes) {
        for (uint8_t b : bytes) send(b);
    }
    // The job is complete: a spooler hands the collected job over here (and
    // may fail with 25); a device receives the last block (and may fail with
    // 24, 25 or 27).
    virtual void endJob() = 0;
    // The job ended in a printer error: whatever part of it a spooler has
    // collected is dropped, so a broken job is never printed and never
    // prefixes the next one. Never throws.
    virtual void abandonJob() {}
    // The name the next job is shown under in a print queue (the form's file
    // name). Ports that have no queue ignore it.
    virtual void setJobTitle(const std::string& /*title*/) {}
    // What became of the last job when it is not printed yet but was not
    // refused either ("Queued on office": it waits behind other jobs in a
    // busy queue); empty when it was printed or the port cannot tell.
    virtual std::string jobNote() const { return {}; }
};

// A printer definition as the 31 items of its file in file order (the
// numbers as decimal text), or no items for the built-in PLAIN printer: the
// form in which a definition crosses to a spooler or the print plug-in.
using DefinitionStrings = std::vector<std::string>;
// The definition in use when a job ends.
using DefinitionSource = std::function<DefinitionStrings()>;

// One complete job for a spooler: its bytes, the title it is shown under in
// a queue, and the definition it was made with (a queue that takes pages
// instead of control codes gets the pages that printer would print).
struct SpoolJob {
    std::span<const uint8_t> bytes;
    std::string title;
    DefinitionStrings definition;
};

// Hands a complete job to the spooler and follows it; throws DosError (25
// with the reason as its detail) when the spooler or the printer does not
// take it. Returns what became of a job that is not printed yet but not
// refused either ("Queued on office"), else "". The CUPS client is one
// (models/preview/cups_pages.h, linked directly or reached through the print
// plug-in).
using SpoolSubmit = std::function<std::string(const SpoolJob&)>;

// How the format is chosen: from what CUPS says of the destination, or
// forced by the user (KESTRA_CUPS, kestra-fill --cups).
enum class CupsSendChoice { Auto, Raw, Pages };

inline constexpr const char* CupsChoiceVariable = "KESTRA_CUPS";

// "auto", "raw" or "pages"; nothing for any other word.
std::optional<CupsSendChoice> cupsSendChoiceFromName(std::string_view name);
// KESTRA_CUPS: Auto when it is unset or empty, nothing when it holds
// another word than the three.
std::optional<CupsSendChoice> cupsSendChoiceFromEnvironment();

// The port of `kestra`: the file or device named by KESTRA_LPT1, else the
// spooler, through `spooler`.
std::unique_ptr<PrinterPort> makeHostPrinterPort(SpoolSubmit spooler,
                                                 DefinitionSource definition = {});

// A file or device, written in blocks of DeviceBlockBytes as the job fills
// them and the rest at its end; each block is checked as it is written, and
// the first failure stops the job (nothing after the failed block is
// written). A file is created and appended to; a missing device node is
// never created. A write that makes no progress for `timeoutMs` is a
// time-out (24), unless a printer device then reports paper out (27) or a
// fault (25). Paper out from the kernel's printer drivers (ENOSPC) is 27; a
// file on a full disk and every other failure is 25.
inline constexpr size_t DeviceBlockBytes = 4096;
std::unique_ptr<PrinterPort> makeDevicePrinterPort(std::string device, int timeoutMs = 10000);

// The spooler: the job's bytes are collected and, at endJob, handed whole
// to `submit` with the job's title and the definition `definition` gives
// then; a job that ended in a printer error is dropped, so it never reaches
// the queue. An empty job is not handed over. What `submit` says of a job
// not printed yet is the port's jobNote().
std::unique_ptr<PrinterPort> makeSpoolerPrinterPort(SpoolSubmit submit,
                                                    DefinitionSource definition = {});

// True when `path` ends in ".pdf", in any case: KESTRA_LPT1 naming a PDF
// asks for a print preview instead of a printer.
bool namesPdfFile(std::string_view path);

// The replay tool's port: appends every byte to `file`; with failAtByte >= 0
// the port fails with `errorCode` when byte failAtByte + 1 would be sent,
// and with every byte after it (the printer stays failed). Such a failure
// has no detail, as a parallel port reports none.
std::unique_ptr<PrinterPort> makeFilePrinterPort(std::string file, long failAtByte = -1,
                                                 int errorCode = 0);

// The error code a printer's status byte (the parallel port status lines,
// as the kernel's lp and usblp drivers report them) stands for: 27 paper
// out, 25 off-line or fault, 0 when the printer is ready.
int printerStatusError(uint8_t status);

// A reason cut to MaxPrinterDetail characters, anything but printable ASCII
// replaced by "?".
std::string printerDetail(const std::string& reason);

// A port that keeps the bytes in memory (tests).
class MemoryPrinterPort : public PrinterPort {
  public:
    void send(uint8_t byte) override { bytes.push_back(byte); }
    void endJob() override { ++jobs; }
    void abandonJob() override { ++abandoned; }
    void setJobTitle(const std::string& t) override { title = t; }
    std::vector<uint8_t> bytes;
    int jobs = 0;
    int abandoned = 0;
    std::string title;
};

}  // namespace kestra
