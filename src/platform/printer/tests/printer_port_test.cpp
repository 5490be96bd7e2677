// The printer ports: the replay tool's file port with its injected failure,
// the device port (file, paper out, full disk, time-out, no device), the
// printer status lines and the spooler port. The CUPS client is tested in
// platform/cups/, and against a real CUPS with the print engine.
#include "platform/printer/printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/dos/dos.h"
#include "platform/dos/tests/scratch_dir.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;

class PrinterPortTest : public test::ScratchDir {
  protected:
    static void sendAll(PrinterPort& port, const std::string& s) {
        for (char c : s) port.send(static_cast<uint8_t>(c));
    }
    static int codeOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const DosError& e) {
            return e.code;
        }
        return 0;
    }
};

// Sets an environment variable for one test and puts the old value back.
class EnvOverride {
  public:
    EnvOverride(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvOverride() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(PrinterPortTest, FilePortAppendsEveryByteAtOnce) {
    fs::path out = dir / "lpt.out";
    std::ofstream(out, std::ios::binary) << "old";
    auto port = makeFilePrinterPort(out.string());
    sendAll(*port, std::string("A\r\n\f\0\xff", 6));
    // Complete without endJob or closing the port.
    EXPECT_EQ(get(out), std::string("oldA\r\n\f\0\xff", 9));
    port->endJob();
    sendAll(*port, "B");
    EXPECT_EQ(get(out), std::string("oldA\r\n\f\0\xff"
                                    "B",
                                    10));
}

TEST_F(PrinterPortTest, FilePortFailsFromTheChosenByteOn) {
    struct Case {
        long failAt;
        int code;
    } cases[] = {{0, 24}, {3, 25}, {5, 27}};
    for (const auto& c : cases) {
        fs::path out = dir / ("lpt" + std::to_string(c.failAt));
        auto port = makeFilePrinterPort(out.string(), c.failAt, c.code);
        std::string sent = "ABCDEFGH";
        long ok = 0;
        int code = 0;
        for (char ch : sent) {
            code = codeOf([&] { port->send(static_cast<uint8_t>(ch)); });
            if (code != 0) break;
            ++ok;
        }
        EXPECT_EQ(ok, c.failAt);
        EXPECT_EQ(code, c.code);
        // The printer stays failed.
        EXPECT_EQ(codeOf([&] { port->send('Z'); }), c.code);
        EXPECT_EQ(get(out), sent.substr(0, c.failAt));
    }
}

TEST_F(PrinterPortTest, FilePortThatCannotBeOpenedIsADeviceFault) {
    auto port = makeFilePrinterPort((dir / "none" / "lpt.out").string());
    EXPECT_EQ(codeOf([&] { port->send('A'); }), 25);
}

TEST_F(PrinterPortTest, HostPortWritesToKestraLpt1) {
    fs::path out = dir / "device.out";
    EnvOverride env("KESTRA_LPT1", out.string());
    auto port = makeHostPrinterPort([](const SpoolJob&) {
        ADD_FAILURE() << "a device job went to the spooler";
        return std::string();
    });
    sendAll(*port, "HELLO\f");
    port->endJob();
    EXPECT_EQ(get(out), "HELLO\f");
}

TEST_F(PrinterPortTest, DeviceFailures) {
    // /dev/full answers every write with ENOSPC, as a printer out of paper.
    auto full = makeDevicePrinterPort("/dev/full");
    full->send('A');
    EXPECT_EQ(codeOf([&] { full->endJob(); }), 27);
    auto missing = makeDevicePrinterPort((dir / "none" / "lp0").string());
    missing->send('A');
    EXPECT_EQ(codeOf([&] { missing->endJob(); }), 25);
    // A device node that is missing (printer unplugged) is not made a file.
    std::string node = "/dev/kestra-no-lp-" + std::to_string(::getpid());
    auto unplugged = makeDevicePrinterPort(node);
    unplugged->send('A');
    EXPECT_EQ(codeOf([&] { unplugged->endJob(); }), 25);
    EXPECT_FALSE(fs::exists(node));
    std::error_code ec;
    fs::remove(node, ec);
}

// A long job is written a block at a time: a failure shows at the block
// that meets it, not only at the end of the job.
TEST_F(PrinterPortTest, DeviceFailureShowsAtTheFirstBlock) {
    auto full = makeDevicePrinterPort("/dev/full");
    size_t taken = 0;
    int code = 0;
    while (taken < 4 * DeviceBlockBytes && code == 0) {
        code = codeOf([&] { full->send('x'); });
        if (code == 0) ++taken;
    }
    EXPECT_EQ(code, 27);
    EXPECT_EQ(taken, DeviceBlockBytes - 1);
}

TEST_F(PrinterPortTest, DeviceWhoseReaderWentAwayIsADeviceFault) {
    fs::path fifo = dir / "lp0";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    auto port = makeDevicePrinterPort(fifo.string(), 200);
    sendAll(*port, std::string(DeviceBlockBytes, 'A'));  // one block written
    ::close(reader);
    port->send('B');
    // Without care this write would end the test binary with SIGPIPE.
    EXPECT_EQ(codeOf([&] { port->endJob(); }), 25);
}

// A device that stops taking data in the middle of a job: the blocks
// before are written whole, the block that meets the time-out is the
// last one written to, and nothing after it reaches the device.
TEST_F(PrinterPortTest, DeviceThatTakesNoDataTimesOut) {
    fs::path fifo = dir / "lp0";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // A pipe that holds exactly two blocks, and a reader that never reads.
    const int capacity = ::fcntl(reader, F_SETPIPE_SZ, static_cast<int>(2 * DeviceBlockBytes));
    ASSERT_EQ(capacity, static_cast<int>(2 * DeviceBlockBytes));
    auto port = makeDevicePrinterPort(fifo.string(), 200);
    auto start = std::chrono::steady_clock::now();
    size_t taken = 0;
    int code = 0;
    for (; taken < 8 * DeviceBlockBytes && code == 0; ++taken) {
        code = codeOf([&] { port->send(static_cast<uint8_t>('a' + taken / DeviceBlockBytes)); });
    }
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(code, 24);
    EXPECT_GE(waited, std::chrono::milliseconds(200));
    EXPECT_EQ(taken, 3 * DeviceBlockBytes);  // the third block found no room
    port->abandonJob();
    std::string got(4 * DeviceBlockBytes, '\0');
    const ssize_t n = ::read(reader, got.data(), got.size());
    ::close(reader);
    ASSERT_EQ(n, static_cast<ssize_t>(2 * DeviceBlockBytes));
    EXPECT_EQ(got.substr(0, n),
              std::string(DeviceBlockBytes, 'a') + std::string(DeviceBlockBytes, 'b'));
}

// Fills a small filesystem of its own (a tmpfs in a private mount
// namespace, in a child process) and writes one byte through the device
// port to a file there. Returns the port's error code, 0 for none, or -1
// where no such filesystem can be made.
int codeOnFullFilesystem(const fs::path& dir) {
    pid_t child = ::fork();
    if (child == 0) {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        // Root may mount in a namespace of its own; anyone else needs a user
        // namespace in which it is root.
        int flags = uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS;
        if (::unshare(flags) != 0) ::_exit(0);
        if (uid != 0) {
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        }
        // Keep the mount out of the namespace the test runs in.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(0);
        if (::mount("none", dir.c_str(), "tmpfs", 0, "size=64k") != 0) ::_exit(0);
        {
            std::ofstream filler(dir / "filler", std::ios::binary);
            std::string block(4096, 'x');
            for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), block.size());
        }
        auto port = makeDevicePrinterPort((dir / "lpt.out").string());
        int code = 0;
        try {
            for (int i = 0; i < 8192 && code == 0; ++i) port->send('A');
            port->endJob();
        } catch (const DosError& e) {
            code = e.code;
        }
        ::_exit(100 + code);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status) == 0 ? -1 : WEXITSTATUS(status) - 100;
}

