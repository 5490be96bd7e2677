// A fresh program for a test: a temporary host directory mapped as drive C
// (the program starts in C:\FORMS unless told otherwise), the headless
// console fed from key scripts, a printer port that keeps its bytes (or the
// test's own port), and readers for the video pages.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/printer/printer_port.h"
#include "platform/terminal/headless_console.h"
#include "screen/input_loop.h"
#include "screen/screen.h"
#include "screen/task.h"

namespace kestra {
struct Program;
struct Ui;
struct FilesUi;
struct PrintingUi;
struct EditorView;
struct EditingUi;
struct SessionUi;
}  // namespace kestra

namespace kestra::test {

struct RunEnd {
    bool waiting = false;  // the script ran out while the program waited for a key
    int exitCode = 0;      // when the program ended
};

class TestProgram {
  public:
    // A drive beside C: a directory of its own inside the temporary root
    // (hostDrive()), or, not ready, a drive without its disk.
    struct ExtraDrive {
        char letter;
        bool ready = true;
    };
    // `startDir` is the DOS directory to start in, below drive C (the temp
    // root). With `port`, the program prints there instead of printer().
    explicit TestProgram(std::string startDir = "C:\\FORMS", bool mono = false,
                         PrinterPort* port = nullptr, const std::vector<ExtraDrive>& drives = {});
    ~TestProgram();

    // Host paths inside the temporary drive C.
    std::filesystem::path root() const { return root_; }
    std::filesystem::path hostPath(const std::string& relative) const { return root_ / relative; }
    std::filesystem::path startDir() const;              // host directory of the start-up directory
    std::filesystem::path hostDrive(char letter) const;  // host directory of a ready ExtraDrive
    void writeFile(const std::string& name, const std::string& bytes);  // in the start-up dir
    std::string readFile(const std::string& name) const;                // in the start-up dir
    bool fileExists(const std::string& name) const;

    // Queues the keys of a script, in the key-script notation of
    // platform/terminal/key_script.h (quoted text, key names, C-/M-/S-
    // prefixes, a leading ! for a key typed ahead).
    void keys(const std::string& script);
    size_t unreadKeys() const { return console_.unread(); }

    // Runs the whole program from start-up until it waits with no key left
    // or ends.
    RunEnd runProgram();
    // Runs any piece of the program the same way.
    RunEnd run(const std::function<void()>& body);
    // Runs one screen (a task) through the program's input loop until it is
    // done and gives its result; inside run(), as the program would.
    template <class T>
    T await(Task<T> task) {
        return runScreens(screen(), std::move(task));
    }
    // The next key, read through the input loop as a screen reads it.
    KeyCode nextKey();

    // Screen readers: row text as UTF-8 through code page 437 (80 characters),
    // raw bytes, attributes. Page -1 means the visible page.
    std::string row(int r, int page = -1) const;
    std::string text(int r, int c, int len, int page = -1) const;  // raw bytes
    uint8_t attr(int r, int c, int page = -1) const;
    uint8_t ch(int r, int c, int page = -1) const;
    // Tones since the last call, as the replay names ("error pickup alert").
    std::string takeTones();

    // The program, and its parts as each layer's screens take them: a test
    // of a layer works through that layer's parts (the program object itself
    // is for the tests of the layers above, through program_object.h).
    Program& program() { return *program_; }
    Ui ui();
    FilesUi files();
    PrintingUi printing();
    EditorView view();
    EditingUi editing();
    SessionUi session();
    Screen& screen();
    // Where the installed data files (the help file, the printer
    // definitions) are looked for.
    void setInstalledDataDir(const std::string& dir);
    // Records the start-up directory as start-up does.
    void initPaths();
    HeadlessConsole& console() { return console_; }
    DosFileSystem& dos() { return *dos_; }
    // The port that keeps its bytes (the one the program prints to unless
    // the test gave its own).
    MemoryPrinterPort& printer() { return port_; }

  private:
    std::filesystem::path root_;
    HeadlessConsole console_;
    std::unique_ptr<DosFileSystem> dos_;
    MemoryPrinterPort port_;
    std::unique_ptr<Program> program_;
    std::string startDirDos_;
};

// Runs the replay tool's whole path in `dir` (as its current directory,
// with drive C mapped to "/" unless options name drives) and returns what
// kestra-replay prints. `args` are its options, e.g. {"--attrs"}.
std::string replay(const std::filesystem::path& dir, const std::string& script,
                   const std::vector<std::string>& args = {});

}  // namespace kestra::test
