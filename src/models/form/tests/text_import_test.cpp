// Opening text files as forms.
#include "models/form/text_import.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

TEST(TextImport, LettersFieldsAndModes) {
    for (bool master : {true, false}) {
        FormDocument doc;
        ASSERT_EQ(importTextBytes(doc, text("AB\r\nC_D\r\n"), master), ImportResult::Ok);
        const FieldKind letter = master ? FieldKind::MasterText : FieldKind::Blank;
        EXPECT_EQ(doc.width, 80);
        EXPECT_EQ(doc.ch(1, 1), 'A');
        EXPECT_EQ(doc.ch(1, 2), 'B');
        EXPECT_EQ(doc.ch(1, 3), BlankChar);
        EXPECT_EQ(doc.style(1, 1), 2);
        EXPECT_EQ(doc.kind(1, 1), letter);
        EXPECT_EQ(doc.kind(1, 2), letter);
        EXPECT_EQ(doc.ch(2, 1), 'C');
        EXPECT_EQ(doc.kind(2, 1), letter);
        EXPECT_EQ(doc.ch(2, 2), '_');
        EXPECT_EQ(doc.style(2, 2), 3);
        EXPECT_EQ(doc.kind(2, 2), FieldKind::FieldPosition);
        EXPECT_EQ(doc.ch(2, 3), 'D');
        EXPECT_EQ(doc.style(2, 3), 2);
        EXPECT_EQ(doc.kind(2, 3), letter);
        EXPECT_EQ(doc.rowLength[1], 2);
        EXPECT_EQ(doc.rowLength[2], 3);
        EXPECT_EQ(doc.rowLength[3], 0);
    }
}

TEST(TextImport, BoxCharactersTakeTheLineStyle) {
    for (bool master : {true, false}) {
        FormDocument doc;
        Bytes line(40, 196);
        line.insert(line.end(), {' ', 178, 179, 218, 219, '\r', '\n'});
        ASSERT_EQ(importTextBytes(doc, line, master), ImportResult::Ok);
        EXPECT_EQ(doc.ch(1, 1), 196);
        EXPECT_EQ(doc.style(1, 1), 3);
        EXPECT_EQ(doc.kind(1, 1), master ? FieldKind::MasterText : FieldKind::Blank);
        EXPECT_EQ(doc.kind(1, 41), FieldKind::Blank);  // a blank is never master text
        EXPECT_EQ(doc.style(1, 42), 2);                // 178 is not a box character
        EXPECT_EQ(doc.style(1, 43), 3);
        EXPECT_EQ(doc.style(1, 44), 3);
        EXPECT_EQ(doc.style(1, 45), 2);
    }
}

TEST(TextImport, WidthFollowsTheLongestEndedLine) {
    struct Case {
        int length;
        int width;
    };
    const Case cases[] = {{80, 80},   {81, 110},  {110, 110}, {111, 132},
                          {132, 132}, {133, 136}, {136, 136}};
    for (const Case& c : cases) {
        FormDocument doc;
        Bytes b = text("short\r\n");
        b.insert(b.end(), c.length, 'x');
        b.insert(b.end(), {'\r', '\n', 'y', '\r', '\n'});
        ASSERT_EQ(importTextBytes(doc, b, true), ImportResult::Ok) << c.length;
        EXPECT_EQ(doc.width, c.width) << c.length;
        EXPECT_EQ(doc.widthChoice, FormDocument::widthChoiceFor(c.width));
        EXPECT_EQ(doc.rowLength[2], c.length) << c.length;
        EXPECT_EQ(doc.ch(3, 1), 'y');
    }
    // The width never shrinks for a later, shorter line.
    FormDocument doc;
    Bytes b(120, 'x');
    b.insert(b.end(), {'\r', '\n'});
    b.insert(b.end(), 90, 'x');
    b.insert(b.end(), {'\r', '\n'});
    ASSERT_EQ(importTextBytes(doc, b, true), ImportResult::Ok);
    EXPECT_EQ(doc.width, 132);
}

TEST(TextImport, LongLinesFail) {
    for (int length : {137, 138, 500}) {
        for (bool ended : {true, false}) {
            FormDocument doc;
            Bytes b = text("first\r\n");
            b.insert(b.end(), length, 'x');
            if (ended) b.insert(b.end(), {'\r', '\n'});
            EXPECT_EQ(importTextBytes(doc, b, true), ImportResult::LineTooLong) << length;
            EXPECT_EQ(doc.ch(1, 1), BlankChar);  // left reset
            EXPECT_EQ(doc.ch(2, 137), 0);        // the margin was never written
            EXPECT_EQ(doc.width, 80);
        }
    }
    // LF-only line ends make one long line that fails once it passes 136.
    FormDocument doc;
    std::string lf;
    for (int i = 0; i < 30; ++i) lf += "line\n";
    EXPECT_EQ(importTextBytes(doc, text(lf), true), ImportResult::LineTooLong);
    lf = "ab\ncd\n";
    ASSERT_EQ(importTextBytes(doc, text(lf), true), ImportResult::Ok);
    EXPECT_EQ(doc.ch(1, 3), 10);
    EXPECT_EQ(doc.ch(1, 6), 10);
    EXPECT_EQ(doc.rowLength[1], 6);
    EXPECT_EQ(doc.kind(1, 3), FieldKind::MasterText);
}

TEST(TextImport, LastLineWithoutCarriageReturn) {
    FormDocument doc;
    Bytes b = text("top\r\n");
    b.insert(b.end(), 100, 'z');
    ASSERT_EQ(importTextBytes(doc, b, true), ImportResult::Ok);
    EXPECT_EQ(doc.width, 80);  // an unended line does not widen the form
    EXPECT_EQ(doc.ch(2, 100), 'z');
    EXPECT_EQ(doc.rowLength[2], 80);
}

TEST(TextImport, ControlCharactersAreStoredAndRowsPast63Dropped) {
    std::string s;
    for (int i = 1; i <= 70; ++i) s += "L" + std::to_string(i) + "\r\n";
    FormDocument doc;
    ASSERT_EQ(importTextBytes(doc, text(s), false), ImportResult::Ok);
    EXPECT_EQ(doc.ch(63, 1), 'L');
    EXPECT_EQ(doc.ch(63, 2), '6');
    EXPECT_EQ(doc.ch(63, 3), '3');
    EXPECT_EQ(doc.rowLength[63], 3);

    ASSERT_EQ(importTextBytes(doc, Bytes{'a', 9, 12, 26, '\r', '\n', 'b'}, false),
              ImportResult::Ok);
    EXPECT_EQ(doc.ch(1, 2), 9);
    EXPECT_EQ(doc.ch(1, 3), 12);
    EXPECT_EQ(doc.ch(1, 4), 26);
    EXPECT_EQ(doc.ch(2, 1), 'b');
}

TEST(TextImport, SizeLimits) {
    FormDocument doc;
    EXPECT_EQ(importTextBytes(doc, Bytes{}, true), ImportResult::Empty);
    Bytes big;
    while (big.size() < MaxTextFileBytes) {
        big.insert(big.end(), 60, 'w');
        big.insert(big.end(), {'\r', '\n'});
    }
    big.resize(MaxTextFileBytes);
    EXPECT_EQ(importTextBytes(doc, big, true), ImportResult::Ok);
    EXPECT_EQ(doc.rowLength[63], 60);
    big.push_back('w');
    EXPECT_EQ(importTextBytes(doc, big, true), ImportResult::TooBig);
}

}  // namespace
}  // namespace kestra