TEST_F(PrinterPortTest, FileOnAFullDiskIsADeviceFault) {
    fs::path mountPoint = dir / "small";
    fs::create_directories(mountPoint);
    int code = codeOnFullFilesystem(mountPoint);
    if (code < 0) GTEST_SKIP() << "no small filesystem can be mounted here";
    EXPECT_EQ(code, 25);
}

// Bytes handed over together make the same blocks as one at a time: the
// job's bytes whole, a failure at the first block written.
TEST_F(PrinterPortTest, DeviceTakesManyBytesAsItTakesEachByte) {
    std::string job;
    for (size_t i = 0; i < 3 * DeviceBlockBytes + 100; ++i) job += static_cast<char>('a' + i % 26);
    const fs::path out = dir / "lp0";
    auto port = makeDevicePrinterPort(out.string());
    const auto* bytes = reinterpret_cast<const uint8_t*>(job.data());
    size_t at = 0;
    for (size_t piece : {size_t{1}, DeviceBlockBytes - 2, DeviceBlockBytes + 5, size_t{0}}) {
        port->sendBytes(std::span<const uint8_t>(bytes + at, piece));
        at += piece;
    }
    port->sendBytes(std::span<const uint8_t>(bytes + at, job.size() - at));
    port->endJob();
    EXPECT_EQ(get(out), job);

    auto full = makeDevicePrinterPort("/dev/full");
    const std::vector<uint8_t> blocks(4 * DeviceBlockBytes, 'x');
    EXPECT_EQ(codeOf([&] { full->sendBytes(blocks); }), 27);
}

