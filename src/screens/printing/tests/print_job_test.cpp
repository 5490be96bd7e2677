// A print job on screen: the row lengths recomputed first, the job's title,
// the screen's key check between cells (Esc and the other keys typed
// ahead), the printer error notice with the port's cause, and a job that
// leaves the terminal alone while the screen does not change.
#include "screens/printing/print_job.h"

#include <gtest/gtest.h>

#include <string>

#include "models/print/printer_definition.h"
#include "platform/dos/dos.h"
#include "screens/printing/printing_ui.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

using test::TestProgram;

// `rows` CR LF pairs.
std::string lineEnds(int rows) {
    std::string s;
    for (int i = 0; i < rows; ++i) s += "\r\n";
    return s;
}

// Text typed into row 1 in Normal style as master text; the row lengths
// are left at 0, as after typing that did not extend them.
FormDocument formWithRow1(const std::string& text) {
    FormDocument doc;
    for (size_t i = 0; i < text.size(); ++i) {
        const int col = static_cast<int>(i) + 1;
        doc.ch(1, col) = static_cast<uint8_t>(text[i]);
        doc.kind(1, col) = FieldKind::MasterText;
    }
    return doc;
}

std::string bytesOf(const MemoryPrinterPort& port) {
    return {port.bytes.begin(), port.bytes.end()};
}

// A port that takes `good` bytes and then fails as a port with a reason.
class FailingPort : public MemoryPrinterPort {
  public:
    FailingPort(size_t good, int code, std::string why)
        : good_(good), code_(code), why_(std::move(why)) {}
    void send(uint8_t byte) override {
        if (bytes.size() >= good_) throw DosError(code_, why_);
        MemoryPrinterPort::send(byte);
    }

  private:
    size_t good_;
    int code_;
    std::string why_;
};

struct PrintJob : ::testing::Test {
    TestProgram t;
    PrintingUi pc = t.printing();
    PrintOutcome outcome = PrintOutcome::Completed;

    bool print(FormDocument& doc, const std::string& script = "") {
        t.keys(script);
        return !t.run([&] {
                     outcome =
                         runScreens(pc.files.ui.screen,
                                    printOpenForm(pc.files.ui, pc.printer, pc.printerProfile, doc));
                 }).waiting;
    }
};

TEST_F(PrintJob, RowLengthsAreRecomputedAndTheJobIsHandedOver) {
    FormDocument doc = formWithRow1("AB");
    doc.lastFileName = "FORM1.FM_";
    ASSERT_TRUE(print(doc));
    EXPECT_EQ(outcome, PrintOutcome::Completed);
    EXPECT_EQ(doc.rowLength[1], 2);
    EXPECT_EQ(bytesOf(t.printer()), "AB" + lineEnds(63) + "\f");
    EXPECT_EQ(t.printer().jobs, 1);
    EXPECT_EQ(t.printer().title, "FORM1.FM_");
}

TEST_F(PrintJob, TheTitleIsTheFormsFileName) {
    struct Case {
        std::string lastFileName, baseName, extension, title;
    } cases[] = {
        {"INVOICE.FM_", "INVOICE", ".FMS", "INVOICE.FM_"},  // filling in a master
        {"", "FORM2", ".FM_", "FORM2.FM_"},                 // the name field was edited
        {"", "", ".FM_", "New Form"},                       // never saved
    };
    for (const Case& c : cases) {
        FormDocument doc;
        doc.lastFileName = c.lastFileName;
        doc.baseName = c.baseName;
        doc.extension = c.extension;
        EXPECT_EQ(jobTitle(doc), c.title);
    }
}

// Keys typed ahead are taken between cells: another key is discarded and
// printing goes on; Esc sends the init codes and CR LF and stops. A key
// that was not typed ahead is left for whatever waits next.
TEST_F(PrintJob, TheKeyCheckTakesOnlyKeysTypedAhead) {
    PrinterProfile profile;
    profile.name = "TEST";
    profile.initCodes = "<I>";
    pc.printerProfile = profile;
    FormDocument doc = formWithRow1("ABC");
    ASSERT_TRUE(print(doc, "!\"x\" !Escape \"q\""));
    EXPECT_EQ(outcome, PrintOutcome::Cancelled);
    EXPECT_EQ(bytesOf(t.printer()), "<I>A<I>\r\n");
    EXPECT_EQ(t.printer().jobs, 1);
    EXPECT_EQ(t.unreadKeys(), 1u);
    EXPECT_EQ(t.takeTones(), "");
}

TEST_F(PrintJob, APrinterErrorShowsTheNoticeWithThePortsCause) {
    struct Case {
        int code;
        std::string why;
        std::string shown;  // row 25, columns 30 to 80
    } cases[] = {
        {ErrorCodes::DeviceFault, "No default printer in CUPS",
         " No default printer in CUPS     Any Key to Continue"},
        {ErrorCodes::OutOfPaper, "lp0: Paper out",
         " lp0: Paper out                 Any Key to Continue"},
        {ErrorCodes::PrinterTimeout, "",
         std::string(16, ' ') + "Any Key to Continue" + std::string(16, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FailingPort port(5, c.code, c.why);
        TestProgram failing("C:\\FORMS", false, &port);
        FormDocument doc = formWithRow1("ABCDEFGH");
        failing.keys("");
        PrintOutcome result = PrintOutcome::Completed;
        const auto print = [&] {
            result = runScreens(failing.ui().screen,
                                printOpenForm(failing.ui(), failing.printing().printer,
                                              failing.printing().printerProfile, doc));
        };
        // The notice waits for its key.
        ASSERT_TRUE(failing.run(print).waiting);
        EXPECT_EQ(failing.text(25, 15, 15), " PRINTER ERROR ");
        EXPECT_EQ(failing.text(25, 30, 51), c.shown);
        EXPECT_EQ(failing.takeTones(), "alert");
        failing.keys("Space");
        ASSERT_FALSE(failing.run(print).waiting);
        EXPECT_EQ(result, PrintOutcome::PrinterError);
        EXPECT_EQ(bytesOf(port), "ABCDE");  // nothing after the failure
        EXPECT_EQ(port.abandoned, 2);
        EXPECT_EQ(port.jobs, 0);
    }
}

// The screen does not change while a job runs: the check before each of the
// 8568 cells of a full form shows it at most once.
TEST_F(PrintJob, AJobShowsTheScreenAtMostOnce) {
    FormDocument doc;
    doc.setWidth(4);
    for (int row = 1; row <= FormRows; ++row)
        for (int col = 1; col <= FormMaxColumns; ++col) doc.ch(row, col) = 'A' + row % 26;
    pc.files.ui.screen.writeAt(25, 15, "PRINTING");
    const int before = t.console().presents();
    ASSERT_TRUE(print(doc));
    EXPECT_EQ(t.console().presents() - before, 1);
    EXPECT_EQ(t.printer().bytes.size(), size_t{FormRows * (FormMaxColumns + 2) + 1});
}

}  // namespace
}  // namespace kestra
