// FILL AREA through the editor: the highlighting, the fill of the blanks
// with the current character, Esc, and the refusal in a double-width style.
#include <string>

#include "tests/support/editor_fixture.h"

namespace kestra::test {
namespace {

class FillAreaTest : public EditorTest {
  protected:
    // A form with "A" at (3, 4) and "B" at (4, 6) inside the rectangle
    // rows 3-5, columns 3-7 that the keys of fillKeys highlight from the
    // cursor at (3, 3).
    void formWithLetters(FormMode mode = FormMode::NewMaster) {
        newForm(80, mode);
        ed.area = AreaSelection{};
        put(3, 4, "A", 4);
        put(4, 6, "B", 12, FieldKind::FilledIn);
        at(0, 0, 3, 3);
        tp.takeTones();
    }
    static constexpr const char* FillKeys = "C-F7 Right Right Right Right Down Down";

    // Every cell of the rectangle but the two letters holds `code` in
    // `style` with `kind`.
    ::testing::AssertionResult filledWith(uint16_t code, uint16_t style, FieldKind kind) const {
        for (int row = 3; row <= 5; ++row)
            for (int col = 3; col <= 7; ++col) {
                if ((row == 3 && col == 4) || (row == 4 && col == 6)) continue;
                if (doc.ch(row, col) != code || doc.style(row, col) != style ||
                    doc.kind(row, col) != kind)
                    return ::testing::AssertionFailure() << "cell " << row << "," << col;
            }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult lettersKept() const {
        if (doc.ch(3, 4) != 'A' || doc.style(3, 4) != 4 || doc.kind(3, 4) != FieldKind::MasterText)
            return ::testing::AssertionFailure() << "A changed";
        if (doc.ch(4, 6) != 'B' || doc.style(4, 6) != 12 || doc.kind(4, 6) != FieldKind::FilledIn)
            return ::testing::AssertionFailure() << "B changed";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(FillAreaTest, FillsTheBlanksWithTheCurrentCharacter) {
    struct Case {
        const char* what;
        CurrentChar current;
        FormMode mode;
        FieldKind kind;
    };
    const Case cases[] = {
        {"shade", {176, NormalStyle}, FormMode::NewMaster, FieldKind::MasterText},
        {"a blank takes the style", {BlankChar, 20}, FormMode::EditMaster, FieldKind::MasterText},
        {"filling in", {177, 14}, FormMode::FillIn, FieldKind::FilledIn},
    };
    for (const Case& c : cases) {
        formWithLetters(c.mode);
        ed.currentChar = c.current;
        resume(std::string(FillKeys) + " End");
        EXPECT_TRUE(filledWith(c.current.ch, c.current.style, c.kind)) << c.what;
        EXPECT_TRUE(lettersKept()) << c.what;
        EXPECT_EQ(doc.ch(3, 8), BlankChar) << c.what;
        EXPECT_EQ(doc.ch(6, 3), BlankChar) << c.what;
        EXPECT_TRUE(doc.modified()) << c.what;
        EXPECT_FALSE(ed.areaActive()) << c.what;
        EXPECT_FALSE(ed.fillActive) << c.what;
        // Back at the anchor, with the status bar.
        EXPECT_EQ(ed.formRow(), 3) << c.what;
        EXPECT_EQ(ed.formCol(), 3) << c.what;
        EXPECT_EQ(tp.text(25, 1, 14, 1), doc.title) << c.what;
        EXPECT_TRUE(pagesShowForm()) << c.what;
    }
}

// The prompt names the current character, shown in the editor's colours.
TEST_F(FillAreaTest, ThePromptShowsTheCurrentCharacter) {
    formWithLetters();
    ed.currentChar = CurrentChar{178, 20};
    ed.style.setCode(4);
    resume("C-F7");
    EXPECT_EQ(tp.text(25, 1, 26, 1), " FILL AREA  Character  \xB2  ");
    EXPECT_EQ(tp.attr(25, 24, 1), 4);
    EXPECT_EQ(tp.text(25, 1, 69, 1), tp.text(25, 1, 69, 2));
    EXPECT_EQ(ed.area.operation, AreaOperation::Fill);
}

TEST_F(FillAreaTest, EscAndAToolKeyFillNothing) {
    for (const char* last : {"Escape", "C-F3 Escape"}) {
        formWithLetters();
        ed.currentChar = CurrentChar{176, NormalStyle};
        resume(std::string(FillKeys) + " " + last);
        EXPECT_TRUE(filledWith(BlankChar, NormalStyle, FieldKind::Blank)) << last;
        EXPECT_TRUE(lettersKept()) << last;
        EXPECT_FALSE(ed.areaActive()) << last;
        EXPECT_TRUE(pagesShowForm()) << last;
    }
}

TEST_F(FillAreaTest, RefusedInADoubleWidthStyle) {
    for (int style : {6, 7}) {
        formWithLetters();
        ed.style.setCode(style);
        resume("C-F7");
        EXPECT_EQ(tp.takeTones(), "error") << style;
        EXPECT_EQ(tp.text(25, 1, 10, 1), " FILL AREA") << style;
        EXPECT_EQ(tp.text(24, 15, 24, 1), std::string(24, '\xDF'));
        // Any key: the status bar again, nothing highlighted or filled.
        formWithLetters();
        ed.style.setCode(style);
        resume("C-F7 Right Down");
        EXPECT_EQ(tp.takeTones(), "error");
        EXPECT_TRUE(filledWith(BlankChar, NormalStyle, FieldKind::Blank));
        EXPECT_FALSE(ed.areaActive());
        EXPECT_FALSE(ed.fillActive);
        EXPECT_EQ(tp.text(25, 1, 14, 1), doc.title);
        EXPECT_EQ(tp.text(24, 15, 1, 1), "\xDB");
        EXPECT_EQ(ed.formRow(), 4);  // the key after the refusal moved the cursor
    }
}

}  // namespace
}  // namespace kestra::test
