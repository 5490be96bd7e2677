// The print job on screen: the engine with the screen's key check, and the
// printer error notice.
#include "screens/printing/print_job.h"

#include "screens/dialogs/error_handler.h"

namespace kestra {

namespace {

constexpr const char* NewFormName = "New Form";

// The key check between cells: a key already waiting is taken. The check
// shows the screen only when it changed, so a job on a quiet screen costs
// the terminal nothing per cell.
PendingKey takeWaitingKey(Screen& s) {
    const std::optional<KeyCode> key = s.checkKey();
    if (!key) return PendingKey::None;
    return key->isPlain(Ascii::Esc) ? PendingKey::Esc : PendingKey::Other;
}

// A job handed to a spooler that is not printed yet (it waits behind other
// jobs) is no printer error, but the user must not take it for printed:
// row 25 says so in the place of the printer error notice, with its own
// label, until a key is pressed.
constexpr size_t JobNoteWidth = 28;  // row 25 to column 80
Task<void> showJobNote(Screen& s, std::string note) {
    s.writeAt(25, 15, " NOT YET PRINTED ", Colour::Black, Colour::Cyan);
    s.setColours(Colour::Black, Colour::Brown);
    s.writeText(" " + printField(note, JobNoteWidth) + " Any Key to Continue");
    s.setColours(s.foreground(), Colour::Black);
    co_await s.nextKey();
}

}  // namespace

std::string jobTitle(const FormDocument& doc) {
    if (!doc.lastFileName.empty()) return doc.lastFileName;
    if (!doc.baseName.empty()) return doc.baseName + doc.extension;
    return NewFormName;
}

Task<PrintOutcome> printOpenForm(Ui ui, PrinterPort& port, const PrinterProfile& profile,
                                 FormDocument& doc) {
    doc.recomputeRowLengths();
    port.setJobTitle(jobTitle(doc));
    Screen& s = ui.screen;
    const PrintResult result = printForm(doc, profile, port, [&s] { return takeWaitingKey(s); });
    if (result.outcome == PrintOutcome::PrinterError)
        co_await handleError(ui, result.errorCode, FailedOp::SendToPrinter, result.detail);
    else if (!result.note.empty())
        co_await showJobNote(s, result.note);
    co_return result.outcome;
}

}  // namespace kestra
