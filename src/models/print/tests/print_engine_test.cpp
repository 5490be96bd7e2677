// The print engine byte for byte, on a memory port and a profile whose
// control strings are readable tags ("{I}" italic on, "{c}" condensed off,
// ...), so every expected stream says what the printer is told.
#include "models/print/print_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/print/printer_definition.h"
#include "platform/dos/dos.h"

namespace kestra {
namespace {

using namespace std::string_literals;

// A definition with a tag for every string. Return method 27 (a bare CR),
// printable range 0 to 0, 10 CPI pending as after a load.
PrinterProfile tagged() {
    PrinterProfile p;
    p.name = "TAGS";
    p.initCodes = "{init}";
    p.returnMethod = "\x1b";
    p.returnCode = 27;
    p.resetTailA = "{tA}";
    p.resetTailB = "{tB}";
    p.glyphPrefix = "{g}";
    p.uniOn = "{uni}";
    p.biOn = "{bi}";
    p.pitch10 = "{10}";
    p.pitch12 = "{12}";
    p.pitch15 = "{15}";
    p.italicOn = "{I}";
    p.italicOff = "{i}";
    p.boldOnA = "{BA}";
    p.boldOffA = "{ba}";
    p.boldOnB = "{BB}";
    p.boldOffB = "{bb}";
    p.wideOn = "{W}";
    p.wideOff = "{w}";
    p.highOn = "{H}";
    p.wideHighExtra = "{X}";
    p.highOff = "{h}";
    p.superOn = "{SUP}";
    p.subOn = "{SUB}";
    p.scriptOff = "{s}";
    p.condensedOn = "{C}";
    p.condensedOff = "{c}";
    p.underlineOn = "{U}";
    p.underlineOff = "{u}";
    p.pendingPitch = p.pitch10;
    return p;
}

const std::string Reset = "{i}{ba}{bb}{u}{s}{w}{h}{10}{tA}{tB}";
const std::string Start = "{init}{bi}{10}" + Reset;
const std::string CrLf = "\r\n";

std::string lineEnds(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += CrLf;
    return s;
}

// A whole job whose first row prints as `row1`.
std::string job(const std::string& start, const std::string& row1) {
    return start + row1 + lineEnds(FormRows) + "\f";
}

// Writes `text` into row `row` from column `col`, every cell in `style`.
void put(FormDocument& doc, int row, int col, const std::string& text, uint16_t style,
         FieldKind kind = FieldKind::MasterText) {
    for (size_t i = 0; i < text.size(); ++i) {
        const int c = col + static_cast<int>(i);
        doc.ch(row, c) = static_cast<uint8_t>(text[i]);
        doc.style(row, c) = style;
        doc.kind(row, c) = kind;
    }
}

struct Printed {
    std::string bytes;
    PrintResult result;
    int jobs = 0;
    int abandoned = 0;
};

// Prints as the job does: row lengths first, then the engine.
Printed print(FormDocument doc, const PrinterProfile& profile, const KeyCheck& keys = {}) {
    doc.recomputeRowLengths();
    MemoryPrinterPort port;
    Printed out;
    out.result = printForm(doc, profile, port, keys);
    out.bytes.assign(port.bytes.begin(), port.bytes.end());
    out.jobs = port.jobs;
    out.abandoned = port.abandoned;
    return out;
}

TEST(PrintEngine, EmptyFormIsLineEndsAndAFormFeed) {
    const std::string rows = lineEnds(FormRows) + "\f";
    Printed plain = print(FormDocument{}, plainPrinterProfile());
    EXPECT_EQ(plain.bytes, rows);
    EXPECT_EQ(plain.result.outcome, PrintOutcome::Completed);
    EXPECT_EQ(plain.jobs, 1);

    // A real printer gets the start strings and one reset first.
    Printed real = print(FormDocument{}, tagged());
    EXPECT_EQ(real.bytes, Start + rows);
    EXPECT_EQ(real.jobs, 1);
}

TEST(PrintEngine, StartStringsFollowTheChosenDirectionAndPitch) {
    struct Case {
        const char* what;
        bool uni;
        std::string uniOn;
        std::string pitch;
        std::string start;
    } cases[] = {
        {"bidirectional", false, "{uni}", "{10}", Start},
        {"unidirectional", true, "{uni}", "{10}", "{init}{uni}{10}" + Reset},
        {"Uni chosen, no uniOn: biOn", true, "", "{10}", Start},
        {"no pitch command: none at the start or in the reset", false, "{uni}", "",
         "{init}{bi}{i}{ba}{bb}{u}{s}{w}{h}{tA}{tB}"},
        {"12 CPI is repeated in every reset", false, "{uni}", "{12}",
         "{init}{bi}{12}{i}{ba}{bb}{u}{s}{w}{h}{12}{tA}{tB}"},
    };
    for (const auto& c : cases) {
        PrinterProfile p = tagged();
        p.unidirectional = c.uni;
        p.uniOn = c.uniOn;
        p.pendingPitch = c.pitch;
        EXPECT_EQ(print(FormDocument{}, p).bytes, job(c.start, "")) << c.what;
    }
}

TEST(PrintEngine, StyleChangeSendsTheResetAndTheNewStyle) {
    FormDocument doc;
    put(doc, 1, 1, "AB", NormalStyle);
    put(doc, 1, 3, "C", 4);
    // The printer is already in Normal after the start reset.
    EXPECT_EQ(print(doc, tagged()).bytes, job(Start, "AB" + Reset + "{I}C"));
    EXPECT_EQ(print(doc, plainPrinterProfile()).bytes, job("", "ABC"));
}

TEST(PrintEngine, EveryStyleCodeSendsItsStrings) {
    struct Case {
        uint16_t code;
        std::string strings;
    } cases[] = {
        {1, "{SUB}"},
        {3, ""},
        {4, "{I}"},
        {5, "{H}"},
        {6, "{W}"},
        {7, "{W}{H}{X}"},
        {9, "{SUP}"},
        {10, "{U}"},
        {12, "{I}{U}"},
        {13, "{H}{U}"},
        {14, "{W}{U}"},
        {15, "{W}{H}{U}{X}"},
        {18, "{BA}{BB}"},
        {20, "{I}{BA}{BB}"},
        {21, "{H}{BA}{BB}"},
        {22, "{W}{BA}{BB}"},
        {23, "{W}{H}{BA}{BB}{X}"},
        {26, "{BA}{BB}{U}"},
        {28, "{I}{BA}{BB}{U}"},
        {29, "{H}{BA}{BB}{U}"},
        {30, "{W}{BA}{BB}{U}"},
        {31, "{W}{H}{BA}{BB}{U}{X}"},
        {11, ""},  // not a style: the reset alone
        {0, ""},
    };
    for (const auto& c : cases) {
        FormDocument doc;
        put(doc, 1, 1, "x", c.code);
        EXPECT_EQ(print(doc, tagged()).bytes, job(Start, Reset + c.strings + "x"))
            << "code " << c.code;
    }
}

TEST(PrintEngine, FieldPositionsAreUnderlined) {
    struct Case {
        const char* what;
        uint8_t returnCode;
        std::string text;
        std::string row;
    } cases[] = {
        {"return by CR: the underline draws the field", 27, "___", Reset + "{U}   {u}"},
        {"return by backspaces: the same", 8, "___", Reset + "{U}   {u}"},
        {"return method 16 keeps the underscores", 16, "___", Reset + "{U}___{u}"},
        {"filled-in text in a field is underlined too", 27, "AB", Reset + "{U}AB{u}"},
    };
    for (const auto& c : cases) {
        PrinterProfile p = tagged();
        p.returnCode = c.returnCode;
        FormDocument doc;
        put(doc, 1, 1, c.text, LineStyle, FieldKind::FieldPosition);
        EXPECT_EQ(print(doc, p).bytes, job(Start, c.row)) << c.what;
    }
}

// The underline covers the field's cells and nothing else: it ends at the
// first cell outside a field (whatever its style) and at the end of the
// row's main pass, before the condensed pass and the line end, so the next
// row's leading blanks and box characters are never underlined.
TEST(PrintEngine, UnderliningEndsWithTheField) {
    struct Method {
        uint8_t returnCode;
        std::string back;  // the head back to the margin over a row of 8 cells
        bool keepsUnderscores;
    } methods[] = {
        {27, "\r", false},
        {8, std::string(8, '\b'), false},
        {16, std::string(8, '\b'), true},
    };
    for (const Method& m : methods) {
        PrinterProfile p = tagged();
        p.returnCode = m.returnCode;
        const std::string field2 = m.keepsUnderscores ? "__" : "  ";
        const std::string what = "return method " + std::to_string(m.returnCode);

        // A field, then master text in the same style: an underscore of the
        // master prints as itself, not underlined.
        FormDocument sameStyle;
        put(sameStyle, 1, 1, "__", LineStyle, FieldKind::FieldPosition);
        put(sameStyle, 1, 3, "_x", LineStyle);
        EXPECT_EQ(print(sameStyle, p).bytes, job(Start, Reset + "{U}" + field2 + "{u}_x")) << what;

        // A field position and a field tab stop are one field; a style
        // change inside it still resets and underlines again.
        FormDocument kinds;
        put(kinds, 1, 1, "_", LineStyle, FieldKind::FieldTabStop);
        put(kinds, 1, 2, "_", LineStyle, FieldKind::FieldPosition);
        put(kinds, 1, 3, "A", 4, FieldKind::FieldPosition);
        const std::string blank1 = m.keepsUnderscores ? "_" : " ";
        EXPECT_EQ(print(kinds, p).bytes,
                  job(Start, Reset + "{U}" + blank1 + blank1 + Reset + "{I}{U}A{u}"))
            << what;

        // A row that ends in a field, a condensed run before it, and a next
        // row of leading blanks and a box character.
        FormDocument rows;
        put(rows, 1, 1, "abc", 8);
        put(rows, 1, 4, "  ", NormalStyle);
        put(rows, 1, 6, "___", LineStyle, FieldKind::FieldPosition);
        put(rows, 2, 1, "  \xb3", NormalStyle);
        const std::string field3 = m.keepsUnderscores ? "___" : "   ";
        const std::string row1 =
            "     " + Reset + "{U}" + field3 + "{u}" + "{c}{10}" + m.back + "{C}abc" + "{c}{10}";
        EXPECT_EQ(print(rows, p).bytes,
                  Start + row1 + CrLf + Reset + "  \xb3" + CrLf + lineEnds(FormRows - 2) + "\f")
            << what;
    }
}

TEST(PrintEngine, CondensedTextIsPrintedInASecondPass) {
    struct Case {
        const char* what;
        uint8_t returnCode;
        std::string condensedOff;
        std::string back;  // how the head goes back to the margin
        std::string off;   // condensed off and the pitch again
    } cases[] = {
        {"bare CR", 27, "{c}", "\r", "{c}{10}"},
        {"backspaces, one per column of the row", 8, "{c}", "\b\b\b\b\b\b\b", "{c}{10}"},
        {"backspaces for method 16", 16, "{c}", "\b\b\b\b\b\b\b", "{c}{10}"},
        {"condensedOff that is the pitch is not doubled", 27, "{10}", "\r", "{10}"},
    };
    for (const auto& c : cases) {
        PrinterProfile p = tagged();
        p.returnCode = c.returnCode;
        p.condensedOff = c.condensedOff;
        FormDocument doc;
        put(doc, 1, 5, "XYZ", 8);
        EXPECT_EQ(print(doc, p).bytes,
                  job(Start, "       " + c.off + c.back + "    {C}XYZ" + c.off))
            << c.what;
    }
}

TEST(PrintEngine, EachCondensedRunStartsFromTheMargin) {
    FormDocument doc;
    put(doc, 1, 1, " AB ", 8);  // a run starts at its first non-blank cell
    put(doc, 1, 5, "n", NormalStyle);
    put(doc, 1, 6, "CD", 8);
    put(doc, 2, 1, "z", NormalStyle);
    const std::string row1 =
        "    n  " + std::string("{c}{10}\r {C}AB ") + "{c}{10}\r     {C}CD" + "{c}{10}";
    // Row 2 starts with no runs left over; the printer stays in Normal.
    EXPECT_EQ(print(doc, tagged()).bytes,
              Start + row1 + CrLf + "z" + CrLf + lineEnds(FormRows - 2) + "\f");
}

TEST(PrintEngine, TheCondensedPassSendsCharactersUnchanged) {
    FormDocument doc;
    put(doc, 1, 1, std::string("A\x07") + static_cast<char>(WideFiller), 8);
    // Main pass: a blank for A and for code 7, nothing for the filler.
    EXPECT_EQ(print(doc, tagged()).bytes, job(Start, "  {c}{10}\r{C}A\x07\xf9{c}{10}"));
}

TEST(PrintEngine, CellsBeyondTheWidthAreNeverPrinted) {
    FormDocument doc;
    doc.setWidth(1);  // 80 columns
    put(doc, 1, 79, "AB", 8);
    put(doc, 1, 81, "C", 8);  // kept from a wider form, outside the form now
    put(doc, 2, 81, "D", NormalStyle);
    doc.recomputeRowLengths();
    doc.rowLength[2] = 81;  // a stale length must not reach past the width either
    MemoryPrinterPort port;
    printForm(doc, tagged(), port, {});
    const std::string row1 =
        std::string(80, ' ') + "{c}{10}\r" + std::string(78, ' ') + "{C}AB" + "{c}{10}";
    const std::string row2 = std::string(80, ' ');
    EXPECT_EQ(std::string(port.bytes.begin(), port.bytes.end()),
              Start + row1 + CrLf + row2 + CrLf + lineEnds(FormRows - 2) + "\f");
}

TEST(PrintEngine, DoubleWidthFiller) {
    FormDocument doc;
    put(doc, 1, 1, "W", 6);
    doc.ch(1, 2) = WideFiller;
    doc.style(1, 2) = 6;
    doc.kind(1, 2) = FieldKind::MasterText;
    EXPECT_EQ(print(doc, tagged()).bytes, job(Start, Reset + "{W}W"));
    EXPECT_EQ(print(doc, plainPrinterProfile()).bytes, job("", "W "));
}

TEST(PrintEngine, ControlCodesFollowThePrintableRange) {
    struct Case {
        const char* what;
        bool plain;
        int16_t low, high;
        std::string prefix;
        uint8_t code;
        std::string sent;
    } cases[] = {
        {"code 7 inside 1 to 31: prefix and code", false, 1, 31, "{g}", 7, "{g}\x07"},
        {"code 7 inside, no prefix", false, 1, 31, "", 7, "\x07"},
        {"code 7 outside 0 to 0: a blank", false, 0, 0, "{g}", 7, " "},
        {"code 27 inside", false, 1, 31, "{g}", 27, "{g}\x1b"},
        {"code 28 is never a control code", false, 0, 0, "{g}", 28, "\x1c"},
        {"PLAIN: code 7 is a blank", true, 0, 0, "", 7, " "},
        {"PLAIN: code 0 is sent as it is", true, 0, 0, "", 0, "\0"s},
    };
    for (const auto& c : cases) {
        PrinterProfile p = c.plain ? plainPrinterProfile() : tagged();
        p.glyphLow = c.low;
        p.glyphHigh = c.high;
        if (!c.plain) p.glyphPrefix = c.prefix;
        FormDocument doc;
        put(doc, 1, 1, std::string(1, static_cast<char>(c.code)), NormalStyle);
        put(doc, 1, 2, "x", NormalStyle);
        EXPECT_EQ(print(doc, p).bytes, job(c.plain ? "" : Start, c.sent + "x")) << c.what;
    }
}

// A key check that answers from a list, then "none".
struct ScriptedKeys {
    std::vector<PendingKey> answers;
    size_t calls = 0;
    KeyCheck check() {
        return [this] {
            return calls < answers.size() ? answers[calls++] : (++calls, PendingKey::None);
        };
    }
};

TEST(PrintEngine, EscBetweenCellsEndsTheJob) {
    FormDocument doc;
    put(doc, 1, 1, "ABCD", NormalStyle);
    put(doc, 2, 1, "EF", NormalStyle);
    for (bool plain : {false, true}) {
        ScriptedKeys keys{{PendingKey::None, PendingKey::None, PendingKey::Esc}};
        Printed out = print(doc, plain ? plainPrinterProfile() : tagged(), keys.check());
        // The init codes and CR LF instead of the rest, no form feed.
        EXPECT_EQ(out.bytes, plain ? "AB\r\n" : Start + "AB{init}\r\n");
        EXPECT_EQ(out.result.outcome, PrintOutcome::Cancelled);
        EXPECT_EQ(keys.calls, 3u);
        EXPECT_EQ(out.jobs, 1);  // a spooler still gets what was printed
    }
}

TEST(PrintEngine, OtherKeysAreDiscardedAndEveryCellIsChecked) {
    FormDocument doc;
    put(doc, 1, 1, "AB", NormalStyle);
    put(doc, 1, 3, "W", 6);
    doc.ch(1, 4) = WideFiller;
    doc.style(1, 4) = 6;
    put(doc, 3, 1, "CDE", 8);
    const std::string quiet = print(doc, tagged()).bytes;

    ScriptedKeys keys{std::vector<PendingKey>(20, PendingKey::Other)};
    Printed out = print(doc, tagged(), keys.check());
    EXPECT_EQ(out.bytes, quiet);
    EXPECT_EQ(out.result.outcome, PrintOutcome::Completed);
    // One look before every cell of the main pass, the filler's included,
    // so a job can be stopped within one character.
    EXPECT_EQ(keys.calls, 4u + 3u);
}

// A memory port that fails from byte `failAt` on, or at the end of the job.
class FailingPort : public MemoryPrinterPort {
  public:
    FailingPort(long failAt, int code, bool failAtEnd = false)
        : failAt_(failAt), code_(code), failAtEnd_(failAtEnd) {}
    void send(uint8_t byte) override {
        if (failAt_ >= 0 && static_cast<long>(bytes.size()) >= failAt_)
            throw DosError(code_, "lpt: paper out");
        MemoryPrinterPort::send(byte);
    }
    void endJob() override {
        if (failAtEnd_) throw DosError(code_, "No default printer in CUPS");
        MemoryPrinterPort::endJob();
    }