TEST_F(PrinterPortTest, DeviceIsOpenedAgainForEachJob) {
    // A printer unplugged between two jobs is found again at the next one.
    fs::path out = dir / "lp0";
    auto port = makeDevicePrinterPort(out.string());
    sendAll(*port, "A");
    port->endJob();
    fs::remove(out);
    sendAll(*port, "B");
    port->endJob();
    EXPECT_EQ(get(out), "B");
}

TEST(PrinterStatus, StatusLinesGiveTheErrorCode) {
    struct Case {
        uint8_t status;
        int code;
    } cases[] = {
        {0xD8, 0},   // not busy, acknowledged, selected, no error
        {0x18, 0},   // busy: still ready, only slow
        {0x38, 27},  // paper out
        {0x30, 27},  // paper out wins over the error line
        {0x08, 25},  // not selected: off-line
        {0x10, 25},  // error line active
    };
    for (const auto& c : cases) EXPECT_EQ(printerStatusError(c.status), c.code) << int(c.status);
}

TEST(PrinterStatus, DetailsFitTheBottomRow) {
    EXPECT_EQ(printerDetail("lp0: Paper out"), "lp0: Paper out");
    EXPECT_EQ(printerDetail(std::string(80, 'x')).size(), MaxPrinterDetail);
    EXPECT_EQ(printerDetail("Drucker \xc3\xbc\tfehlt"), "Drucker ???fehlt");
}

// The spooler port hands each complete job over whole, with its title and
// the definition in use at its end; a job ended by a printer error, and an
// empty one, are never handed over; the spooler's refusal is the job's.
TEST_F(PrinterPortTest, SpoolerHandsOverCompleteJobsOnly) {
    EnvOverride noDevice("KESTRA_LPT1", "");
    struct Handed {
        std::string bytes, title;
        DefinitionStrings definition;
    };
    std::vector<Handed> handed;
    std::string refusal;
    int definitionAsked = 0;
    auto port = makeHostPrinterPort(
        [&](const SpoolJob& job) {
            if (!refusal.empty()) throw DosError(ErrorCodes::DeviceFault, refusal);
            handed.push_back(
                {std::string(job.bytes.begin(), job.bytes.end()), job.title, job.definition});
            return std::string();
        },
        [&] { return DefinitionStrings(31, std::to_string(++definitionAsked)); });
    sendAll(*port, "ONE\f");
    port->endJob();
    port->setJobTitle("INVOICE.FMS");
    sendAll(*port, "BROKEN");
    port->abandonJob();
    port->endJob();  // empty: nothing handed over
    sendAll(*port, "TWO\f");
    port->endJob();
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[0].bytes, "ONE\f");
    EXPECT_EQ(handed[0].title, "Kestra form");
    EXPECT_EQ(handed[1].bytes, "TWO\f");
    EXPECT_EQ(handed[1].title, "INVOICE.FMS");
    EXPECT_EQ(handed[1].definition, DefinitionStrings(31, "2"));

    refusal = "CUPS server not running";
    sendAll(*port, "THREE");
    try {
        port->endJob();
        ADD_FAILURE() << "a refused job was taken";
    } catch (const DosError& e) {
        EXPECT_EQ(e.code, 25);
        EXPECT_STREQ(e.what(), "CUPS server not running");
    }
    // The refused job is not kept for the next one.
    refusal.clear();
    sendAll(*port, "FOUR");
    port->endJob();
    EXPECT_EQ(handed.back().bytes, "FOUR");
}

}  // namespace
}  // namespace kestra
