// The printer ports: the replay tool's file port with its injected failure,
// the device port (file, paper out, time-out, no device) and the spooler
// port run against a stand-in `lp` on PATH.
#include "platform/printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/dos.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;

class PrinterPortTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        dir = fs::temp_directory_path() /
              ("kestra-lpt-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string get(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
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

    fs::path dir;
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
    auto port = makeHostPrinterPort();
    sendAll(*port, "HELLO\f");
    port->endJob();
    EXPECT_EQ(get(out), "HELLO\f");
}

TEST_F(PrinterPortTest, DeviceFailures) {
    // /dev/full answers every write with ENOSPC, as a printer out of paper.
    auto full = makeDevicePrinterPort("/dev/full");
    EXPECT_EQ(codeOf([&] { full->send('A'); }), 27);
    auto missing = makeDevicePrinterPort((dir / "none" / "lp0").string());
    EXPECT_EQ(codeOf([&] { missing->send('A'); }), 25);
    // A device node that is missing (printer unplugged) is not made a file.
    std::string node = "/dev/kestra-no-lp-" + std::to_string(::getpid());
    auto unplugged = makeDevicePrinterPort(node);
    EXPECT_EQ(codeOf([&] { unplugged->send('A'); }), 25);
    EXPECT_FALSE(fs::exists(node));
    std::error_code ec;
    fs::remove(node, ec);
}

TEST_F(PrinterPortTest, DeviceWhoseReaderWentAwayIsADeviceFault) {
    fs::path fifo = dir / "lp0";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    auto port = makeDevicePrinterPort(fifo.string(), 200);
    port->send('A');
    ::close(reader);
    // Without care this write would end the test binary with SIGPIPE.
    EXPECT_EQ(codeOf([&] { port->send('B'); }), 25);
}

TEST_F(PrinterPortTest, DeviceThatTakesNoDataTimesOut) {
    // A FIFO whose reader never reads fills up and then makes no progress.
    fs::path fifo = dir / "lp0";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    auto port = makeDevicePrinterPort(fifo.string(), 200);
    auto start = std::chrono::steady_clock::now();
    int code = 0;
    for (int i = 0; i < (1 << 22) && code == 0; ++i) {
        code = codeOf([&] { port->send('x'); });
    }
    auto waited = std::chrono::steady_clock::now() - start;
    ::close(reader);
    EXPECT_EQ(code, 24);
    EXPECT_GE(waited, std::chrono::milliseconds(200));
}

// A stand-in for lp in a directory put first on PATH: it records its
// arguments and the job it reads, and exits with the given status.
class SpoolerTest : public PrinterPortTest {
  protected:
    void writeLp(int exitStatus) {
        fs::path lp = dir / "bin" / "lp";
        fs::create_directories(lp.parent_path());
        std::ofstream(lp) << "#!/bin/sh\n"
                          << "echo \"$@\" > \"" << (dir / "args").string() << "\"\n"
                          << "cat > \"" << (dir / "job").string() << "\"\n"
                          << "echo request id is fake-1\n"
                          << "exit " << exitStatus << "\n";
        fs::permissions(lp, fs::perms::owner_all);
    }
    // The stand-in first, then the usual PATH for the shell's own tools.
    std::string path() const {
        const char* old = std::getenv("PATH");
        return (dir / "bin").string() + ":" + (old ? old : "/usr/bin:/bin");
    }
};

TEST_F(SpoolerTest, JobGoesToLpRawAtEndOfJob) {
    writeLp(0);
    EnvOverride env("PATH", path());
    auto port = makeSpoolerPrinterPort();
    std::string job("\x1b@FORM\r\n\f\0", 10);
    sendAll(*port, job);
    EXPECT_FALSE(fs::exists(dir / "job"));  // nothing before the job ends
    port->endJob();
    EXPECT_EQ(get(dir / "job"), job);
    EXPECT_EQ(get(dir / "args"), "-o raw\n");
    // The next job starts empty.
    fs::remove(dir / "job");
    sendAll(*port, "2");
    port->endJob();
    EXPECT_EQ(get(dir / "job"), "2");
}

TEST_F(SpoolerTest, RefusedOrMissingLpIsADeviceFault) {
    writeLp(1);
    {
        EnvOverride env("PATH", path());
        auto port = makeSpoolerPrinterPort();
        sendAll(*port, "X");
        EXPECT_EQ(codeOf([&] { port->endJob(); }), 25);
    }
    {
        EnvOverride env("PATH", (dir / "empty").string());  // no lp anywhere
        auto port = makeSpoolerPrinterPort();
        sendAll(*port, "X");
        EXPECT_EQ(codeOf([&] { port->endJob(); }), 25);
    }
}

}  // namespace
}  // namespace kestra
