// The error handler's decisions, the final screens, the notices and the
// yes/no question, driven through the headless program.
#include "screens/dialogs/error_handler.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/dos.h"
#include "tests/support/test_program.h"

namespace kestra {
namespace {

using test::RunEnd;
using test::TestProgram;

// Runs handler coroutines in the headless program and checks what they leave behind: text and
// attributes on the screen, tones, settings and the outcome. Many cases run twice. The first run
// has no key to read, so it stops with `waiting` set and the notice can be examined; the second
// starts the operation again with a key in the script, so that it can return. Since the notice
// sounds again on the second run, the tones are taken after each one. Tests whose runs would
// disturb one another build their own TestProgram instead of using the fixture's.
constexpr uint8_t Red = 0x04, Cyan = 0x03, DarkGrey = 0x08, Green = 0x02;

class Handler : public ::testing::Test {
  protected:
    // Only the fixture's program gets this call; the programs that tests build for themselves run
    // without it.
    void SetUp() override { t.initPaths(); }
    // The Ui is returned by value, yet a change made through it is still there on the next call: a
    // test sets p().settings.printerFile and later reads what the handler made of it.
    Ui p() { return t.ui(); }
    // Queues the keys first, then runs the handler until it returns, ends the program or waits for
    // a key the script does not hold. The outcome is put back to Resumed beforehand, so Resumed by
    // itself does not show that the handler returned; an exit code of -1 does.
    RunEnd handle(int code, FailedOp op, const std::string& script = "") {
        t.keys(script);
        outcome = ErrorOutcome::Resumed;
        // The assignment happens only when the handler has returned. A run that stops at a key or
        // ends the program leaves the preset value.
        return t.run([&] { outcome = runScreens(p().screen, handleError(p(), code, op)); });
    }
    TestProgram t;
    ErrorOutcome outcome = ErrorOutcome::Resumed;  // of the last handle()
};

// ---- recoveries ----

TEST_F(Handler, MissingSettingsFileFallsBackToPlainPrinter) {
    // A name other than the plain printer's, so that the fallback is visible as a change.
    p().settings.printerFile = "LASER   .PRT";
    RunEnd end = handle(ErrorCodes::FileNotFound, FailedOp::ReadSettings);
    ASSERT_TRUE(end.waiting);  // the notice waits for a key
    // The notice is centred: 23 characters from column 29 end at column 51, leaving 28 columns
    // free on the left and 29 on the right.
    EXPECT_EQ(t.text(10, 29, 23), "File  KS.INI  Not Found");
    EXPECT_EQ(t.attr(10, 29), Red);
    EXPECT_EQ(t.text(12, 27, 27), "Defaulting to PLAIN PRINTER");
    EXPECT_EQ(t.attr(12, 27), Red);
    EXPECT_EQ(t.text(24, 31, 19), "Any Key to Continue");
    EXPECT_EQ(t.attr(24, 31), DarkGrey);
    EXPECT_EQ(t.text(1, 1, 80), std::string(80, ' '));  // the screen was cleared
    EXPECT_EQ(t.takeTones(), "alert");

    // The handler starts from the beginning here; it does not continue the run that stopped above.
    // Space is the key that lets it return.
    end = handle(ErrorCodes::FileNotFound, FailedOp::ReadSettings, "Space");
    EXPECT_FALSE(end.waiting);
    EXPECT_EQ(end.exitCode, -1);  // returned to the caller
    EXPECT_EQ(p().settings.printerFile, "PLAIN   .PRT");
    EXPECT_EQ(outcome, ErrorOutcome::Resumed);
}

TEST_F(Handler, MissingPrinterDefinitionNamesTheStoredFile) {
    p().settings.printerFile = "LASER   .PRT";
    RunEnd end = handle(ErrorCodes::FileNotFound, FailedOp::OpenPrinterDefinition);
    ASSERT_TRUE(end.waiting);
    // The name appears as it is stored, padded with blanks to eight characters before the dot. The
    // longer text moves the start to the left to stay centred: 29 characters from column 26 end at
    // column 54.
    EXPECT_EQ(t.text(10, 26, 29), "File  LASER   .PRT  Not Found");
    EXPECT_EQ(t.text(12, 27, 27), "Defaulting to PLAIN PRINTER");
    end = handle(ErrorCodes::FileNotFound, FailedOp::OpenPrinterDefinition, "Enter");
    EXPECT_EQ(end.exitCode, -1);
    EXPECT_EQ(p().settings.printerFile, "PLAIN   .PRT");
}

TEST_F(Handler, QuietRecoveriesShowNothing) {
    struct Case {
        int code;
        FailedOp op;
    };
    // A code is quiet only together with its operation. DiskNotReady passes silently while a
    // directory is probed, but the same code from CheckSaveTarget shows a message and fails the
    // save.
    const Case cases[] = {
        {ErrorCodes::DiskNotReady, FailedOp::ProbeDirectory},
        {ErrorCodes::FileNotFound, FailedOp::ProbeDirectory},
        {ErrorCodes::OutOfPaper, FailedOp::ProbeDirectory},  // never fatal while probing
        {ErrorCodes::FileNotFound, FailedOp::CheckSaveTarget},
        {ErrorCodes::FileNotFound, FailedOp::DeleteBackup},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Row 25 is where the save and printer messages appear, so this marker would be
        // overwritten by one of them.
        t.screen().writeAt(25, 1, "untouched");
        // No keys are given: a handler that stopped for one would not return, and the exit code
        // below would show it.
        RunEnd end = handle(c.code, c.op);
        EXPECT_EQ(end.exitCode, -1);
        EXPECT_EQ(outcome, ErrorOutcome::Resumed);
        EXPECT_EQ(t.text(25, 1, 9), "untouched");
        EXPECT_EQ(t.takeTones(), "");
    }
}

TEST_F(Handler, PrinterFailureShowsNoticeAndAbortsPrinting) {
    // These three codes mean a printer failure when sending. Another code from the same operation,
    // such as DiskFull, ends the program on the fatal screen.
    for (int code : {ErrorCodes::PrinterTimeout, ErrorCodes::DeviceFault, ErrorCodes::OutOfPaper}) {
        SCOPED_TRACE(code);
        RunEnd end = handle(code, FailedOp::SendToPrinter);
        ASSERT_TRUE(end.waiting);
        EXPECT_EQ(t.text(25, 15, 15), " PRINTER ERROR ");
        EXPECT_EQ(t.attr(25, 15), 0x4F);  // white on red
        // Without a cause the hint is centred in the field after the label: columns 30 to 80 are
        // 51 cells, and 16 blanks, 19 characters and 16 blanks fill them.
        EXPECT_EQ(t.text(25, 30, 51),
                  std::string(16, ' ') + "Any Key to Continue" + std::string(16, ' '));
        EXPECT_EQ(t.attr(25, 30), 0x60);  // black on brown
        EXPECT_EQ(t.attr(25, 80), 0x60);
        EXPECT_EQ(t.takeTones(), "alert");
        end = handle(code, FailedOp::SendToPrinter, "Space");
        EXPECT_EQ(end.exitCode, -1);
        EXPECT_EQ(outcome, ErrorOutcome::PrinterFailed);
        EXPECT_EQ(t.takeTones(), "alert");
        // The notice uses coloured backgrounds; the current background must be black again
        // afterwards, or later output would take over the colour.
        EXPECT_EQ(t.screen().background(), 0);
    }
}

// A port that knows why it failed: the cause stands between the label and
// the key hint, cut to its field, the key hint still in the last columns.
TEST_F(Handler, PrinterFailureNamesThePortsCause) {
    // The hint takes the last 19 columns, 62 to 80, which leaves 30 to 61 for the cause. With a
    // blank at each end, 30 characters fit: the 26 of the first cause are filled up with blanks,
    // and the second is cut after "que".
    struct Case {
        std::string cause;
        std::string shown;  // row 25, columns 30 to 80
    } cases[] = {
        {"No default printer in CUPS", " No default printer in CUPS     Any Key to Continue"},
        {"CUPS printer a-rather-long-queue-name not found",
         " CUPS printer a-rather-long-que Any Key to Continue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        // handle() has no parameter for a cause, so this test queues the key and calls handleError
        // itself.
        t.keys("Space");
        t.run([&] {
            outcome = runScreens(p().screen, handleError(p(), ErrorCodes::DeviceFault,
                                                         FailedOp::SendToPrinter, c.cause));
        });
        EXPECT_EQ(outcome, ErrorOutcome::PrinterFailed);
        EXPECT_EQ(t.text(25, 15, 15), " PRINTER ERROR ");
        EXPECT_EQ(t.attr(25, 29), 0x4F);
        EXPECT_EQ(t.text(25, 30, 51), c.shown);
        // The edges of the field: its leading blank, the first character of the cause, the blank
        // before the hint, and the first and last columns of the hint.
        for (int col : {30, 31, 61, 62, 80}) EXPECT_EQ(t.attr(25, col), 0x60) << col;
        EXPECT_EQ(t.takeTones(), "alert");
    }
}

// A failed save never ends the program: the form stays, the cause is named.
TEST_F(Handler, FailedSavesKeepTheForm) {
    struct Case {
        int code;
        FailedOp op;
        const char* message;  // row 25 from column 23
    };
    // OutOfMemory belongs here because the operation decides: while a form is written it only
    // fails the save, but while printing it ends the program.
    const Case cases[] = {
        {ErrorCodes::PermissionDenied, FailedOp::WriteForm, "DISK WRITE PROTECTED  -  Drive  C"},
        {ErrorCodes::PermissionDenied, FailedOp::WriteExport, "DISK WRITE PROTECTED  -  Drive  C"},
        {ErrorCodes::DiskFull, FailedOp::WriteForm, "DISK FULL  -  Drive  C"},
        {ErrorCodes::DeviceIoError, FailedOp::WriteExport, "DISK ERROR  -  Drive  C"},
        {ErrorCodes::DiskNotReady, FailedOp::CheckSaveTarget, "DISK NOT READY  -  Drive  C"},
        {ErrorCodes::PermissionDenied, FailedOp::DeleteBackup, "DISK WRITE PROTECTED  -  Drive  C"},
        {ErrorCodes::OutOfMemory, FailedOp::WriteForm, "NOT ENOUGH MEMORY  -  Drive  C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Fills the whole row, so the checks below can tell which cells the message overwrites and
        // which it leaves.
        t.screen().writeAt(25, 1, std::string(80, 'x'), 7, 0);
        RunEnd end = handle(c.code, c.op);
        ASSERT_TRUE(end.waiting);
        std::string expected = c.message;
        // The message field runs from column 23 to 61, which is 39 cells. "DISK FULL  -  Drive  C"
        // has 22 characters, so 17 blanks must follow it; comparing all 39 also shows that no old
        // x remains between message and hint.
        expected.resize(39, ' ');  // blanks up to "Any Key to Continue"
        EXPECT_EQ(t.text(25, 23, 39), expected);
        EXPECT_EQ(t.attr(25, 23), Red);
        EXPECT_EQ(t.text(25, 62, 19), "Any Key to Continue");
        EXPECT_EQ(t.attr(25, 62), Cyan);
        EXPECT_EQ(t.text(25, 1, 22), std::string(22, 'x'));  // the save line stays
        EXPECT_EQ(t.takeTones(), "error");

        end = handle(c.code, c.op, "Space");
        EXPECT_EQ(end.exitCode, -1);
        EXPECT_EQ(outcome, ErrorOutcome::SaveFailed);
        EXPECT_EQ(t.takeTones(), "error");
    }
}

TEST_F(Handler, WriteProtectedSettingsAfterChoiceAsksToRetry) {
    // The notice takes its drive letter from the current path, so A: here must appear as " Drive
    // A:" below.
    p().paths.currentPath = "A:\\";
    RunEnd end = handle(ErrorCodes::PermissionDenied, FailedOp::WriteSettingsAfterChoice);
    ASSERT_TRUE(end.waiting);
    EXPECT_EQ(t.text(24, 11, 22), " DISK WRITE PROTECTED ");
    EXPECT_EQ(t.attr(24, 11), 0x4B);  // light cyan on red
    EXPECT_EQ(t.text(24, 33, 9), " Drive A:");
    EXPECT_EQ(t.attr(24, 33), 0x09);
    EXPECT_EQ(t.text(24, 51, 19), "Any Key to Continue");
    EXPECT_EQ(t.attr(24, 51), 0x09);
    EXPECT_EQ(t.takeTones(), "alert");

    // The failure is the same in both runs; only the key differs, and it alone decides between
    // giving up and writing again.
    handle(ErrorCodes::PermissionDenied, FailedOp::WriteSettingsAfterChoice, "Escape");
    EXPECT_EQ(outcome, ErrorOutcome::Cancelled);
    handle(ErrorCodes::PermissionDenied, FailedOp::WriteSettingsAfterChoice, "Enter");
    EXPECT_EQ(outcome, ErrorOutcome::Resumed);
}

// ---- endings ----

TEST_F(Handler, UnclassifiedFailuresEndOnTheFatalScreen) {
    struct Case {
        int code;
        FailedOp op;
        const char* line;
    };
    // The ERL number is 100 times the operation's place in FailedOp, counted from one:
    // CreateSettings is third and gives 300, SendToPrinter is tenth and gives 1000. Inserting or
    // moving an enumerator therefore changes the numbers expected here.
    const Case cases[] = {
        {ErrorCodes::BadFileName, FailedOp::ReadSettings, "ERR=  64     ERL=  100 "},
        {ErrorCodes::DiskFull, FailedOp::SendToPrinter, "ERR=  61     ERL=  1000 "},
        {ErrorCodes::PermissionDenied, FailedOp::DeleteForm, "ERR=  70     ERL=  1100 "},
        {ErrorCodes::FileNotFound, FailedOp::CreateSettings, "ERR=  53     ERL=  300 "},
        {ErrorCodes::DiskFull, FailedOp::WriteSettingsAfterChoice, "ERR=  61     ERL=  500 "},
        {ErrorCodes::DeviceFault, FailedOp::Other, "ERR=  25     ERL=  1200 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case ends its program and starts from page 1, so it gets a new one.
        TestProgram fresh;
        Screen& s = fresh.screen();
        s.setPages(1, 1);  // the editor's page was showing
        s.writeAt(5, 5, "form");
        RunEnd end = fresh.run(
            [&] { runScreens(fresh.ui().screen, handleError(fresh.ui(), c.code, c.op)); });
        EXPECT_FALSE(end.waiting);
        // The program hands the error code itself to its caller as the exit code.
        EXPECT_EQ(end.exitCode, c.code);
        // The final screen must be on page 0, both written and shown there; otherwise the editor's
        // page would stay in view and hide it.
        EXPECT_EQ(s.visiblePage(), 0);
        EXPECT_EQ(s.activePage(), 0);
        const std::string line = c.line;
        // The rest of the row must be blank, so the expected line is filled up to 80 columns.
        EXPECT_EQ(fresh.text(1, 1, 80), line + std::string(80 - line.size(), ' '));
        EXPECT_EQ(fresh.attr(1, 1), Green);
        EXPECT_EQ(fresh.text(2, 1, 80), std::string(80, ' '));
        EXPECT_EQ(fresh.takeTones(), "alert");
    }
}

TEST_F(Handler, OutOfMemoryEndsWithItsOwnScreen) {
    // The printer operation is used on purpose: its own failures return PrinterFailed, but
    // OutOfMemory is no printer failure and ends the program.
    RunEnd end = handle(ErrorCodes::OutOfMemory, FailedOp::SendToPrinter);
    EXPECT_FALSE(end.waiting);
    EXPECT_EQ(end.exitCode, ErrorCodes::OutOfMemory);
    EXPECT_EQ(t.text(1, 1, 18), "Not Enough Memory ");
    EXPECT_EQ(t.attr(1, 1), 0x07);
    EXPECT_EQ(t.screen().cursorRow(), 3);
    EXPECT_EQ(t.takeTones(), "alert");
}

TEST_F(Handler, WriteProtectedSettingsAtStartupEnds) {
    // The code that offers another try after a printer choice ends the program here, because
    // creating the settings at start-up has no such recovery. It gets a screen of its own that
    // names the drive instead of the ERR and ERL line.
    RunEnd end = handle(ErrorCodes::PermissionDenied, FailedOp::CreateSettings);
    EXPECT_FALSE(end.waiting);
    EXPECT_EQ(end.exitCode, ErrorCodes::PermissionDenied);
    EXPECT_EQ(t.text(1, 1, 32), "DISK WRITE PROTECTED   DRIVE  C ");
    EXPECT_EQ(t.text(2, 1, 80), std::string(80, ' '));
    EXPECT_EQ(t.takeTones(), "alert");
}

TEST_F(Handler, ExitOnlyClearsTheScreen) {
    // Coloured text off the first row, so that the blank row 3 and its attribute 0x07 below prove
    // that the whole screen was cleared and not just the top.
    t.screen().writeAt(3, 3, "menu", 9, 1);
    t.screen().setCursorShape(BlockStart, BlockStop);
    RunEnd end = t.run([&] { endAtUsersRequest(p().screen); });
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_EQ(t.text(1, 1, 80), std::string(80, ' '));
    EXPECT_EQ(t.text(3, 1, 80), std::string(80, ' '));
    EXPECT_EQ(t.attr(3, 3), 0x07);
    EXPECT_EQ(t.screen().shapeStart(), 7);
    EXPECT_EQ(t.takeTones(), "");
}

// ---- notices judging a chosen file ----

TEST_F(Handler, CannotUseFileNotice) {
    struct Case {
        const char* file;
        FileUse use;
        bool refused;
        bool asText;
        const char* message;  // row 25 while the key is awaited
    };
    // The two refused files also have asText set: the extension test is separate from the refusal,
    // and EXE and COM are neither FM_ nor FMS. A caller must therefore look at `refused` first.
    const Case cases[] = {
        {"FORM1.FMS", FileUse::Load, false, false, nullptr},
        {"FORM1.FM_", FileUse::Load, false, false, nullptr},
        {"NOTES.TXT", FileUse::Load, false, true, nullptr},
        {"EXPORT.FM@", FileUse::Load, false, true, nullptr},
        {"X.FM_", FileUse::Delete, false, false, nullptr},
        {"PROGRAM.EXE", FileUse::Load, true, true, "Cannot Load a  .EXE  File        "},
        {"COMMAND.COM", FileUse::Delete, true, true, "Cannot Delete a  .COM  File        "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TestProgram fresh;
        Ui fp = fresh.ui();
        if (c.message) {
            // First look at the message while it waits for the key.
            RunEnd end = fresh.run(
                [&] { runScreens(fp.screen, noticeCannotUseFile(fp.screen, c.file, c.use)); });
            ASSERT_TRUE(end.waiting);
            const std::string msg = c.message;
            // The hint follows the message directly and has no fixed column: "Load" makes 33
            // characters and puts it at column 34, "Delete" makes 35 and puts it at 36.
            EXPECT_EQ(fresh.text(25, 1, msg.size() + 19), msg + "Any Key to Continue");
            EXPECT_EQ(fresh.attr(25, 1), Red);
            EXPECT_EQ(fresh.attr(25, msg.size() + 1), Cyan);
            EXPECT_EQ(fresh.attr(25, 80), Red);  // the row was cleared in red
            EXPECT_EQ(fresh.takeTones(), "error");
            fresh.keys("Space");
        }
        FileCheck check;
        RunEnd end = fresh.run(
            [&] { check = runScreens(fp.screen, noticeCannotUseFile(fp.screen, c.file, c.use)); });
        EXPECT_EQ(end.exitCode, -1);
        EXPECT_EQ(check.refused, c.refused);
        EXPECT_EQ(check.loadAsText, c.asText);
        // A refusal must use up exactly the one Space queued above.
        EXPECT_EQ(fresh.unreadKeys(), 0u);
        if (!c.refused) {
            EXPECT_EQ(fresh.takeTones(), "");
            EXPECT_EQ(fresh.ch(25, 1), 0);  // nothing drawn
        }
    }
}

TEST_F(Handler, FileLengthNotice) {
    struct Case {
        uint64_t length;
        const char* reason;  // nullptr: accepted
    };
    // Both limits are tested from each side: 0 and 1, 17392 and 17393.
    const Case cases[] = {
        {0, " is  0  Length"},
        {1, nullptr},
        {17392, nullptr},
        {17393, "Too Big"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        TestProgram fresh;
        Ui fp = fresh.ui();
        bool refused = false;
        if (c.reason) {
            RunEnd end =
                fresh.run([&] { runScreens(fp.screen, noticeFileLength(fp.screen, c.length)); });
            ASSERT_TRUE(end.waiting);
            const std::string msg =
                std::string("File ") + c.reason + "         Any Key to Continue";
            EXPECT_EQ(fresh.text(25, 1, msg.size()), msg);
            // The last character of the hint is red too; this notice is written in one colour,
            // unlike those with a cyan hint.
            EXPECT_EQ(fresh.attr(25, msg.size()), Red);
            EXPECT_EQ(fresh.takeTones(), "error");
            fresh.keys("Space");
        }
        RunEnd end = fresh.run(
            [&] { refused = runScreens(fp.screen, noticeFileLength(fp.screen, c.length)); });
        EXPECT_EQ(end.exitCode, -1);
        EXPECT_EQ(refused, c.reason != nullptr);
        EXPECT_EQ(fresh.unreadKeys(), 0u);
        EXPECT_EQ(fresh.takeTones(), c.reason ? "error" : "");
    }
}

TEST_F(Handler, NotAsciiNoticeOffersHelpUntilAKey) {
    RunEnd end = t.run([&] { runScreens(p().screen, showNotice(p(), NoticeId::NotAsciiFile)); });
    ASSERT_TRUE(end.waiting);
    const std::string msg = "Not an Ascii File  or  Lines Longer than 136 Characters     ";
    // The message has 60 characters, so the hint starts at column 61 and ends at 79, with column
    // 80 left blank.
    EXPECT_EQ(t.text(25, 1, 80), msg + "Any Key to Continue" + " ");
    EXPECT_EQ(t.attr(25, 1), Red);
    EXPECT_EQ(t.attr(25, 61), Cyan);
    EXPECT_EQ(t.takeTones(), "error");

    // Alt-H does not count as the awaited key; it opens the help, where this run stops.
    t.keys("M-h");
    end = t.run([&] { runScreens(p().screen, showNotice(p(), NoticeId::NotAsciiFile)); });
    EXPECT_TRUE(end.waiting);  // the help viewer waits for Esc
    EXPECT_EQ(p().help.lastTopic, HelpTopics::NotLoadable);

    // Escape closes only the help, and the notice then waits for a key of its own. If Escape ended
    // both, Enter would be left unread.
    t.keys("M-h Escape Enter");
    end = t.run([&] { runScreens(p().screen, showNotice(p(), NoticeId::NotAsciiFile)); });
    EXPECT_EQ(end.exitCode, -1);
    EXPECT_EQ(t.unreadKeys(), 0u);
}

// ---- the yes/no question ----

TEST_F(Handler, YesNoAnswers) {
    struct Case {
        YesNoKind kind;
        const char* keys;
        uint8_t answer;
        const char* tones;
    };
    // Each refused key gives one error tone and the question goes on waiting: "5", "x" and Space
    // give three tones before Y is accepted. Enter is refused only by SaveChanges; the other kinds
    // return it as 13.
    const Case cases[] = {
        {YesNoKind::Plain, "\"y\"", 'Y', ""},
        {YesNoKind::Plain, "\"n\"", 'N', ""},
        {YesNoKind::Plain, "Enter", 13, ""},
        {YesNoKind::Overwrite, "Enter", 13, ""},
        {YesNoKind::Overwrite, "Escape", 27, ""},
        {YesNoKind::Plain, "\"5\" \"x\" Space Y", 'Y', "error error error"},
        {YesNoKind::Plain, "Up F1 N", 'N', "error error"},
        {YesNoKind::SaveChanges, "Enter \"y\"", 'Y', "error"},
        {YesNoKind::SaveChanges, "Escape", 27, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        KeyCode answer;
        t.keys(c.keys);
        RunEnd end = t.run([&] { answer = runScreens(p().screen, askYesNo(p(), c.kind)); });
        EXPECT_EQ(end.exitCode, -1);
        EXPECT_EQ(answer, KeyCode::plainKey(c.answer));
        EXPECT_EQ(t.takeTones(), c.tones);
        EXPECT_EQ(t.unreadKeys(), 0u);
    }
}

TEST_F(Handler, YesNoCursorAndHelp) {
    struct Case {
        YesNoKind kind;
        bool cursorShown;
        HelpTopic topic;  // shown on Alt-H
    };
    const Case cases[] = {
        {YesNoKind::Plain, true, HelpTopics::FileList},  // the topic shown last
        {YesNoKind::Overwrite, true, HelpTopics::Overwrite},
        {YesNoKind::SaveChanges, false, HelpTopics::SaveChanges},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topic.firstRecord);
        Screen& s = t.screen();
        // Plain has no topic of its own and shows the last one, while opening help replaces that
        // value; setting it for each case keeps the cases independent.
        p().help.lastTopic = HelpTopics::FileList;
        // Hidden beforehand, so a visible cursor must come from the question itself.
        s.setCursorVisible(false);
        s.moveCursor(25, 78);
        RunEnd end = t.run([&] { runScreens(p().screen, askYesNo(p(), c.kind)); });
        ASSERT_TRUE(end.waiting);
        EXPECT_EQ(s.cursorVisible(), c.cursorShown);

        t.keys("M-h");
        end = t.run([&] { runScreens(p().screen, askYesNo(p(), c.kind)); });
        ASSERT_TRUE(end.waiting);
        EXPECT_EQ(s.visiblePage(), 3);  // the help viewer is up
        EXPECT_EQ(p().help.lastTopic, c.topic);

        // The run above stopped inside the viewer with page 3 showing, so page and cursor are put
        // back by hand before the question is asked again.
        s.setPages(0, 0);
        s.setCursorVisible(false);
        s.moveCursor(25, 78);
        t.keys("M-h Escape");
        end = t.run([&] { runScreens(p().screen, askYesNo(p(), c.kind)); });
        ASSERT_TRUE(end.waiting);
        EXPECT_EQ(s.visiblePage(), 0);
        // The viewer returns with the cursor hidden, so the question has to restore both its
        // visibility and its position before it waits again.
        EXPECT_EQ(s.cursorVisible(), c.cursorShown);
        EXPECT_EQ(s.cursorRow(), 25);
        EXPECT_EQ(s.cursorColumn(), 78);
    }
}

}  // namespace
}  // namespace kestra
