// The print engine: one job, row by row and cell by cell, with the job state
// (the style the printer is set to, whether underlining is on, the condensed
// runs of the current row) kept in a PrintJob that lives for one job.
#include "models/print/print_engine.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "models/form/cell_style.h"
#include "models/form/cells.h"
#include "models/print/control_codes.h"
#include "platform/dos/dos.h"

namespace kestra {

namespace {

constexpr uint8_t Blank = 32;

// The style code of condensed text, printed in a second pass over the line.
constexpr uint16_t CondensedStyle = 8;
// Codes below this one are control codes unless the printer prints them as
// glyphs (its printable range).
constexpr uint16_t FirstPrintableCode = 28;
// returnMethod codes: the head goes back by backspaces (16 also keeps
// underscores visible under underlining); any other code is a bare CR.
constexpr uint8_t ReturnByBackspace = 8;
constexpr uint8_t ReturnByBackspaceKeepUnderscores = 16;
// A row of 136 columns holds at most 68 condensed runs (each run needs a
// cell of another style before the next one starts).
constexpr size_t MaxCondensedRuns = (FormMaxColumns + 1) / 2;

enum class CellEnd { Next, Cancelled };

const std::string NoString;

class PrintJob {
  public:
    PrintJob(const FormDocument& doc, const PrinterProfile& profile, PrinterPort& port,
             const KeyCheck& keyCheck)
        : doc_(doc),
          profile_(profile),
          port_(port),
          keyCheck_(keyCheck),
          plain_(profile.isPlain()) {
        runs_.reserve(MaxCondensedRuns);
    }

    // The whole job up to (not including) the port's end of job. DosError
    // from the port goes to the caller.
    PrintOutcome run() {
        if (!plain_) {
            sendControl(profile_.initCodes);
            const bool uni = profile_.unidirectional && !profile_.uniOn.empty();
            sendControl(uni ? profile_.uniOn : profile_.biOn);
            sendControl(profile_.pendingPitch);
        }
        sendReset();
        printerStyle_ = NormalStyle;

        for (int row = 1; row <= FormRows; ++row) {
            const int length =
                std::clamp(doc_.rowLength[row], 0, std::min(doc_.width, FormMaxColumns));
            for (int col = 1; col <= length; ++col) {
                if (processCell(row, col) == CellEnd::Cancelled) {
                    sendControl(profile_.initCodes);
                    sendLineEnd();
                    return PrintOutcome::Cancelled;
                }
            }
            // A field at the end of the row must not underline the next
            // row's leading cells, nor the condensed pass over this one.
            if (underlineActive_) sendUnderlineOff();
            if (rowHasRuns_) condensedPass(row, length);
            sendLineEnd();
        }
        sendByte(ControlCode::Ff);
        return PrintOutcome::Completed;
    }

  private:
    CellEnd processCell(int row, int col) {
        if (keyCheck_ && keyCheck_() == PendingKey::Esc) return CellEnd::Cancelled;

        uint16_t ch = doc_.ch(row, col);
        if (ch < FirstPrintableCode && !inPrintableRange(ch)) ch = Blank;
        if (ch == WideFiller) {
            // The double-width character before it already covers its place.
            if (!plain_) return CellEnd::Next;
            ch = Blank;
        }

        if (!plain_) {
            uint16_t style = doc_.style(row, col);
            if (style == CondensedStyle && !inRun_ && ch != Blank) {
                runs_.push_back(col);
                inRun_ = true;
                rowHasRuns_ = true;
            }
            if (style != CondensedStyle) inRun_ = false;
            if (style == CondensedStyle) {
                // Blanks in Normal style here; the condensed pass fills them.
                ch = Blank;
                style = NormalStyle;
            }
            if (style != printerStyle_) {
                sendStyle(style);
                printerStyle_ = style;
            }
            // Underlining covers the field's cells only: it ends at the
            // first cell that is not part of a field, even without a style
            // change between them.
            const bool field = isFieldPosition(doc_.kind(row, col));
            if (underlineActive_ && !field) sendUnderlineOff();
            if (!underlineActive_ && field) {
                sendControl(profile_.underlineOn);
                underlineActive_ = true;
            }
            if (profile_.returnCode != ReturnByBackspaceKeepUnderscores && underlineActive_ &&
                ch == UnderscoreChar) {
                ch = Blank;  // the underline itself draws the field
            }
            if (ch < FirstPrintableCode) sendControl(profile_.glyphPrefix);
        }
        sendByte(static_cast<uint8_t>(ch));
        return CellEnd::Next;
    }

