// Opening text files as forms.
#include "models/form/text_import.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes text(const std::string& s) {
    // The bytes are copied without a terminating zero, and values above 127 survive the change to
    // uint8_t, which the UTF-8 cases below need.
    return Bytes(s.begin(), s.end());
}

TEST(TextImport, LettersFieldsAndModes) {
    // The master flag changes only the kind given to letters. An underscore becomes a field
    // position in style 3 either way.
    for (bool master : {true, false}) {
        FormDocument doc;
        ASSERT_EQ(importTextBytes(doc, text("AB\r\nC_D\r\n"), master), ImportResult::Ok);
        const FieldKind letter = master ? FieldKind::MasterText : FieldKind::Blank;
        EXPECT_EQ(doc.width, 80);
        EXPECT_EQ(doc.ch(1, 1), 'A');
        EXPECT_EQ(doc.ch(1, 2), 'B');
        // The carriage return and line feed end the row and are not stored as cells.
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
        // Forty bytes of 196 fill columns 1 to 40, so the blank is in column 41 and 178, 179, 218
        // and 219 follow in columns 42 to 45. They test both ends of the box range, 179 to 218.
        // The bytes are not valid UTF-8 and so are read as they stand.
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
    // Each pair of lengths sits on a boundary between form widths: a line that just fits keeps the
    // width, and one character more moves to the next, as from 80 to 81, which gives 110.
    const Case cases[] = {{80, 80},   {81, 110},  {110, 110}, {111, 132},
                          {132, 132}, {133, 136}, {136, 136}};
    for (const Case& c : cases) {
        FormDocument doc;
        Bytes b = text("short\r\n");
        b.insert(b.end(), c.length, 'x');
        // The short line after the long one shows that the next row still starts in column 1.
        b.insert(b.end(), {'\r', '\n', 'y', '\r', '\n'});
        ASSERT_EQ(importTextBytes(doc, b, true), ImportResult::Ok) << c.length;
        EXPECT_EQ(doc.width, c.width) << c.length;
        EXPECT_EQ(doc.widthChoice, FormDocument::widthChoiceFor(c.width));
        EXPECT_EQ(doc.rowLength[2], c.length) << c.length;
        EXPECT_EQ(doc.ch(3, 1), 'y');
    }
    // The width never shrinks for a later, shorter line.
    FormDocument doc;
    // The first line of 120 needs a width of 132; the second, of 90, would need only 110.
    Bytes b(120, 'x');
    b.insert(b.end(), {'\r', '\n'});
    b.insert(b.end(), 90, 'x');
    b.insert(b.end(), {'\r', '\n'});
    ASSERT_EQ(importTextBytes(doc, b, true), ImportResult::Ok);
    EXPECT_EQ(doc.width, 132);
}

TEST(TextImport, LongLinesFail) {
    // The widest form has 136 columns, so 137 is the first length that fails. Unlike the widening,
    // this limit holds for an unended last line too.
    for (int length : {137, 138, 500}) {
        for (bool ended : {true, false}) {
            FormDocument doc;
            Bytes b = text("first\r\n");
            b.insert(b.end(), length, 'x');
            if (ended) b.insert(b.end(), {'\r', '\n'});
            EXPECT_EQ(importTextBytes(doc, b, true), ImportResult::LineTooLong) << length;
            // The first line was acceptable by itself, but a failed import leaves none of it
            // behind.
            EXPECT_EQ(doc.ch(1, 1), BlankChar);  // left reset
            EXPECT_EQ(doc.ch(2, 137), 0);        // the margin was never written
            EXPECT_EQ(doc.width, 80);
        }
    }
}

// Linux text files: LF line ends beside CR LF, UTF-8 text in code page 437,
// and a file that is not UTF-8 read byte for byte.
TEST(TextImport, LinuxTextFiles) {
    struct Case {
        const char* what;
        std::string bytes;
        ImportResult result;
        std::vector<std::string> rows;  // code page 437 bytes of rows 1, 2, ...
        int width = 80;
        ImportProblem problem{};
    };
    const std::string wide(81, 'w');
    // A UTF-8 character takes one cell however many bytes it has: the nine bytes of the first box
    // row give three cells. A byte-order mark takes none. One invalid sequence, such as the lone
    // E9 in the fourth letter of a word, makes the whole file be read byte for byte. A reported
    // problem gives the Unicode value and the line counted from 1, with both kinds of line end
    // counted. Some literals are split because a hex escape would otherwise take in a following
    // letter such as a.
    const Case cases[] = {
        {"LF", "ab\ncd\n", ImportResult::Ok, {"ab", "cd"}},
        {"CR LF", "ab\r\ncd\r\n", ImportResult::Ok, {"ab", "cd"}},
        {"mixed", "ab\r\ncd\nef\r\n\ngh", ImportResult::Ok, {"ab", "cd", "ef", "", "gh"}},
        {"an LF line widens", "x\n" + wide + "\n", ImportResult::Ok, {"x", wide}, 110},
        {"box drawing and accents",
         "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90\n\xe2\x94\x82\xc3\xa9\xc2\xbd\xc2\xa3\xe2\x94\x82\n",
         ImportResult::Ok,
         {"\xda\xc4\xbf", "\xb3\x82\xab\x9c\xb3"}},
        {"a byte-order mark and CR LF",
         "\xef\xbb\xbf\xc3\xa7"
         "a\r\nb\r\n",
         ImportResult::Ok,
         {"\x87"
          "a",
          "b"}},
        {"not UTF-8: byte for byte",
         "caf\xe9\r\n\xc4\xc4\n",
         ImportResult::Ok,
         {"caf\xe9", "\xc4\xc4"}},
        {"a character outside code page 437",
         "ok\r\nstill \xc3\xa9\nthe \xe2\x82\xac here\n",
         ImportResult::NotInCodePage,
         {},
         80,
         ImportProblem{0x20AC, 3}},
        {"an emoji on line 1",
         "\xf0\x9f\x98\x80",
         ImportResult::NotInCodePage,
         {},
         80,
         ImportProblem{0x1F600, 1}},
        {"an LF line too long", std::string(137, 'x') + "\n", ImportResult::LineTooLong, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormDocument doc;
        ImportProblem problem;
        ASSERT_EQ(importTextBytes(doc, text(c.bytes), true, &problem), c.result);
        // Checked for every case, so an import that succeeds or fails for its line length must
        // leave the problem at its default values.
        EXPECT_EQ(problem.line, c.problem.line);
        EXPECT_EQ(problem.character, c.problem.character);
        if (c.result != ImportResult::Ok) {
            EXPECT_EQ(doc.rowLength[1], 0) << "left reset";
            continue;
        }
        EXPECT_EQ(doc.width, c.width);
        for (size_t r = 0; r < c.rows.size(); ++r) {
            const int row = static_cast<int>(r) + 1;
            std::string got;
            // Reading as far as the stored row length makes a wrong length fail along with a wrong
            // character.
            for (int col = 1; col <= doc.rowLength[row]; ++col)
                got += static_cast<char>(doc.ch(row, col));
            EXPECT_EQ(got, c.rows[r]) << "row " << row;
        }
        // A final line end must not add content to a further row.
        EXPECT_EQ(doc.rowLength[static_cast<int>(c.rows.size()) + 1], 0);
    }
    // Box characters read from UTF-8 take the line style as their bytes do.
    FormDocument doc;
    // The three bytes of the box character fill one cell, which puts the underscore in column 2.
    ASSERT_EQ(importTextBytes(doc, text("\xe2\x94\x80_"), false), ImportResult::Ok);
    EXPECT_EQ(doc.style(1, 1), 3);
    EXPECT_EQ(doc.kind(1, 2), FieldKind::FieldPosition);
}

TEST(TextImport, LastLineWithoutCarriageReturn) {
    FormDocument doc;
    Bytes b = text("top\r\n");
    b.insert(b.end(), 100, 'z');
    ASSERT_EQ(importTextBytes(doc, b, true), ImportResult::Ok);
    EXPECT_EQ(doc.width, 80);  // an unended line does not widen the form
    EXPECT_EQ(doc.ch(2, 100), 'z');
    // All 100 characters are stored, since they fit the grid, but the row length is capped at the
    // form's width of 80.
    EXPECT_EQ(doc.rowLength[2], 80);
}

TEST(TextImport, ControlCharactersAreStoredAndRowsPast63Dropped) {
    std::string s;
    // Seven lines more than the form has rows. The surplus is dropped and the result is still Ok,
    // with L63 in the last row.
    for (int i = 1; i <= 70; ++i) s += "L" + std::to_string(i) + "\r\n";
    FormDocument doc;
    ASSERT_EQ(importTextBytes(doc, text(s), false), ImportResult::Ok);
    EXPECT_EQ(doc.ch(63, 1), 'L');
    EXPECT_EQ(doc.ch(63, 2), '6');
    EXPECT_EQ(doc.ch(63, 3), '3');
    EXPECT_EQ(doc.rowLength[63], 3);

    // Tab, form feed and code 26 each take one cell: the tab is not expanded, the form feed starts
    // no new row and 26 does not end the file. The form is reused, so the b in row 2 also shows
    // that the earlier L2 was replaced.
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
    // Whole lines of 62 bytes overshoot the limit, and the resize then cuts the data to exactly
    // the largest size accepted.
    while (big.size() < MaxTextFileBytes) {
        big.insert(big.end(), 60, 'w');
        big.insert(big.end(), {'\r', '\n'});
    }
    big.resize(MaxTextFileBytes);
    EXPECT_EQ(importTextBytes(doc, big, true), ImportResult::Ok);
    EXPECT_EQ(doc.rowLength[63], 60);
    // One byte over the limit. The lines stay far below 136 characters, so only the size can cause
    // the failure.
    big.push_back('w');
    EXPECT_EQ(importTextBytes(doc, big, true), ImportResult::TooBig);
}

}  // namespace
}  // namespace kestra
