// What a batch fill makes of a copy: its form file, its print job, the
// stationery copy that holds only what was filled in, the alignment page,
// and the print options a job asks for.
#include "models/batch/copies.h"

#include <gtest/gtest.h>

#include <string>

#include "models/batch/fill.h"
#include "models/form/form_file.h"
#include "models/form/text_import.h"
#include "models/print/printer_definition.h"
#include "models/print/tests/pitch_profiles.h"
#include "models/print/tests/shipped_files.h"

namespace kestra {
namespace {

// A master from lines of text, with one value typed into each field.
struct Filled {
    BatchMaster master;
    FormDocument copy;
};
Filled filled(const std::string& lines, const std::vector<std::string>& values) {
    FormDocument d;
    EXPECT_EQ(
        importTextBytes(d, {reinterpret_cast<const uint8_t*>(lines.data()), lines.size()}, true),
        ImportResult::Ok);
    d.recomputeRowLengths();
    Filled f{masterFromFile(encodeForm(d), "T.FM_"), {}};
    f.copy = f.master.doc;
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(typeIntoField(f.copy, f.master.fields.at(i), values[i]), "");
    return f;
}

// The printed lines of a job on the PLAIN printer, without the form feed.
std::vector<std::string> plainLines(FormDocument doc) {
    MemoryPrinterPort port;
    EXPECT_EQ(printCopy(doc, plainPrinterProfile(), port, "T").outcome, PrintOutcome::Completed);
    std::vector<std::string> lines;
    std::string text(port.bytes.begin(), port.bytes.end() - 1);
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

TEST(BatchCopies, TheFormFileAndThePrintJobAreTheEditorsOwn) {
    Filled f = filled("Name: ______\r\n", {"Ann"});
    FormDocument expected = f.copy;
    expected.recomputeRowLengths();
    EXPECT_EQ(copyFileBytes(f.copy), encodeForm(expected));

    const PrinterProfile profile = test::shippedProfile("EPSONFX.PRT");
    MemoryPrinterPort port;
    EXPECT_EQ(printCopy(f.copy, profile, port, "ANN.FMS").outcome, PrintOutcome::Completed);
    EXPECT_EQ(port.title, "ANN.FMS");
    EXPECT_EQ(port.jobs, 1);
    EXPECT_EQ(std::string(port.bytes.begin(), port.bytes.end()),
              test::printedBytes(expected, profile));
}

TEST(BatchCopies, StationeryPrintsOnlyTheValuesInTheirPlaces) {
    Filled f = filled(
        "\xC9\xCD\xCD\xBB Name: ______  Town: _____\r\n"
        "   Ref ____\r\n",
        {"Jo Li", "Rye", ""});
    const FormDocument s = stationeryCopy(f.copy, f.master.fields);
    EXPECT_EQ(plainLines(s)[0], std::string(11, ' ') + "Jo Li" + std::string(9, ' ') + "Rye");
    EXPECT_EQ(plainLines(s)[1], "");  // an empty field prints nothing
    for (int col = 1; col <= s.width; ++col) EXPECT_EQ(s.kind(1, col), FieldKind::Blank);
    // No underlining on a printer with control codes either: the stream
    // has no underline-on string at all.
    const PrinterProfile profile = test::shippedProfile("EPSONFX.PRT");
    EXPECT_EQ(test::printedBytes(s, profile).find(profile.underlineOn), std::string::npos);
}

TEST(BatchCopies, TheAlignmentPageMarksEveryFieldPosition) {
    const Filled f = filled("Name: ___ x __\r\n", {});
    FormDocument page = alignmentPage(f.master.doc, f.master.fields);
    EXPECT_EQ(plainLines(page)[0], "      XXX   XX");
    page.recomputeRowLengths();
    const PrinterProfile profile = test::shippedProfile("EPSONFX.PRT");
    EXPECT_NE(test::printedBytes(page, profile).find(profile.underlineOn + "XXX"),
              std::string::npos);
}

TEST(BatchCopies, PrintOptionsAsTheDialogLeavesThem) {
    struct Case {
        PitchChoice pitch;
        std::string pending;  // what the job selects the pitch with
        bool refused;
    } cases[] = {
        {PitchChoice::Default, "P10", false},  // as after a load
        {PitchChoice::Cpi10, "P10", false},   {PitchChoice::Cpi12, "P12", false},
        {PitchChoice::Cpi15, "", true},  // not offered by this definition
        {PitchChoice::Off, "", false},
    };
    for (const Case& c : cases) {
        PrinterProfile p = test::withPitches("P10", "P12", "");
        EXPECT_EQ(choosePrintOptions(p, c.pitch, true).empty(), !c.refused);
        if (!c.refused) {
            EXPECT_EQ(p.pendingPitch, c.pending);
        }
        EXPECT_TRUE(p.unidirectional);
    }
    PrinterProfile plain = plainPrinterProfile();
    EXPECT_EQ(choosePrintOptions(plain, PitchChoice::Cpi10, false),
              "the PLAIN printer has no pitch to choose");
    EXPECT_EQ(choosePrintOptions(plain, PitchChoice::Off, false), "");
}

}  // namespace
}  // namespace kestra