    bool inPrintableRange(uint16_t ch) const {
        return ch >= profile_.glyphLow && ch <= profile_.glyphHigh;
    }

    // Prints the condensed runs of the row over the blanks the main pass
    // left for them, going back to the left margin for each run. Only the
    // form's own columns are printed.
    void condensedPass(int row, int length) {
        const int lastColumn = std::min(doc_.width, FormMaxColumns);
        for (int start : runs_) {
            sendCondensedOff();
            if (profile_.returnCode == ReturnByBackspace ||
                profile_.returnCode == ReturnByBackspaceKeepUnderscores) {
                for (int i = 0; i < length; ++i) sendByte(ControlCode::Bs);
            } else {
                sendByte(ControlCode::Cr);
            }
            for (int i = 1; i < start; ++i) sendByte(Blank);
            sendControl(profile_.condensedOn);
            for (int col = start; col <= lastColumn && doc_.style(row, col) == CondensedStyle;
                 ++col) {
                sendByte(static_cast<uint8_t>(doc_.ch(row, col)));
            }
        }
        sendCondensedOff();
        runs_.clear();
        inRun_ = false;
        rowHasRuns_ = false;
    }

    // condensedOff, then the pitch again unless condensedOff already is it.
    void sendCondensedOff() {
        sendControl(profile_.condensedOff);
        if (profile_.pendingPitch != profile_.condensedOff) sendControl(profile_.pendingPitch);
    }

    void sendStyle(uint16_t code) {
        if (plain_) return;
        sendReset();
        for (PrinterItem item : printerItemsFor(code)) sendControl(itemString(item));
    }

    void sendUnderlineOff() {
        sendControl(profile_.underlineOff);
        underlineActive_ = false;
    }

    void sendReset() {
        if (plain_) return;
        for (const std::string* s :
             {&profile_.italicOff, &profile_.boldOffA, &profile_.boldOffB, &profile_.underlineOff,
              &profile_.scriptOff, &profile_.wideOff, &profile_.highOff, &profile_.pendingPitch,
              &profile_.resetTailA, &profile_.resetTailB}) {
            sendControl(*s);
        }
        underlineActive_ = false;
    }

    const std::string& itemString(PrinterItem item) const {
        using Member = std::string PrinterProfile::*;
        static constexpr std::pair<PrinterItem, Member> Items[] = {
            {PrinterItem::SubOn, &PrinterProfile::subOn},
            {PrinterItem::ItalicOn, &PrinterProfile::italicOn},
            {PrinterItem::HighOn, &PrinterProfile::highOn},
            {PrinterItem::WideOn, &PrinterProfile::wideOn},
            {PrinterItem::WideHighExtra, &PrinterProfile::wideHighExtra},
            {PrinterItem::SuperOn, &PrinterProfile::superOn},
            {PrinterItem::UnderlineOn, &PrinterProfile::underlineOn},
            {PrinterItem::BoldOnA, &PrinterProfile::boldOnA},
            {PrinterItem::BoldOnB, &PrinterProfile::boldOnB},
        };
        for (const auto& [key, member] : Items)
            if (key == item) return profile_.*member;
        return NoString;
    }

    // A control string of the definition; the PLAIN printer gets none.
    void sendControl(const std::string& s) {
        if (plain_) return;
        for (char c : s) sendByte(static_cast<uint8_t>(c));
    }

    void sendLineEnd() {
        sendByte(ControlCode::Cr);
        sendByte(ControlCode::Lf);
    }

    void sendByte(uint8_t byte) { port_.send(byte); }

    const FormDocument& doc_;
    const PrinterProfile& profile_;
    PrinterPort& port_;
    const KeyCheck& keyCheck_;
    const bool plain_;

    uint16_t printerStyle_ = NormalStyle;
    bool underlineActive_ = false;
    std::vector<int> runs_;  // start columns of the current row's condensed runs
    bool inRun_ = false;
    bool rowHasRuns_ = false;
};

PrintResult printerError(PrinterPort& port, const DosError& e) {
    port.abandonJob();
    return {PrintOutcome::PrinterError, e.code, e.detail, {}};
}

}  // namespace

PrintResult printForm(const FormDocument& doc, const PrinterProfile& profile, PrinterPort& port,
                      const KeyCheck& keyCheck) {
    PrintOutcome outcome;
    try {
        outcome = PrintJob(doc, profile, port, keyCheck).run();
    } catch (const DosError& e) {
        return printerError(port, e);
    }
    try {
        port.endJob();
    } catch (const DosError& e) {
        return printerError(port, e);
    }
    return {outcome, 0, {}, port.jobNote()};
}

}  // namespace kestra
