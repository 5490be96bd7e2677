// Filling in a master from data: what a master must be, the names of its
// fields, the values a field takes or refuses, and the value typed into
// its field by the fill-in rules.
#include "models/batch/fill.h"

#include <gtest/gtest.h>

#include <string>

#include "models/form/form_file.h"
#include "models/form/text_import.h"
#include "models/print/tests/shipped_files.h"

namespace kestra {
namespace {

// The form file of a master made from lines of text (underscores are
// field positions).
std::vector<uint8_t> masterFile(const std::string& lines) {
    FormDocument d;
    EXPECT_EQ(
        importTextBytes(d, {reinterpret_cast<const uint8_t*>(lines.data()), lines.size()}, true),
        ImportResult::Ok);
    d.recomputeRowLengths();
    return encodeForm(d);
}

std::string masterError(const std::vector<uint8_t>& bytes, const std::string& name) {
    try {
        masterFromFile(bytes, name);
    } catch (const MasterError& e) {
        return e.what();
    }
    return "";
}

TEST(BatchMaster, OnlyAMasterWithFieldsCanBeFilledIn) {
    const std::vector<uint8_t> good = masterFile("Name: ____\r\n");
    EXPECT_EQ(masterError(good, "form.fm_"), "");
    EXPECT_EQ(masterError(good, "FORM.FMS"), "a filled form, not a master (.FM_)");
    EXPECT_EQ(masterError(good, "FORM.TXT"), "not a master form (.FM_)");
    EXPECT_EQ(masterError(masterFile("No fields here\r\n"), "FORM.FM_"),
              "the master has no fields to fill in");
    EXPECT_EQ(masterError({'h', 'e', 'l', 'l', 'o', '\n', 'x', 'y'}, "FORM.FM_"),
              "not a form file");
}

// A field's name is its label, or "Field N" without one; a name taken
// already, as names are compared, gets a number.
TEST(BatchMaster, FieldNamesAreUniqueAsTheyAreMatched) {
    const BatchMaster m = masterFromFile(masterFile("Qty: __ qty __ ___\r\n"
                                                    "Field 3 ___  Qty ___\r\n"
                                                    "Stra\xE1"
                                                    "e ____\r\n"),
                                         "X.FM_");
    EXPECT_EQ(m.names, (std::vector<std::string>{"Qty:", "qty (2)", "Field 3", "Field 3 (2)",
                                                 "Qty (3)", "Straße"}));
    EXPECT_TRUE(namesMatch(" QTY ", "Qty:"));
    EXPECT_TRUE(namesMatch("field 3", "Field 3"));
    EXPECT_FALSE(namesMatch("Qty 2", "qty (2)"));
}

// A field of a table takes the heading above its columns, numbered by its
// line, in each sample; a field under a labelled one, or with a field of
// another shape above it, has none.
TEST(BatchMaster, TableFieldsAreNamedByTheirHeadings) {
    struct Case {
        const char* master;
        std::vector<std::pair<size_t, std::string>> names;  // field number from 1, name
    } cases[] = {
        {"INVOICE.FM_",
         {{4, "Address:"},
          {5, "Field 5"},
          {6, "Description 1"},
          {7, "Qty 1"},
          {9, "Amount 1"},
          {10, "Description 2"},
          {17, "Amount 3"},
          {18, "Total:"}}},
        {"ORDER.FM_",
         {{4, "No. 1"},
          {5, "Description 1"},
          {6, "Qty 1"},
          {7, "Price 1"},
          {12, "No. 3"},
          {16, "Total:"}}},
        {"TIMESHT.FM_", {{3, "Monday"}, {4, "End 1"}, {5, "Hours 1"}, {8, "Hours 2"}}},
        {"DELIVERY.FM_",
         {{7, "in:"},
          {8, "No. 1"},
          {10, "Delivery address 1"},
          {18, "Checked 1"},
          {19, "No. 2"},
          {96, "Totals"},
          {97, "Tue 9"},
          {103, "Driver's signature:"}}},
    };
    for (const Case& c : cases) {
        const BatchMaster m = masterFromFile(
            test::readBytes(test::sourceDir() / "data" / "samples" / c.master), c.master);
        for (const auto& [field, name] : c.names) {
            ASSERT_LE(field, m.names.size()) << c.master;
            EXPECT_EQ(m.names[field - 1], name) << c.master << " field " << field;
        }
    }
    // Rulings and blank rows are passed; another field's shape ends the
    // search; the group of words that reaches into the columns is taken.
    const BatchMaster m = masterFromFile(masterFile("Unit price  Qty   Note\r\n"
                                                    "\r\n"
                                                    "__________  ___   ____\r\n"
                                                    "__________  ___   __\r\n"
                                                    "                  ____\r\n"),
                                         "X.FM_");
    EXPECT_EQ(m.names, (std::vector<std::string>{"Unit price 1", "Qty 1", "Note 1", "Unit price 2",
                                                 "Qty 2", "Field 6", "Field 7"}));
}

TEST(FieldValues, WhatAFieldTakesAndWhatItRefuses) {
    const FormField field{1, 1, 6, "Name"};
    struct Case {
        const char* utf8;
        bool cut;
        std::string text;     // code page 437
        std::string problem;  // "" when the value is taken
    } cases[] = {
        {"Zoë ß", false, "Zo\x89 \xE1", ""},
        {"\xC2\xA0"
         "x",
         false,
         "\xFF"
         "x",
         ""},  // a no-break space is code 255
        {"", false, "", ""},
        {"abcdefgh", false, "", "the value has 8 characters, the field 6 positions"},
        {"abcdefgh", true, "abcdef", ""},
        {"a€b☃c€", false, "", "code page 437 has no € (U+20AC), ☃ (U+2603)"},
        {"a\r\nb", false, "", "a line end in the value (a field is one line)"},
        {"a\tb", false, "", "the control character (U+0009) in the value"},
        {"a_b", false, "", "an underscore in the value (a field shows its empty positions so)"},
        {"a∙b", false, "",
         "the character ∙ in the value (a form keeps the right half of a double-width "
         "character so)"},
        {"a\xC3", false, "", "the value is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const FieldValue v = fieldValue(c.utf8, field, c.cut);
        EXPECT_EQ(v.problem, c.problem);
        if (c.problem.empty()) {
            EXPECT_EQ(v.text, c.text);
        }
        EXPECT_EQ(v.cut, c.cut && c.problem.empty());
    }
}

TEST(FieldValues, TypedIntoTheFieldByTheFillInRules) {
    BatchMaster m = masterFromFile(masterFile("Name: ______ end\r\n"), "X.FM_");
    FormDocument copy = m.doc;
    const FormField& field = m.fields.at(0);
    EXPECT_EQ(typeIntoField(copy, field, "A B"), "");
    const auto cell = [&copy](int col) {
        return std::make_pair(copy.ch(1, col), copy.kind(1, col));
    };
    EXPECT_EQ(cell(7), std::make_pair(uint16_t{'A'}, FieldKind::FieldPosition));
    EXPECT_EQ(cell(8), std::make_pair(uint16_t{'_'}, FieldKind::FieldPosition));  // the blank
    EXPECT_EQ(copy.style(1, 8), LineStyle);
    EXPECT_EQ(cell(10), std::make_pair(uint16_t{'_'}, FieldKind::FieldPosition));  // untouched
    EXPECT_EQ(fieldText(copy, field), "A B");

    // A key the editor takes for one of its own is not typed.
    EXPECT_EQ(typeIntoField(copy, field, "\x0A"), "the fill-in takes ◙ for a key, not a character");
    // A field whose position holds a double-width filler refuses a letter
    // before it, as the editor does.
    copy.ch(1, 9) = WideFiller;
    EXPECT_EQ(typeIntoField(copy, field, "XY"), "the form refuses Y in column 8");
}

}  // namespace
}  // namespace kestra
