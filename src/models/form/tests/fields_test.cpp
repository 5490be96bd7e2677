// The fields of a form: the runs of field positions in reading order, or
// the places Tab reaches where the form has tab stops on its fields; their
// labels; and the text a filled field holds.
#include "models/form/fields.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "models/form/editing.h"
#include "models/form/text_import.h"

namespace kestra {

void PrintTo(const FormField& f, std::ostream* os) {
    *os << "{" << f.row << ", " << f.col << ", " << f.length << ", \"" << f.label << "\"}";
}

namespace {

// A master from lines of text: underscores are field positions, the rest
// master text.
FormDocument master(const std::string& lines) {
    FormDocument d;
    const std::string text = lines;
    EXPECT_EQ(
        importTextBytes(d, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, true),
        ImportResult::Ok);
    return d;
}

TEST(FormFields, RunsInReadingOrderWithTheTextLeftOfThemAsLabels) {
    const FormDocument d = master(
        "Name: ________  Date: ____\r\n"
        "\r\n"
        "Customer:    Account No. ______\r\n"
        "\xB3 Qty \xB3 ___ \xB3 ______\r\n"
        "__________\r\n");
    const std::vector<FormField> want{
        {1, 7, 8, "Name:"},
        {1, 23, 4, "Date:"},
        {3, 26, 6, "Account No."},  // the last group of words only
        {4, 9, 3, "Qty"},           // the rulings are no part of a label
        {4, 15, 6, ""},             // only a ruling between it and the field before
        {5, 1, 10, ""},
    };
    EXPECT_EQ(formFields(d), want);
}

TEST(FormFields, WithTabStopsOnFieldsTheStopsTabVisitsStartTheFields) {
    FormDocument d = master(
        "________ No. ________\r\n"
        "Ref ________\r\n");
    d.kind(1, 1) = FieldKind::FieldTabStop;  // where the cursor starts
    d.kind(1, 14) = FieldKind::FieldTabStop;
    d.kind(1, 18) = FieldKind::FieldTabStop;  // splits its run in two
    d.kind(2, 2) = FieldKind::TabStop;        // a stop on master text is no field
    const std::vector<FormField> want{
        {1, 1, 8, ""}, {1, 14, 4, "No."}, {1, 18, 4, ""},
        // row 2's run has no stop: Tab never reaches it
    };
    EXPECT_EQ(formFields(d), want);
}

TEST(FormFields, NothingBeyondTheWidthAndNoneOnAFormWithoutFields) {
    FormDocument d = master(std::string(75, 'x') + "__________\r\n");
    ASSERT_EQ(d.width, 110);
    d.setWidth(1);
    EXPECT_EQ(formFields(d), (std::vector<FormField>{{1, 76, 5, std::string(75, 'x')}}));
    EXPECT_TRUE(formFields(master("Just text\r\n")).empty());
}

TEST(FormFields, TheTextOfAFilledField) {
    FormDocument d = master("Name: __________\r\n");
    const FormField field = formFields(d).at(0);
    EXPECT_EQ(fieldText(d, field), "");
    const std::string typed = "Al Bo";
    for (size_t i = 0; i < typed.size(); ++i)
        typeFillInKey(d, {1, field.col + static_cast<int>(i)}, typed[i]);
    EXPECT_EQ(d.ch(1, 9), UnderscoreChar);  // the blank typed into the field
    EXPECT_EQ(fieldText(d, field), "Al Bo");
    d.ch(1, 13) = 'W';
    d.ch(1, 14) = WideFiller;
    EXPECT_EQ(fieldText(d, field), "Al Bo W");
}

}  // namespace
}  // namespace kestra