  private:
    long failAt_;
    int code_;
    bool failAtEnd_;
};

TEST(PrintEngine, PrinterErrorStopsTheJobAtOnce) {
    FormDocument doc;
    put(doc, 1, 1, "AB", NormalStyle);
    put(doc, 1, 3, "CDE", 8);
    put(doc, 2, 1, "F", 4);
    doc.recomputeRowLengths();
    const std::string whole = print(doc, tagged()).bytes;

    struct Case {
        long failAt;
        int code;
    } cases[] = {{0, 24}, {20, 27}, {static_cast<long>(whole.size()) - 1, 25}};
    for (const auto& c : cases) {
        FailingPort port(c.failAt, c.code);
        PrintResult r = printForm(doc, tagged(), port, {});
        EXPECT_EQ(r.outcome, PrintOutcome::PrinterError);
        EXPECT_EQ(r.errorCode, c.code);
        EXPECT_EQ(r.detail, "lpt: paper out");
        // Nothing after the failure: no form feed, no init codes.
        EXPECT_EQ(std::string(port.bytes.begin(), port.bytes.end()), whole.substr(0, c.failAt));
        EXPECT_EQ(port.jobs, 0);
        EXPECT_EQ(port.abandoned, 1);
    }

    // A spooler that cannot hand the finished job over is a printer error too.
    FailingPort spooler(-1, 25, true);
    PrintResult r = printForm(doc, tagged(), spooler, {});
    EXPECT_EQ(r.outcome, PrintOutcome::PrinterError);
    EXPECT_EQ(r.errorCode, 25);
    EXPECT_EQ(r.detail, "No default printer in CUPS");
    EXPECT_EQ(spooler.abandoned, 1);
}

TEST(PrintEngine, ThePlainPrinterNeverGetsAControlString) {
    // A definition file may call itself PLAIN; its strings are still unused.
    PrinterProfile p = tagged();
    p.name = PlainPrinterName;
    FormDocument doc;
    put(doc, 1, 1, "_", LineStyle, FieldKind::FieldPosition);
    put(doc, 1, 2, "I", 4);
    put(doc, 1, 3, "c", 8);
    EXPECT_EQ(print(doc, p).bytes, job("", "_Ic"));
    ScriptedKeys keys{{PendingKey::Esc}};
    EXPECT_EQ(print(doc, p, keys.check()).bytes, "\r\n");
}

}  // namespace
}  // namespace kestra
